// The keyboard layout chosen under the canvas: the game starts again on it,
// names its keys, keeps it across a reload; `?arg=--layout&arg=NAME` picks
// the first run's layout as the command line does.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');

const chosen = (page) => page.$eval('#layout', (s) => s.value);

async function firstLevelKeys(page, keys) {
  await b.press(page, ['ArrowDown', 'Enter']);
  await b.waitForCells(page, (g) => b.showsAt(g, 12, 25, b.ascii('Level 1.  New keys:  ' + keys)), 'the first level on ' + keys);
  await b.press(page, ['Escape']);  // the pause keeps the game still while the page is left
}

test('the layout chosen under the canvas', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    await b.toMenu(page);
    assert.strictEqual(await chosen(page), 'us');

    // Dvorak: the game starts again, and the introduction shows its home row.
    await page.select('#layout', 'dvorak');
    assert.ok(await page.evaluate(() => document.activeElement.id === 'screen'), 'the keys do not go back to the game');
    await b.waitForCells(page, (g) => !b.showsAt(g, 25, 29, EXIT), 'the game starting again');
    await b.toMenu(page);
    await b.press(page, ['Enter']);
    await b.waitForScreen(page, 23, 20, b.ascii('(Please press the space bar to continue.)'));
    await b.press(page, ['Space']);
    await b.waitForScreen(page, 23, 20, [179, 32, 65, 32, 179, 32, 79, 32, 179, 32, 69, 32, 179, 32, 85]);  // │ A │ O │ E │ U
    await b.press(page, ['Escape']);
    await b.toMenu(page);
    await firstLevelKeys(page, 'U H');

    // A new visit keeps Dvorak, in the options and on the page; the U.S.
    // hall of fame was saved as that run ended, Dvorak's beside it. (The
    // game under way asks before the reload ends it: the player leaves.)
    page.once('dialog', (d) => d.accept());
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready());
    await page.focus('#screen');
    await b.toMenu(page);
    assert.strictEqual(await chosen(page), 'dvorak');
    assert.strictEqual((await b.storedFile(page, 'FF-C.TYP'))[0], 1);
    assert.strictEqual((await b.storedFile(page, 'FF-H0.TYP')).length, 432);
    assert.strictEqual((await b.storedFile(page, 'FF-H1.TYP')).length, 432);
    await firstLevelKeys(page, 'U H');
    assert.deepStrictEqual(errors, []);

    // The address's arguments, as the command line.
    const other = await b.openGame(browser, server.url + '?arg=--layout&arg=colemak');
    await b.toMenu(other.page);
    assert.strictEqual(await chosen(other.page), 'colemak');
    await firstLevelKeys(other.page, 'T N');
    assert.deepStrictEqual(other.errors, []);
  } finally {
    await close();
    server.stop();
  }
});

// Monochrome, as the terminal's M typed first: a control that starts the game
// again in it and is kept with the options; Space typed before the first
// screen skips the title, as typed ahead of the terminal game.
test('monochrome under the canvas, and Space before the first screen', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    let grid = await b.toMenu(page);
    const colourBar = grid[19][34][1];
    assert.notStrictEqual(colourBar, 0xf0);
    assert.strictEqual(await page.$eval('#monochrome', (c) => c.checked), false);
    await page.click('#monochrome');
    await b.waitForCells(page, (g) => !b.showsAt(g, 25, 29, EXIT), 'the game starting again');
    grid = await b.toMenu(page);
    assert.strictEqual(grid[19][34][1], 0xf0, b.screenText(grid));  // black on bright white

    // A new visit: monochrome still.
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready());
    await page.focus('#screen');
    grid = await b.toMenu(page);
    assert.strictEqual(grid[19][34][1], 0xf0, 'monochrome was not kept');
    assert.strictEqual(await page.$eval('#monochrome', (c) => c.checked), true);

    // Space typed while the game loads (its code held back until then): the
    // menu at once, the title never shown.
    const fresh = await browser.createBrowserContext();
    const tab = await fresh.newPage();
    await tab.setRequestInterception(true);
    let release;
    const held = new Promise((r) => { release = r; });
    tab.on('request', async (request) => {
      if (request.url().endsWith('/fingerfall.wasm')) await held;
      request.continue();
    });
    await tab.goto(server.url, { waitUntil: 'domcontentloaded' });
    await tab.waitForFunction(() => window.fingerfall && document.activeElement.id === 'screen');
    assert.strictEqual(await tab.evaluate(() => window.fingerfall.ready()), false);
    await b.press(tab, ['Space']);
    release();
    let sawTitle = false;
    for (;;) {
      const state = await tab.evaluate(() => window.fingerfall.ready() && window.fingerfall.cells());
      if (state && b.screenText(state).includes('Version 1.2')) sawTitle = b.screenText(state);
      if (state && b.showsAt(state, 25, 29, EXIT)) break;
      await new Promise((r) => setTimeout(r, 25));
    }
    assert.strictEqual(sawTitle, false, 'the title showed after a Space typed before the first screen');
    await fresh.close();

    // Unticked: colour again, kept as well.
    await page.click('#monochrome');
    await b.waitForCells(page, (g) => !b.showsAt(g, 25, 29, EXIT), 'the game starting again');
    grid = await b.toMenu(page);
    assert.strictEqual(grid[19][34][1], colourBar);
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});
