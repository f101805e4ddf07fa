// The files under the canvas and the page's storage: a hall of fame loaded
// from the disk restarts the game with it, a bad file changes nothing, a
// download gives the kept bytes, and a hidden page holds the game.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');
const text = (s) => Array.from(s, (c) => c.charCodeAt(0));

// An MBF single of a positive whole number.
function mbf(n) {
  if (n === 0) return [0, 0, 0, 0];
  const e = Math.floor(Math.log2(n));
  const f = Math.round((n / 2 ** e - 1) * 2 ** 23);
  return [f & 255, (f >> 8) & 255, (f >> 16) & 127, e + 129];
}
const name16 = (s) => text(s.padEnd(16, ' '));

// A hall of fame as the game writes it: one score and one speed.
function hallFile() {
  const bytes = [...name16('ALICE'), ...mbf(1230), ...text('      I')];
  for (let r = 2; r <= 8; ++r) bytes.push(...new Array(20).fill(0), ...text('      '), 0);
  bytes.push(...name16('ALICE'), 42, 0, ...text('        '), 0);
  for (let r = 10; r <= 16; ++r) bytes.push(...new Array(18).fill(0), ...text('        '), 0);
  return Buffer.from(bytes);
}

test('files under the canvas and a hidden page', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fingerfall-files-'));
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(page, 25, 29, EXIT);
    const load = async (name, bytes) => {
      const file = path.join(dir, name);
      fs.writeFileSync(file, bytes);
      const before = await page.evaluate(() => document.getElementById('status').textContent);
      await (await page.$('#load')).uploadFile(file);
      await page.waitForFunction((t) => document.getElementById('status').textContent !== t, {}, before);
      return page.evaluate(() => document.getElementById('status').textContent);
    };

    // A good file: the game starts again and shows it; the browser keeps it.
    const hall = hallFile();
    assert.match(await load('FF-H0.TYP', hall), /loaded: the game starts again/);
    let grid = await b.waitForScreen(page, 25, 29, EXIT);
    assert.ok(b.showsAt(grid, 10, 10, b.ascii('ALICE')), b.screenText(grid));
    assert.deepStrictEqual(await b.storedFile(page, 'FF-H0.TYP'), Array.from(hall));
    const options = await b.storedFile(page, 'FF-C.TYP');
    assert.strictEqual(options.length, 10);

    // Bad files: refused with the reason, nothing stored or shown changes,
    // the game goes on where it was.
    const odd = Buffer.from(hall);
    odd[9 * 27 + 22] = 0x78;  // a speed record's reserved bytes, which the game never writes so
    const soundFive = Buffer.from([0, 0, 1, 0, 1, 0, 5, 0, 2, 0]);
    for (const [name, bytes, why] of [
      ['FF-H0.TYP', odd, /would not keep/],
      ['FF-C.TYP', soundFive, /would not keep/],
      ['notes.txt', Buffer.from('hello'), /neither an options file/],
    ]) {
      const message = await load(name, bytes);
      assert.match(message, new RegExp(`${name.replace('.', '\\.')} was not loaded: .*Nothing was changed`));
      assert.match(message, why);
      assert.deepStrictEqual(await b.storedFile(page, 'FF-H0.TYP'), Array.from(hall), name);
      assert.deepStrictEqual(await b.storedFile(page, 'FF-C.TYP'), options, name);
    }
    await new Promise((r) => setTimeout(r, 500));
    // The panel's clock may have moved on a minute meanwhile.
    assert.deepStrictEqual(b.withoutClock(await b.cells(page)), b.withoutClock(grid), 'the game was disturbed by a refused file');

    // The download link gives the kept bytes.
    const client = await page.createCDPSession();
    await client.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
    fs.rmSync(path.join(dir, 'FF-H0.TYP'));
    await page.click('#download-hall');
    const downloaded = path.join(dir, 'FF-H0.TYP');
    for (let i = 0; i < 100 && !fs.existsSync(downloaded); ++i) await new Promise((r) => setTimeout(r, 50));
    assert.deepStrictEqual(fs.readFileSync(downloaded), hall);

    // Tab stays with the game (the browser's focus move is kept from it).
    await page.focus('#screen');
    await b.press(page, ['Tab']);
    assert.ok(await page.evaluate(() => document.activeElement.id === 'screen'), 'Tab took the focus from the game');

    // Hidden: the records in memory are written (Ctrl-S has just switched
    // the sound on, which only the options in memory know), the game's clock
    // stands still and keys typed meanwhile are dropped.
    const soundOff = await b.storedFile(page, 'FF-C.TYP');
    await page.keyboard.down('Control');
    await page.keyboard.press('s');
    await page.keyboard.up('Control');
    await b.waitForCells(page, (g) => b.showsAt(g, 1, 58, [14]), 'the sound indicator');
    grid = await b.cells(page);
    const barAttr = grid[19][28][1];
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.hidden);
    const soundOn = await b.storedFile(page, 'FF-C.TYP');
    assert.deepStrictEqual(soundOff.slice(6, 8), [0, 0]);
    assert.deepStrictEqual(soundOn, [...soundOff.slice(0, 6), 0xff, 0xff, ...soundOff.slice(8)]);
    const clockBefore = await page.evaluate(() => window.fingerfall.gameClockMicros());
    await page.keyboard.press('ArrowDown');
    await new Promise((r) => setTimeout(r, 1000));
    const clockHidden = await page.evaluate(() => window.fingerfall.gameClockMicros());
    await page.bringToFront();
    await page.waitForFunction(() => !document.hidden);
    assert.ok(clockHidden - clockBefore < 100000, `the clock ran ${clockHidden - clockBefore} us while hidden`);
    await new Promise((r) => setTimeout(r, 300));
    grid = await b.cells(page);
    assert.strictEqual(grid[19][28][1], barAttr, 'a key typed while hidden moved the bar');
    await b.press(page, ['ArrowDown']);
    await b.waitForCells(page, (g) => g[20][28][1] === barAttr, 'the bar on PLAY');
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
