// A national keyboard on the page: a first visit starts on the layout the
// browser's keyboard layout map describes (Spanish here; Danish, Swiss French
// and Brazilian, each its own layout and not a neighbour's), and its own
// letter, ñ, typed as a Spanish keyboard's key events (through the DevTools
// protocol, as chromium gets them from the system), shoots its bombs.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');

// What a Spanish keyboard types unshifted, by KeyboardEvent.code, as
// navigator.keyboard.getLayoutMap() gives it.
const spanish = {
  Backquote: 'º', Digit1: '1', Digit2: '2', Digit3: '3', Digit4: '4', Digit5: '5', Digit6: '6', Digit7: '7',
  Digit8: '8', Digit9: '9', Digit0: '0', Minus: "'", Equal: '¡',
  KeyQ: 'q', KeyW: 'w', KeyE: 'e', KeyR: 'r', KeyT: 't', KeyY: 'y', KeyU: 'u', KeyI: 'i', KeyO: 'o', KeyP: 'p',
  BracketLeft: '`', BracketRight: '+',
  KeyA: 'a', KeyS: 's', KeyD: 'd', KeyF: 'f', KeyG: 'g', KeyH: 'h', KeyJ: 'j', KeyK: 'k', KeyL: 'l',
  Semicolon: 'ñ', Quote: '´', Backslash: 'ç',
  IntlBackslash: '<', KeyZ: 'z', KeyX: 'x', KeyC: 'c', KeyV: 'v', KeyB: 'b', KeyN: 'n', KeyM: 'm',
  Comma: ',', Period: '.', Slash: '-',
};

// Neighbours' keyboards: what each types where the Spanish one differs.
const neighbours = {
  dk: {
    Backquote: '½', Minus: '+', Equal: '´', BracketLeft: 'å', BracketRight: '¨',
    Semicolon: 'æ', Quote: 'ø', Backslash: "'", Slash: '-',
  },
  'ch-fr': {
    Backquote: '§', Minus: "'", Equal: '^', KeyY: 'z', KeyZ: 'y', BracketLeft: 'è', BracketRight: '¨',
    Semicolon: 'é', Quote: 'à', Backslash: '$', Slash: '-',
  },
  br: {
    Backquote: "'", Minus: '-', Equal: '=', BracketLeft: '´', BracketRight: '[',
    Semicolon: 'ç', Quote: '~', Backslash: ']', IntlBackslash: '\\', Slash: ';', IntlRo: '/',
  },
};

// The home row's keys by the column their bombs fall in (the key cell's
// column on the game's keyboard: 14 + 4 x cell + row).
const homeRow = { 20: 'KeyA', 24: 'KeyS', 28: 'KeyD', 32: 'KeyF', 44: 'KeyJ', 48: 'KeyK', 52: 'KeyL', 56: 'Semicolon' };

// The page's browser reports this keyboard layout map from its first script
// on, as chromium does for the system's keyboard.
function keyboardOf(page, map) {
  return page.evaluateOnNewDocument((keys) => {
    Object.defineProperty(navigator, 'keyboard', {
      value: { getLayoutMap: () => Promise.resolve(new Map(Object.entries(keys))) },
    });
  }, map);
}

// One key as chromium receives it from the system: its character (`key`)
// and its physical key (`code`).
async function typeKey(cdp, code) {
  const key = spanish[code];
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key, code, text: key, unmodifiedText: key });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code });
}

test('a Spanish keyboard: its layout on a first visit, and ñ', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await keyboardOf(page, spanish);
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready(), { timeout: 20000 });
    await page.focus('#screen');
    await b.press(page, ['Space']);
    await b.waitForScreen(page, 25, 29, EXIT);
    assert.strictEqual(await page.$eval('#layout', (s) => s.value), 'es', 'the first visit is not on Spanish');

    // Eight keys from the start (an options file loaded on the page: Spanish,
    // sound off, eight keys from the start), so that ñ is among them.
    const options = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'fingerfall-es-')), 'FF-C.TYP');
    fs.writeFileSync(options, Buffer.from([6, 0, 1, 0, 1, 0, 0, 0, 8, 0]));
    await (await page.$('#load')).uploadFile(options);
    await b.waitForCells(page, (g) => !b.showsAt(g, 25, 29, EXIT), 'the game starting again');
    await page.focus('#screen');
    await b.press(page, ['Space']);
    await b.waitForScreen(page, 25, 29, EXIT);
    await b.press(page, ['ArrowDown', 'Enter']);
    await b.waitForCells(page, (g) => b.showsAt(g, 12, 25, [...b.ascii('Level 4.  New keys:  A '), 0xA5]),
      'the level that brings Ñ');

    // The other keys' bombs are shot low, where a hit moves the level on
    // least, so that the level lasts until an ñ bomb comes.
    const cdp = await page.target().createCDPSession();
    let hits = 0;
    let tildeHits = 0;
    const deadline = Date.now() + 100000;
    while (tildeHits === 0 && Date.now() < deadline) {
      const grid = await b.cells(page);
      const falling = b.fallingBomb(grid);
      const code = falling && homeRow[falling.column];
      if (falling) assert.ok(code, `a bomb in column ${falling.column}, on none of the eight keys:\n${b.screenText(grid)}`);
      if (!falling || (code !== 'Semicolon' && falling.row < 20)) {
        await new Promise((r) => setTimeout(r, 15));
        continue;
      }
      const before = b.score(grid);
      await typeKey(cdp, code);
      await b.waitForCells(page, (g) => b.score(g) !== before, `the score after ${spanish[code]} in column ${falling.column}`, 5000);
      hits += 1;
      if (code === 'Semicolon') tildeHits += 1;
    }
    assert.strictEqual(tildeHits, 1, `no ñ bomb came in ${hits} hits:\n${b.screenText(await b.cells(page))}`);
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});

test('Danish, Swiss French and Brazilian keyboards: each its own layout on a first visit', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    for (const [name, differences] of Object.entries(neighbours)) {
      const visit = await browser.createBrowserContext();
      const page = await visit.newPage();
      await keyboardOf(page, { ...spanish, ...differences });
      await page.goto(server.url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready(), { timeout: 20000 });
      await page.focus('#screen');
      await b.press(page, ['Space']);
      await b.waitForScreen(page, 25, 29, EXIT);
      assert.strictEqual(await page.$eval('#layout', (s) => s.value), name, `a first visit with a ${name} keyboard`);
      await visit.close();
    }
  } finally {
    await close();
    server.stop();
  }
});
