// A layout in a code page of its own on the page: its letters typed as the
// browser's key events (through the DevTools protocol, as chromium gets
// them from the system) shoot the first level's bombs and go into a name in
// the hall of fame, stored as the page's bytes; the canvas draws the cells
// with that page's glyphs. Danish's ø (865) and Greek (737); each waits,
// skipped, until its layout is one of the game's.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');

// The layout's number, page and keys from the native build, or null when no
// layout has the name yet.
function layoutKeys(name) {
  try {
    return JSON.parse(execFileSync(b.referenceTool, ['keys', name], { encoding: 'utf8' }));
  } catch (e) {
    if (e.status === 1) return null;
    throw e;
  }
}

// A letter as chromium receives it from a national keyboard: its character
// in `key` (and the text it types), a physical key in `code`.
async function typeLetter(cdp, letter) {
  const code = /^[a-z]$/i.test(letter) ? 'Key' + letter.toUpperCase() : 'Quote';
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: letter, code, text: letter, unmodifiedText: letter });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: letter, code });
}

// The canvas against the raster drawing the same cells in the code page,
// pixel for pixel: the canvas's own 720x400 pixels (what the page drew,
// whatever the page's layout around it), with the cells as they stood on
// both sides of the reading (the panel's clock may change in between: then
// again).
async function expectCanvasInPage(page, codePage) {
  let grid = null;
  let drawn = null;
  for (let tries = 0; tries < 10 && !grid; ++tries) {
    const before = JSON.stringify(await b.cells(page));
    drawn = await page.evaluate(() => {
      const c = document.getElementById('screen');
      return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
    });
    const after = await b.cells(page);
    if (JSON.stringify(after) === before) grid = after;
  }
  assert.ok(grid, 'the screen never stood still to be read');
  const want = b.referencePixels(grid, codePage);
  assert.strictEqual(drawn.length, want.length, 'the canvas is not 720x400');
  let differ = 0;
  for (let i = 0; i < want.length; i += 4)
    if (drawn[i] !== want[i] || drawn[i + 1] !== want[i + 1] || drawn[i + 2] !== want[i + 2]) ++differ;
  assert.strictEqual(differ, 0, `${differ} of 288000 pixels differ from the raster in code page ${codePage}`);
}

// Layout `name` from an options file loaded on the page: a game whose first
// level's bombs are shot with the letters of their keys, lost to keys on no
// bomb's key; `typed` entered as the name, which the hall of fame keeps as
// the `bytes` of the layout's page.
async function nameOnLayout(t, name, typed, bytes) {
  const layout = layoutKeys(name);
  if (!layout) return t.skip(`no layout ${name} yet: this test runs once it is one of the game's layouts`);
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    // Room for the screen at 1:1 or more beside the page's other parts,
    // whatever the messages under it say: the canvas keeps 720x400 pixels.
    await page.setViewport({ width: 1600, height: 1100, deviceScaleFactor: 1 });
    await b.toMenu(page);
    // Colour, Beginner, sound off, two keys from the start.
    const options = path.join(fs.mkdtempSync(path.join(os.tmpdir(), `fingerfall-${name}-`)), 'FF-C.TYP');
    fs.writeFileSync(options, Buffer.from([layout.number, 0, 1, 0, 1, 0, 0, 0, 2, 0]));
    await (await page.$('#load')).uploadFile(options);
    await b.waitForCells(page, (g) => !b.showsAt(g, 25, 29, EXIT), 'the game starting again');
    await page.focus('#screen');
    await b.toMenu(page);

    const cdp = await page.target().createCDPSession();
    const first = layout.keys.slice(0, 2);
    await b.press(page, ['ArrowDown', 'Enter']);
    await b.waitForCells(page, (g) => b.showsAt(g, 12, 25, [...b.ascii('Level 1.  New keys:  '), first[0].code, 32, first[1].code]),
      `the first level, bringing ${first[0].typed} and ${first[1].typed}`);
    // Every bomb of the first level shot with its key's letter, three times.
    for (let hits = 0; hits < 3;) {
      const grid = await b.cells(page);
      const falling = b.fallingBomb(grid);
      if (!falling) {
        await new Promise((r) => setTimeout(r, 15));
        continue;
      }
      const key = first.find((k) => k.column === falling.column);
      assert.ok(key, `a bomb in column ${falling.column}, on neither of the first level's keys:\n${b.screenText(grid)}`);
      const before = b.score(grid);
      await typeLetter(cdp, key.typed);
      await b.waitForCells(page, (g) => b.score(g) !== before, `the score after ${key.typed} in column ${falling.column}`, 5000);
      hits += 1;
    }
    // q is on no key of the first level (or of the layout): each costs a
    // shield until the game is over.
    for (let i = 0; i < 300; ++i) {
      const g = await b.cells(page);
      if (g[11].some(([c]) => c >= 65 && c <= 90)) break;
      await typeLetter(cdp, 'q');
      await new Promise((r) => setTimeout(r, 150));
    }
    await b.waitForCells(page, (g) => b.showsAt(g, 18, 21, b.ascii('Your average response time for each key.')),
      'the response chart', 30000);
    await b.press(page, ['Space']);
    await b.waitForCells(page, (g) => b.showsAt(g, 22, 15, b.ascii('Great score!!!')), 'the name entry', 15000);
    for (const letter of typed) await typeLetter(cdp, letter);
    await b.press(page, ['Enter']);
    const menu = await b.waitForScreen(page, 25, 29, EXIT);
    assert.ok(b.showsAt(menu, 10, 10, bytes), `the hall of fame does not show ${typed} as code page ${layout.page}'s bytes:\n` +
      b.screenText(menu));
    await expectCanvasInPage(page, layout.page);

    // Stored as the tab is hidden: the layout's own hall of fame.
    await b.whileHidden(browser, page, async () => {
      const stored = await b.storedFile(page, `FF-H${layout.number}.TYP`);
      assert.deepStrictEqual(Array.from(stored || []).slice(0, 16), [...bytes, ...Array(16 - bytes.length).fill(32)]);
    });
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
}

test('Danish: ø typed into a name, kept as code page 865\'s 9B', (t) => nameOnLayout(t, 'dk', 'Søren', [0x53, 0x9b, 0x72, 0x65, 0x6e]));

// The first level's keys are Greek letters; ί comes composed, as the tonos
// makes it.
test('Greek: the first level\'s letters shoot its bombs, and a name kept in code page 737', (t) =>
  nameOnLayout(t, 'gr', 'Νίκος', [0x8c, 0xe5, 0xa1, 0xa6, 0xaa]));
