// Two tabs of the page on one profile share the storage as two games share a
// folder: neither undoes what the other saved. A tab left at the menu writes
// nothing old back when it is hidden (neither options nor hall of fame), and
// a tab with a new entry merges it into what the other stored.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');
const storedNames = async (page) => b.scoreNames((await b.storedFile(page, 'FF-H0.TYP')) || []);

// Shows `page`, hiding the other tab (which saves as it is hidden).
async function show(page, other) {
  await page.bringToFront();
  await other.waitForFunction(() => document.hidden, { polling: 50 });
  await page.waitForFunction(() => !document.hidden);
}

test('two tabs never undo each other', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fingerfall-tabs-'));
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const a = (await b.openGame(browser, server.url)).page;
    await b.waitForScreen(a, 25, 29, EXIT);
    const { page: tabB, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(tabB, 25, 29, EXIT);

    // B turns the sound on (Ctrl-S) and is hidden, which stores its options;
    // A, which changed no option, is shown and hidden again: B's choice stays.
    await tabB.keyboard.down('Control');
    await tabB.keyboard.press('s');
    await tabB.keyboard.up('Control');
    await b.waitForCells(tabB, (g) => b.showsAt(g, 1, 58, [14]), 'the sound indicator');
    await show(a, tabB);
    const chosen = await b.storedFile(a, 'FF-C.TYP');
    assert.deepStrictEqual(chosen.slice(6, 8), [0xff, 0xff], 'the sound turned on was not stored');
    await show(tabB, a);
    assert.deepStrictEqual(await b.storedFile(tabB, 'FF-C.TYP'), chosen, 'a tab that changed no option wrote its own back');

    // B takes a hall of fame from the disk; A, at the menu all the while,
    // is shown and hidden again: ALICE stays.
    const load = async (page, name, bytes) => {
      fs.writeFileSync(path.join(dir, name), bytes);
      await (await page.$('#load')).uploadFile(path.join(dir, name));
      await page.waitForFunction(() => /loaded/.test(document.getElementById('status').textContent));
      return b.waitForScreen(page, 25, 29, EXIT);
    };
    await load(tabB, 'FF-H0.TYP', b.hallFile([['ALICE', 1230]]));
    assert.deepStrictEqual(await storedNames(tabB), ['ALICE']);
    await show(a, tabB);
    await show(tabB, a);
    assert.deepStrictEqual(await storedNames(tabB), ['ALICE'], 'a tab at the menu wrote its old hall back');

    // A plays a game and enters ALPHA: its save merges, ALICE stays first.
    await show(a, tabB);
    await b.playGame(a, 'ALPHA');
    await show(tabB, a);
    assert.deepStrictEqual(await storedNames(tabB), ['ALICE', 'ALPHA']);
    // B, which never saw ALPHA, saves as it is hidden: ALPHA stays.
    await show(a, tabB);
    assert.deepStrictEqual(await storedNames(a), ['ALICE', 'ALPHA'], 'the other tab undid ALPHA');

    // B replaces the hall with one of its own choosing; A's next save does
    // not bring ALPHA back a second time.
    await show(tabB, a);
    await load(tabB, 'FF-H0.TYP', b.hallFile([['ALICE', 1230], ['CAROL', 3]]));
    await show(a, tabB);
    await show(tabB, a);
    assert.deepStrictEqual(await storedNames(tabB), ['ALICE', 'CAROL'], 'a save entered its entries again');

    // A reload of A reads what both stored.
    await show(a, tabB);
    await a.reload({ waitUntil: 'load' });
    await a.waitForFunction(() => window.fingerfall && window.fingerfall.ready());
    await a.focus('#screen');
    const grid = await b.waitForScreen(a, 25, 29, EXIT);
    assert.ok(b.showsAt(grid, 10, 10, b.ascii('ALICE')) && b.showsAt(grid, 11, 10, b.ascii('CAROL')), b.screenText(grid));
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// Two tabs' name entries at once: each entry is found again by what it is,
// not by its place in a list the other tab's save has since rewritten, so
// each ends with the name its player typed and the other's stays.
test('two tabs typing names in turn each keep their own', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page: a, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(a, 25, 29, EXIT);
    const tabB = (await b.openGame(browser, server.url)).page;
    await b.waitForScreen(tabB, 25, 29, EXIT);
    const typeInto = async (page, keys, shown) => {
      await page.focus('#screen');
      await b.press(page, keys);
      await b.waitForCells(page, (g) => b.showsAt(g, 10, 10, b.ascii(shown)), `${shown} in the entry`);
    };

    // A opens its entry and types PA; hidden, it stores PA.
    await a.bringToFront();
    await b.gameToChart(a);
    await b.press(a, ['Space']);
    await b.waitForCells(a, (g) => b.showsAt(g, 22, 15, b.ascii('Great score!!!')), 'the name entry', 15000);
    await typeInto(a, ['P', 'A'], 'PA');
    // B, meanwhile, plays and enters BOB; hidden, it stores BOB beside PA.
    await show(tabB, a);
    await b.playGame(tabB, 'BOB');
    // A goes on: G, hidden and shown again, then E and Enter.
    await show(a, tabB);
    await typeInto(a, ['G'], 'PAG');
    await show(tabB, a);
    await show(a, tabB);
    await typeInto(a, ['E'], 'PAGE');
    await b.press(a, ['Enter']);
    await b.waitForScreen(a, 25, 29, EXIT);
    await show(tabB, a);
    assert.deepStrictEqual((await storedNames(tabB)).sort(), ['BOB', 'PAGE']);
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});
