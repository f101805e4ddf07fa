// Saves at one moment in two windows of one profile: each file's
// read-merge-write waits for the others', so no save drops what another
// stored an instant before.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');

// Each window's localStorage is a copy the browser brings up to date a
// moment after another window writes. Installed before the page's own
// script, this holds a window's copy of the game's files as it is (and
// keeps back the storage events) while the test says so: the moment
// stretched until the other window has saved, which is when a save that
// trusted its copy dropped the other window's entry.
function holdStorageView() {
  const getItem = Storage.prototype.getItem;
  const setItem = Storage.prototype.setItem;
  let held = null;
  const ours = (storage, key) => storage === window.localStorage && held !== null && key.startsWith('fingerfall:');
  Storage.prototype.getItem = function (key) {
    if (ours(this, key) && held.has(key)) return held.get(key);
    return getItem.call(this, key);
  };
  Storage.prototype.setItem = function (key, value) {
    setItem.call(this, key, value);
    if (ours(this, key)) held.set(key, String(value));
  };
  window.addEventListener('storage', (e) => { if (held !== null) e.stopImmediatePropagation(); }, true);
  window.holdStorageView = (on) => {
    held = null;
    if (!on) return;
    const copy = new Map();
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (key.startsWith('fingerfall:')) copy.set(key, getItem.call(localStorage, key));
    }
    held = copy;
  };
}

// Two windows of one profile choosing EXIT at one moment: both read the
// storage before either writes unless each save holds the file's lock, and
// then one name is lost. The first round enters two new names and ends both
// games together; in the second, the second window's copy of the storage
// still lacks the first window's save when its own save's turn comes. Every
// name stays.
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
      await page.evaluateOnNewDocument(holdStorageView);
      await page.goto(server.url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready(), { timeout: 20000 });
      await page.focus('#screen');
      await b.waitForScreen(page, 25, 29, EXIT);
      return { page, errors };
    };
    const a = await openWindow();
    const w = await openWindow();
    const pages = [a.page, w.page];
    const ended = (page) =>
      page.waitForFunction(() => /The game has ended/.test(document.getElementById('status').textContent));
    const all = [];
    // Both windows see the same file once the storage has told each of the
    // other's write (storedFile waits for the saves' locks).
    const agreed = async (round) => {
      const views = () => Promise.all(pages.map((page) => b.storedFile(page, 'FF-H0.TYP')));
      let seen = await views();
      while (JSON.stringify(seen[0]) !== JSON.stringify(seen[1])) {
        await new Promise((r) => setTimeout(r, 25));
        seen = await views();
      }
      assert.deepStrictEqual(b.scoreNames(seen[0] || []).sort(), all.slice().sort(), round);
    };

    for (let k = 0; k < 2; ++k) await b.playGame(pages[k], ['ANN', 'BEN'][k]);
    for (const page of pages) await b.press(page, ['PageDown']);
    await Promise.all(pages.map((page) => b.press(page, ['Enter'])));
    all.push('ANN', 'BEN');
    for (const page of pages) await ended(page);
    await agreed('EXIT at one moment');

    // The last round ended both games: a key starts each again.
    for (const page of pages) {
      await b.press(page, ['Space']);
      await b.waitForScreen(page, 25, 29, EXIT);
    }
    await w.page.evaluate(() => window.holdStorageView(true));
    for (let k = 0; k < 2; ++k) await b.playGame(pages[k], ['CAT', 'DON'][k]);
    await b.press(a.page, ['PageDown', 'Enter']);
    await ended(a.page);
    await b.storesDone(a.page);
    await b.press(w.page, ['PageDown', 'Enter']);
    await ended(w.page);
    await b.storesDone(w.page);
    await w.page.evaluate(() => window.holdStorageView(false));
    all.push('CAT', 'DON');
    await agreed('EXIT with a copy of the storage not yet told');
    assert.deepStrictEqual(a.errors.concat(w.errors), []);
  } finally {
    await close();
    server.stop();
  }
});
