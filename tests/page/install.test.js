// The page as an installed web app: its manifest and icons, a reload without
// the network that plays (an update on the server is update.test.js), an
// address with a bad argument that says so and leads back to the game,
// and a touch screen told that a keyboard is needed.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');

test('installable, offline, and a way back from a bad address', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  let stopped = false;
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(page, 25, 29, EXIT);
    assert.ok(await page.evaluate(() => document.getElementById('keyboard-note').hidden),
      'a machine with a mouse was told that a keyboard is needed');

    // The manifest names icons the server has, drawn from the project's
    // icon; the favicon is that icon.
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const m = await (await fetch(link.href)).json();
      const icons = [];
      for (const icon of m.icons) {
        const r = await fetch(new URL(icon.src, link.href));
        const bytes = new Uint8Array(await r.arrayBuffer());
        let size = null;
        if (icon.type === 'image/png') {
          const img = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
          size = `${img.width}x${img.height}`;
        }
        icons.push({ src: icon.src, ok: r.ok, sizes: icon.sizes, size });
      }
      return { name: m.name, start: m.start_url, display: m.display, icons,
        favicon: document.querySelector('link[rel=icon]').getAttribute('href') };
    });
    assert.strictEqual(manifest.name, 'Fingerfall Touch-Typing');
    assert.strictEqual(manifest.favicon, 'fingerfall.svg');
    for (const icon of manifest.icons) {
      assert.ok(icon.ok, icon.src);
      if (icon.size) assert.strictEqual(icon.size, icon.sizes, icon.src);
    }
    assert.deepStrictEqual(manifest.icons.map((i) => i.sizes).sort(), ['192x192', '512x512', 'any']);

    // The service worker has kept the page's files: with the server gone,
    // a reload plays.
    assert.ok(await page.evaluate(() => Promise.race([navigator.serviceWorker.ready.then(() => true),
      new Promise((r) => setTimeout(() => r(false), 10000))])), 'no service worker became active');
    server.stop();
    stopped = true;
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready(), { timeout: 20000 });
    await page.focus('#screen');
    await b.waitForScreen(page, 25, 29, EXIT);
    await b.startGame(page);
    assert.deepStrictEqual(errors, []);
    await page.close();

    // A bad argument (or an unknown layout): the message and a link to the
    // page with no arguments, which plays; no dead canvas.
    for (const query of ['?arg=--help', '?arg=--layout&arg=klingon']) {
      const tab = await browser.newPage();
      await tab.goto(server.url + query, { waitUntil: 'load' });
      await tab.waitForFunction(() => !document.getElementById('refused').hidden, { timeout: 20000 });
      const shown = await tab.evaluate(() => ({
        text: document.getElementById('refused-text').textContent,
        canvas: !document.getElementById('screen').hidden,
        focus: document.activeElement.id,
      }));
      assert.match(shown.text, /usage: the page takes no arguments but --layout us\|dvorak\|colemak/, query);
      assert.strictEqual(shown.canvas, false, query);
      assert.strictEqual(shown.focus, 'refused-back', query);
      await Promise.all([tab.waitForNavigation({ waitUntil: 'load' }), tab.keyboard.press('Enter')]);
      assert.strictEqual(new URL(tab.url()).search, '');
      await tab.waitForFunction(() => window.fingerfall && window.fingerfall.ready(), { timeout: 20000 });
      await tab.focus('#screen');
      await b.waitForScreen(tab, 25, 29, EXIT);
      await tab.close();
    }

    // A touch screen alone (a tablet, a phone): the page says that the game
    // needs a keyboard, until a key comes from one.
    const touch = await browser.newPage();
    const cdp = await touch.target().createCDPSession();
    await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
    await touch.goto(server.url, { waitUntil: 'load' });
    await touch.waitForFunction(() => window.fingerfall && window.fingerfall.ready(), { timeout: 20000 });
    const noteShown = () => touch.evaluate(() => !document.getElementById('keyboard-note').hidden);
    assert.ok(await noteShown(), 'a touch screen alone was not told that a keyboard is needed');
    await touch.focus('#screen');
    await touch.keyboard.press('x');
    assert.ok(!(await noteShown()), 'the note stayed after a key');
    await touch.close();
  } finally {
    await close();
    if (!stopped) server.stop();
  }
});
