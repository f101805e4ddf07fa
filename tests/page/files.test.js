// The files under the canvas and the page's storage: a file loaded from the
// disk goes where its name says (restarting the game when it is the game's
// own), a bad file changes nothing, a size no data file has is refused
// unread, a download gives the kept bytes, every control is reached with
// Tab, and a hidden page holds the game.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');
const status = (page) => page.evaluate(() => document.getElementById('status').textContent);

test('files under the canvas and a hidden page', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fingerfall-files-'));
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(page, 25, 29, EXIT);
    // Loads the files [name, bytes] in one choice; the message it leaves.
    const loadAll = async (files) => {
      const paths = [];
      for (const [name, bytes] of files) {
        const file = path.join(dir, name);
        if (typeof bytes === 'number') {
          fs.rmSync(file, { force: true });
          fs.closeSync(fs.openSync(file, 'w'));
          fs.truncateSync(file, bytes);  // sparse: its size costs the disk nothing
        } else fs.writeFileSync(file, bytes);
        paths.push(file);
      }
      await page.evaluate(() => { document.getElementById('status').textContent = ''; });
      await (await page.$('#load')).uploadFile(...paths);
      await page.waitForFunction(() => document.getElementById('status').textContent !== '');
      return status(page);
    };
    const load = (name, bytes) => loadAll([[name, bytes]]);

    // A good file: the game starts again and shows it; the browser keeps it.
    const hall = b.hallFile([['ALICE', 1230]]);
    assert.match(await load('FF-H0.TYP', hall), /FF-H0\.TYP \(the U\.S\. hall of fame\) loaded: the game starts again/);
    let grid = await b.waitForScreen(page, 25, 29, EXIT);
    assert.ok(b.showsAt(grid, 10, 10, b.ascii('ALICE')), b.screenText(grid));
    assert.deepStrictEqual(await b.storedFile(page, 'FF-H0.TYP'), Array.from(hall));
    const options = await b.storedFile(page, 'FF-C.TYP');
    assert.strictEqual(options.length, 10);

    // Bad files: refused with the reason, nothing stored or shown changes,
    // the game goes on where it was. A size no data file has is refused
    // before the file is read (2 GB would not fit in the tab's memory).
    const odd = Buffer.from(hall);
    odd[9 * 27 + 22] = 0x78;  // a speed record's reserved bytes, which the game never writes so
    const soundFive = Buffer.from([0, 0, 1, 0, 1, 0, 5, 0, 2, 0]);
    for (const [name, bytes, why] of [
      ['FF-H0.TYP', odd, /would not keep/],
      ['FF-C.TYP', soundFive, /would not keep/],
      ['notes.txt', Buffer.from('hello'), /Only the game's own files load: FF-C\.TYP .* FF-H0\.TYP to FF-H\d+\.TYP/],
      ['FF-H0 (1).TYP', hall, /Only the game's own files load/],
      ['FF-C.TYP', hall, /An options file holds 10 bytes; this one holds 432\./],
      ['FF-H0.TYP', 2 ** 31, /A hall-of-fame file holds 432 bytes; this one holds 2147483648\./],
    ]) {
      const message = await load(name, bytes);
      assert.match(message, new RegExp(`${name.replace(/[.()]/g, '\\$&')} was not loaded: .*Nothing was changed`));
      assert.match(message, why);
      assert.deepStrictEqual(await b.storedFile(page, 'FF-H0.TYP'), Array.from(hall), name);
      assert.deepStrictEqual(await b.storedFile(page, 'FF-C.TYP'), options, name);
    }
    // One bad file among good ones refuses them all.
    assert.match(await loadAll([['FF-H1.TYP', b.hallFile([['BOB', 500]])], ['FF-C.TYP', soundFive]]), /FF-C\.TYP was not loaded/);
    assert.strictEqual(await b.storedFile(page, 'FF-H1.TYP'), null);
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

    // A hall of fame goes to the layout its name says: Dvorak's, while the
    // U.S. layout is played, which goes on undisturbed.
    const bob = b.hallFile([['BOB', 500]]);
    assert.match(await load('FF-H1.TYP', bob), /^FF-H1\.TYP \(the Dvorak hall of fame\) loaded\.$/);
    assert.deepStrictEqual(await b.storedFile(page, 'FF-H1.TYP'), Array.from(bob));
    assert.deepStrictEqual(await b.storedFile(page, 'FF-H0.TYP'), Array.from(hall));
    await new Promise((r) => setTimeout(r, 300));
    assert.deepStrictEqual(b.withoutClock(await b.cells(page)), b.withoutClock(grid), 'another layout\'s hall restarted the game');
    // Options and a hall together: the options are taken first and choose
    // Dvorak, whose hall is the one loaded beside them.
    const dvorakOptions = Buffer.from(options);
    dvorakOptions[0] = 1;
    const carol = b.hallFile([['CAROL', 700]]);
    assert.match(await loadAll([['FF-H1.TYP', carol], ['FF-C.TYP', dvorakOptions]]),
      /FF-C\.TYP \(the options\) and FF-H1\.TYP \(the Dvorak hall of fame\) loaded: the game starts again with them/);
    grid = await b.waitForScreen(page, 25, 29, EXIT);
    assert.ok(b.showsAt(grid, 10, 10, b.ascii('CAROL')), b.screenText(grid));
    assert.strictEqual(await page.$eval('#layout', (s) => s.value), 'dvorak');
    assert.deepStrictEqual(await b.storedFile(page, 'FF-H1.TYP'), Array.from(carol));
    assert.deepStrictEqual(await b.storedFile(page, 'FF-H0.TYP'), Array.from(hall));
    assert.deepStrictEqual(await b.storedFile(page, 'FF-C.TYP'), Array.from(dvorakOptions));

    // Every control is reached from the game with Tab (the game never reads
    // Tab), the loader among them as a button of its own; Shift-Tab goes back.
    await page.focus('#screen');
    const reached = [];
    for (let i = 0; i < 7; ++i) {
      await b.press(page, ['Tab']);
      reached.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepStrictEqual(reached, ['layout', 'monochrome', 'square-pixels', 'full-screen', 'download-hall', 'download-options', 'load-button']);
    for (let i = 0; i < 7; ++i) {
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
    }
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'screen');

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
    let clockBefore = 0;
    let clockHidden = 0;
    await b.whileHidden(browser, page, async () => {
      const soundOn = await b.storedFile(page, 'FF-C.TYP');
      assert.deepStrictEqual(soundOff.slice(6, 8), [0, 0]);
      assert.deepStrictEqual(soundOn, [...soundOff.slice(0, 6), 0xff, 0xff, ...soundOff.slice(8)]);
      clockBefore = await page.evaluate(() => window.fingerfall.gameClockMicros());
      await page.keyboard.press('ArrowDown');
      await new Promise((r) => setTimeout(r, 1000));
      clockHidden = await page.evaluate(() => window.fingerfall.gameClockMicros());
    });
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
