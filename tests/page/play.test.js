// The real page in the real browser: a player's way from the menu through
// the introduction and a game to EXIT, and back after a reload, with nothing
// left in the console.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');
const PROMPT = b.ascii('(Please press the space bar to continue.)');
const BOMB = 254;

function bombRow(grid) {
  for (let r = 4; r <= 19; ++r) if (grid[r - 1].some(([c]) => c === BOMB)) return r;
  return 0;
}

test('a game on the page, its records kept across a reload', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors, messages } = await b.openGame(browser, server.url);
    let grid = await b.waitForScreen(page, 25, 29, EXIT);
    assert.ok(b.showsAt(grid, 6, 18, b.ascii('BEST SCORES')), b.screenText(grid));

    // What the canvas shows is the raster's picture of the cells, pixel for pixel.
    const shot = await b.canvasScreenshot(page);
    const want = b.referencePixels(grid);
    let differ = 0;
    for (let i = 0; i < want.length; i += 4)
      if (shot.rgba[i] !== want[i] || shot.rgba[i + 1] !== want[i + 1] || shot.rgba[i + 2] !== want[i + 2]) ++differ;
    assert.strictEqual(differ, 0, `${differ} of 288000 pixels differ from the raster`);

    // Ctrl-S reaches the game (the browser's save is kept from it); the first
    // key starts the sound.
    assert.strictEqual(await page.evaluate(() => window.fingerfall.audio()), null);
    await page.keyboard.down('Control');
    await page.keyboard.press('s');
    await page.keyboard.up('Control');
    await b.waitForCells(page, (g) => b.showsAt(g, 1, 58, [14]), 'the sound indicator');
    const audio = await page.evaluate(() => window.fingerfall.audio());
    assert.ok(audio && audio.sampleRate > 0, JSON.stringify(audio));
    // A key the menu refuses beeps; once quiet the audio context is let go
    // (it wakes the page for every block while it runs), though the menu
    // then sleeps until the minute changes.
    await b.press(page, ['x']);
    await page.waitForFunction(() => window.fingerfall.audio().state === 'closed', { timeout: 5000 })
      .catch(() => assert.fail('the audio context still runs 5 s after the beep'));

    // The introduction's first pages, and Esc back to the menu.
    await b.press(page, ['Enter']);
    await b.waitForScreen(page, 23, 20, PROMPT);
    await b.press(page, ['Space']);
    await b.waitForScreen(page, 23, 20, [179, 32, 65, 32, 179]);  // the home row's diagram: │ A │
    await b.press(page, ['Escape']);
    await b.waitForScreen(page, 25, 29, EXIT);

    // PLAY: the first bombs fall and one is hit.
    await b.press(page, ['ArrowDown', 'Enter']);
    await b.waitForCells(page, (g) => b.showsAt(g, 12, 25, b.ascii('Level 1.  New keys:  F J')), 'the first level');
    let hit = false;
    for (let tries = 0; tries < 10 && !hit; ++tries) {
      const first = await b.waitForCells(page, (g) => bombRow(g) > 0, 'a bomb');
      await b.waitForCells(page, (g) => bombRow(g) > bombRow(first), 'the bomb falling');
      await b.press(page, ['f', 'j']);
      try {
        await b.waitForCells(page, (g) => b.showsAt(g, 1, 69, b.ascii(' 20 ')), 'the score', 3000);
        hit = true;
      } catch (e) {}
    }
    assert.ok(hit, 'no bomb was hit');
    const heard = await page.evaluate(() => window.fingerfall.audio());
    assert.ok(heard.soundingBlocks > 0, `nothing was played: ${JSON.stringify(heard)}`);

    // The tab hidden while a sound plays (a key in no play sounds its tone):
    // the game comes back paused, and a key goes on.
    await b.press(page, ['q']);
    await b.whileHidden(browser, page, () => new Promise((r) => setTimeout(r, 300)));
    await page.focus('#screen');
    await b.waitForCells(page, b.pauseShown, 'the pause screen');
    await b.press(page, ['x']);
    await b.waitForCells(page, (g) => !b.pauseShown(g), 'the game going on');

    // Keys in no play cost shields until the game is over.
    for (let i = 0; i < 300; ++i) {
      const g = await b.cells(page);
      if (g[11].some(([c]) => c >= 65 && c <= 90)) break;
      await b.press(page, ['q']);
      await new Promise((r) => setTimeout(r, 150));
    }
    await b.waitForCells(page, (g) => b.showsAt(g, 18, 21, b.ascii('Your average response time for each key.')),
      'the response chart', 30000);
    await b.press(page, ['Space']);
    await b.waitForCells(page, (g) => b.showsAt(g, 22, 15, b.ascii('Great score!!!')), 'the name entry', 15000);
    // The tab hidden halfway through the name (the page saves the hall of
    // fame then, so that closing the tab keeps the score): the name typed
    // after it is the one kept.
    await b.press(page, ['P', 'A']);
    await b.whileHidden(browser, page, async () => {});
    await page.focus('#screen');
    await b.press(page, ['G', 'E', 'Enter']);
    grid = await b.waitForScreen(page, 25, 29, EXIT);
    assert.ok(b.showsAt(grid, 10, 10, b.ascii('PAGE')), b.screenText(grid));

    // EXIT writes the two files into the browser, byte for byte as the
    // desktop game writes them.
    await b.press(page, ['PageDown', 'Enter']);
    await page.waitForFunction(() => /has ended/.test(document.getElementById('status').textContent));
    const wantOptions = [0, 0, 1, 0, 1, 0, 0xff, 0xff, 2, 0];
    const wantHall = [];
    const text = (s) => Array.from(s, (c) => c.charCodeAt(0));
    wantHall.push(...text('PAGE            '), 0, 0, 0x20, 0x85, ...text('      B'));
    for (let r = 2; r <= 8; ++r) wantHall.push(...new Array(20).fill(0), ...text('      '), 0);
    for (let r = 9; r <= 16; ++r) wantHall.push(...new Array(18).fill(0), ...text('        '), 0);
    assert.deepStrictEqual(await b.storedFile(page, 'FF-C.TYP'), wantOptions);
    assert.deepStrictEqual(await b.storedFile(page, 'FF-H0.TYP'), wantHall);

    // A new visit reads them back: the name, the sound on.
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready());
    await page.focus('#screen');
    grid = await b.waitForScreen(page, 25, 29, EXIT);
    assert.ok(b.showsAt(grid, 10, 10, b.ascii('PAGE')), b.screenText(grid));
    assert.ok(b.showsAt(grid, 1, 58, [14]), 'the sound is not on after the reload');
    assert.deepStrictEqual(await b.storedFile(page, 'FF-C.TYP'), wantOptions);
    assert.deepStrictEqual(await b.storedFile(page, 'FF-H0.TYP'), wantHall);

    // After EXIT a key starts the game again, M in monochrome as on the
    // terminal: the menu's bar is black on bright white.
    await b.press(page, ['PageDown', 'Enter']);
    await page.waitForFunction(() => /has ended/.test(document.getElementById('status').textContent));
    await b.press(page, ['m']);
    grid = await b.waitForScreen(page, 25, 29, EXIT);
    assert.strictEqual(grid[19][34][1], 0xf0, b.screenText(grid));
    assert.ok(b.showsAt(grid, 10, 10, b.ascii('PAGE')), b.screenText(grid));
    assert.deepStrictEqual(errors, []);
    // Not a warning nor an error over the whole game, its menus and sounds.
    assert.deepStrictEqual(messages, []);
  } finally {
    await close();
    server.stop();
  }
});
