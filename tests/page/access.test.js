// The page played with the keyboard alone and heard through a screen reader:
// the layout list arrowed through without restarting the game, taken on
// Enter or on leaving it; the game's focus ring plain to see on black; and
// the words of the game's screens (the menu's chosen item, the banners, the
// results) in a status region.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');

const focused = (page) => page.evaluate(() => document.activeElement.id);
const gameLayout = (page) => page.evaluate(() => window.Module._ff_web_layout());
const spoken = (page) => page.$eval('#spoken', (e) => e.textContent);
const waitSpoken = (page, test, what) => page.waitForFunction(test, { timeout: 15000 }).catch(async () => {
  throw new Error(`${what} was never said: "${await spoken(page)}"`);
});

// The relative luminance of a CSS rgb() colour, and its contrast on black.
function contrastOnBlack(rgb) {
  const [r, g, bl] = rgb.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((v) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return (0.2126 * r + 0.7152 * g + 0.0722 * bl + 0.05) / 0.05;
}

test('the layout list by arrows: taken on Enter or on leaving it, never at each step', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(page, 25, 29, EXIT);
    const options = await page.$$eval('#layout option', (o) => o.map((e) => e.value));
    const first = await gameLayout(page);
    assert.strictEqual(await page.$eval('#layout', (s) => s.value), options[0]);

    // Tab from the game to the list, two steps down: the list shows the
    // third layout, the game plays the first and keeps the menu, the keys
    // stay on the list.
    await page.keyboard.press('Tab');
    assert.strictEqual(await focused(page), 'layout');
    await b.press(page, ['ArrowDown', 'ArrowDown']);
    assert.strictEqual(await page.$eval('#layout', (s) => s.value), options[2]);
    assert.strictEqual(await focused(page), 'layout', 'an arrow in the list took the keys to the game');
    assert.strictEqual(await gameLayout(page), first, 'an arrow in the list changed the layout');
    assert.ok(b.showsAt(await b.cells(page), 25, 29, EXIT), 'an arrow in the list restarted the game');

    // Enter: the third layout, the game started again on it, the keys back
    // on the game.
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => window.Module._ff_web_layout() !== n, {}, first);
    assert.strictEqual(await focused(page), 'screen');
    const third = await gameLayout(page);
    assert.strictEqual(await page.$eval('#layout', (s) => s.value), options[2]);
    await b.waitForCells(page, (g) => !b.showsAt(g, 25, 29, EXIT), 'the game starting again');

    // One step up, then Tab on: the layout shown is taken, and the keys go
    // where Tab sends them, to the next control.
    await page.focus('#layout');
    await page.keyboard.press('ArrowUp');
    assert.strictEqual(await gameLayout(page), third);
    await page.keyboard.press('Tab');
    await page.waitForFunction((n) => window.Module._ff_web_layout() !== n, {}, third);
    assert.strictEqual(await page.$eval('#layout', (s) => s.value), options[1]);
    assert.strictEqual(await focused(page), 'monochrome');

    // Back on the game from the controls by the keyboard: its focus ring at
    // least 3:1 on the black page.
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
    assert.strictEqual(await focused(page), 'screen');
    const ring = await page.$eval('#screen', (c) => {
      const s = getComputedStyle(c);
      return { visible: c.matches(':focus-visible'), style: s.outlineStyle, width: parseFloat(s.outlineWidth), colour: s.outlineColor };
    });
    assert.ok(ring.visible && ring.style !== 'none' && ring.width >= 1, JSON.stringify(ring));
    assert.ok(contrastOnBlack(ring.colour) >= 3, `the focus ring ${ring.colour} is ${contrastOnBlack(ring.colour).toFixed(2)}:1 on black`);
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});

test('a screen reader hears the menu\'s chosen item, the banners and the results', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    assert.deepStrictEqual(await page.$eval('#spoken', (e) => [e.getAttribute('role'), e.getAttribute('aria-live')]),
      ['status', 'polite']);
    // The menu: its screen's words, then each item the bar reaches.
    await b.waitForScreen(page, 25, 29, EXIT);
    await waitSpoken(page, () => /BEST SCORES[\s\S]*INTRODUCTION[\s\S]*EXIT/.test(document.getElementById('spoken').textContent),
      'the menu');
    await b.press(page, ['ArrowDown']);
    await waitSpoken(page, () => document.getElementById('spoken').textContent === 'PLAY', 'PLAY');
    await b.press(page, ['ArrowDown']);
    await waitSpoken(page, () => document.getElementById('spoken').textContent === 'SET STARTING LEVEL', 'SET STARTING LEVEL');
    await b.press(page, ['ArrowUp']);
    await waitSpoken(page, () => document.getElementById('spoken').textContent === 'PLAY', 'PLAY again');
    // A game: its level's banner, its pause, its results.
    await b.press(page, ['Enter']);
    await waitSpoken(page, () => document.getElementById('spoken').textContent.includes('Level 1. New keys: F J'), 'the level');
    await b.waitForCells(page, (g) => b.bombRow(g) > 0, 'a bomb');
    await b.press(page, ['Escape']);
    await b.waitForCells(page, b.pauseShown, 'the pause screen');
    await waitSpoken(page, () => document.getElementById('spoken').textContent.includes('The game has been halted.'), 'the pause');
    await b.press(page, ['Space']);
    for (let i = 0; i < 300; ++i) {
      const g = await b.cells(page);
      if (b.showsAt(g, 18, 21, b.ascii('Your average response time for each key.'))) break;
      await b.press(page, ['q']);
      await new Promise((r) => setTimeout(r, 150));
    }
    await waitSpoken(page, () => document.getElementById('spoken').textContent.includes('Your average response time for each key.'),
      'the response chart');
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});
