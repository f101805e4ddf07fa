// The browser's storage full: every file it refuses is named at every save
// that tries it, with what the player can do, and a save once there is room
// keeps them all.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const b = require('./browser.js');

test('storage full: every refused file named at each save, kept once there is room', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    // IndexedDB's quota is a share of the disk, which no test fills: its
    // writes are refused as a full disk refuses them, while the test says so.
    await page.evaluateOnNewDocument(() => {
      const put = IDBObjectStore.prototype.put;
      window.indexedDBFull = false;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.indexedDBFull) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return put.apply(this, args);
      };
    });
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready(), { timeout: 20000 });
    await page.focus('#screen');
    await b.waitForScreen(page, 25, 29, b.ascii('         EXIT         '));
    // Both of the page's stores full: localStorage to its last byte.
    await page.evaluate(() => {
      window.indexedDBFull = true;
      let i = 0;
      for (let size = 1 << 20; size >= 1; size >>= 1) {
        const filler = 'x'.repeat(size);
        try {
          for (;;) localStorage.setItem('filler' + i++, filler);
        } catch (e) {}
      }
    });
    // Every refusal the status line says, as said.
    await page.evaluate(() => {
      const status = document.getElementById('status');
      window.refusals = [];
      new MutationObserver(() => {
        if (/refused to keep/.test(status.textContent)) window.refusals.push(status.textContent);
      }).observe(status, { childList: true, characterData: true, subtree: true });
    });
    const refusals = () => page.evaluate(() => window.refusals);

    // A first game on this profile, and EXIT: its hall of fame and its
    // options saved.
    await b.playGame(page, 'ANN');
    await b.press(page, ['PageDown', 'Enter']);
    await page.waitForFunction(() => window.refusals.length >= 1);
    const first = (await refusals())[0];
    for (const part of [/FF-H0\.TYP \(the [^)]* hall of fame\)/, /FF-C\.TYP \(the options\)/, /full/, /Download/, /free/,
      /The game has ended/])
      assert.match(first, part);
    // The next save tries again, and says so again.
    await b.whileHidden(browser, page, async () => {
      await page.waitForFunction(() => window.refusals.length >= 2);
    });
    const second = (await refusals())[1];
    assert.match(second, /FF-H0\.TYP/);
    assert.match(second, /FF-C\.TYP/);

    // Room made: the next save keeps both, and nothing was lost.
    await page.evaluate(() => {
      for (const key of Object.keys(localStorage)) if (key.startsWith('filler')) localStorage.removeItem(key);
      window.indexedDBFull = false;
    });
    await b.whileHidden(browser, page, async () => {});
    assert.deepStrictEqual(b.scoreNames((await b.storedFile(page, 'FF-H0.TYP')) || []), ['ANN']);
    assert.ok(await b.storedFile(page, 'FF-C.TYP'), 'the options kept');
    assert.strictEqual((await refusals()).length, 2, 'no refusal once there is room');
    // And a reload reads them back.
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready(), { timeout: 20000 });
    assert.deepStrictEqual(b.scoreNames((await b.storedFile(page, 'FF-H0.TYP')) || []), ['ANN']);
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});
