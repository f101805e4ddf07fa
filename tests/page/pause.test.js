// A game on the page is never lost unseen: losing the focus (a click beside
// the game, another tab) pauses it as Esc does, and what would end it (a new
// layout, a loaded file, closing the tab) asks first.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');

// The game stands still for a while: all but the pause screen's sweeping
// dashes (rows 5-7) and the clock.
const held = (grid) => b.withoutClock(grid).filter((line, r) => r < 4 || r > 6);
async function standsStill(page, ms = 800) {
  const before = held(await b.cells(page));
  await new Promise((r) => setTimeout(r, ms));
  assert.deepStrictEqual(held(await b.cells(page)), before, 'the game moved on while paused');
}

// Any key resumes: the pause screen goes and the bombs fall on.
async function resumes(page) {
  await b.press(page, ['x']);
  await b.waitForCells(page, (g) => !b.pauseShown(g), 'the pause screen gone');
  const row = b.bombRow(await b.cells(page));
  await b.waitForCells(page, (g) => b.bombRow(g) !== row, 'the bombs falling again');
}

// The same game goes on: the bombs fall, or the pause screen the dialog's
// taking of the focus brought up waits for its key.
async function goesOn(page) {
  const row = b.bombRow(await b.cells(page));
  const grid = await b.waitForCells(page, (g) => b.pauseShown(g) || (b.bombRow(g) !== row && b.bombRow(g) > 0), 'the game going on');
  if (b.pauseShown(grid)) await resumes(page);
}

test('focus lost pauses the game; what would end it asks first', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fingerfall-pause-'));
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(page, 25, 29, EXIT);
    await b.startGame(page);

    // A click beside the game.
    await page.click('h1');
    await b.waitForCells(page, b.pauseShown, 'the pause screen');
    await standsStill(page);
    await page.click('#screen');
    await standsStill(page, 300);
    assert.ok(b.pauseShown(await b.cells(page)), 'coming back resumed without a key');
    await resumes(page);

    // Tab to the controls, as a keyboard user leaves the game.
    await b.press(page, ['Tab']);
    await b.waitForCells(page, b.pauseShown, 'the pause screen after Tab');
    await page.focus('#screen');
    await resumes(page);

    // Another tab: the page comes back on the pause screen.
    await b.whileHidden(browser, page, () => new Promise((r) => setTimeout(r, 500)));
    await page.focus('#screen');
    await b.waitForCells(page, b.pauseShown, 'the pause screen after another tab');
    await standsStill(page);
    await resumes(page);

    // A new layout, or a file loaded, asks before it ends the game; a no
    // leaves everything as it was.
    const asked = [];
    const answer = (yes) => page.once('dialog', (d) => { asked.push(d.message()); return yes ? d.accept() : d.dismiss(); });
    answer(false);
    await page.select('#layout', 'colemak');
    assert.match(asked.pop() || '', /A new layout ends the game you are playing/);
    assert.strictEqual(await page.$eval('#layout', (s) => s.value), 'us');
    await page.focus('#screen');
    await goesOn(page);

    fs.writeFileSync(path.join(dir, 'FF-H0.TYP'), b.hallFile([['ALICE', 1230]]));
    answer(false);
    await (await page.$('#load')).uploadFile(path.join(dir, 'FF-H0.TYP'));
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Nothing was loaded.');
    assert.match(asked.pop() || '', /Loading FF-H0\.TYP ends the game you are playing/);
    assert.deepStrictEqual(b.scoreNames((await b.storedFile(page, 'FF-H0.TYP')) || []), []);
    await goesOn(page);

    // Closing or reloading the tab asks as the browser asks; staying keeps
    // the game.
    const leaving = Promise.race([
      new Promise((resolve) => page.once('dialog', (d) => { resolve(d.type()); d.dismiss(); })),
      new Promise((resolve) => setTimeout(() => resolve('no question within 5 s'), 5000)),
    ]);
    await page.evaluate(() => { location.reload(); });
    assert.strictEqual(await leaving, 'beforeunload');
    await page.focus('#screen');
    await goesOn(page);

    // A yes: the game starts again on the layout chosen.
    answer(true);
    await page.select('#layout', 'colemak');
    assert.strictEqual(asked.length, 1);
    await page.focus('#screen');
    await b.waitForScreen(page, 25, 29, EXIT, { timeout: 40000 });
    assert.strictEqual(await page.$eval('#layout', (s) => s.value), 'colemak');

    // At the menu nothing is lost: nothing asks.
    await page.select('#layout', 'us');
    await b.waitForScreen(page, 25, 29, EXIT, { timeout: 40000 });
    assert.strictEqual(asked.length, 1);
    // Nor does a reload.
    let unasked = null;
    page.once('dialog', (d) => { unasked = d.type(); d.accept(); });
    await page.reload({ waitUntil: 'load' });
    assert.strictEqual(unasked, null, 'a reload at the menu asked');
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
