// Saves at one moment in two windows of one profile: each file's
// read-merge-write waits for the others', so no save drops what another
// stored an instant before.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');
// Two windows of one profile choosing EXIT at one moment: both read the
// storage before either writes unless each save holds the file's lock, and
// then one name is lost. Each round enters two new names and ends both games
// together; every name stays.
test('two windows saving at one moment keep both names', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    // Windows, not tabs: both shown (and playing) at once.
    const session = await browser.target().createCDPSession();
    const openWindow = async () => {
      const { targetId } = await session.send('Target.createTarget', { url: 'about:blank', newWindow: true });
      const target = await browser.waitForTarget((t) => t._targetId === targetId);
      const page = await target.page();
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.goto(server.url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready(), { timeout: 20000 });
      await page.focus('#screen');
      await b.waitForScreen(page, 25, 29, EXIT);
      return { page, errors };
    };
    const a = await openWindow();
    const w = await openWindow();
    const rounds = [['ANN', 'BEN'], ['CAT', 'DON']];
    const all = [];
    for (const [i, names] of rounds.entries()) {
      const pages = [a.page, w.page];
      if (i > 0) {
        // The last round ended both games: a key starts each again.
        for (const page of pages) {
          await b.press(page, ['Space']);
          await b.waitForScreen(page, 25, 29, EXIT);
        }
      }
      for (let k = 0; k < 2; ++k) await b.playGame(pages[k], names[k]);
      for (const page of pages) await b.press(page, ['PageDown']);
      await Promise.all(pages.map((page) => b.press(page, ['Enter'])));
      all.push(...names);
      for (const page of pages)
        await page.waitForFunction(() => /The game has ended/.test(document.getElementById('status').textContent));
      // Both windows see the same file once the storage has told each of
      // the other's write (storedFile waits for the saves' locks).
      const views = () => Promise.all(pages.map((page) => b.storedFile(page, 'FF-H0.TYP')));
      let seen = await views();
      while (JSON.stringify(seen[0]) !== JSON.stringify(seen[1])) {
        await new Promise((r) => setTimeout(r, 25));
        seen = await views();
      }
      assert.deepStrictEqual(b.scoreNames(seen[0] || []).sort(), all.slice().sort(), `round ${i + 1}`);
    }
    assert.deepStrictEqual(a.errors.concat(w.errors), []);
  } finally {
    await close();
    server.stop();
  }
});
