// The progress below the canvas: a fixed history in the browser's storage
// shows the very report the terminal prints (made by the same code, read off
// the native build), its keyboard in colour and its races as a chart whose
// text is readable; the table of history lines reads as the terminal reads
// it; the link downloads the history and a history imported joins it, each
// game once; and a game played on the page adds its line to a history an
// older game wrote, which keeps its cells.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');
const fixtures = path.join(__dirname, '..', 'shell', 'fixtures');
const fixture = fs.readFileSync(path.join(fixtures, 'fingerfall-history-us.tsv'), 'utf8');
const olderFixture = fs.readFileSync(path.join(fixtures, 'fingerfall-history-v1.tsv'), 'utf8');
const key = 'fingerfall:file:fingerfall-history-us.tsv';

// The history as the page stores files: its bytes in Base64; stored before
// the game's page is opened, on the same origin.
async function storeHistory(browser, url, text) {
  const setup = await browser.newPage();
  await setup.goto(url + 'no-such-page');
  await setup.evaluate((k, v) => localStorage.setItem(k, v), key, Buffer.from(text, 'utf8').toString('base64'));
  await setup.close();
}

const shown = (page) => page.evaluate(() => {
  const report = document.getElementById('progress-report');
  const note = document.querySelector('#progress .note'), error = document.querySelector('#progress .error');
  return {
    text: report ? report.textContent : '',
    note: note ? note.textContent : '',
    error: error ? error.textContent : '',
  };
});

// The page's date, as it gives it to the report.
const today = (page) => page.evaluate(() => {
  const now = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  return now.getFullYear() + '-' + pad(now.getMonth() + 1) + '-' + pad(now.getDate());
});

// What fingerfall --progress --all prints for the text, as of `day`.
const terminalReport = (text, day) =>
  execFileSync(b.referenceTool, ['progress', day, 'kept in this browser'], { input: text, encoding: 'utf8' });

// A file for the page's file chooser, under a name of its own.
function fileNamed(name, text) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fingerfall-import-'));
  fs.writeFileSync(path.join(dir, name), text);
  return path.join(dir, name);
}
async function importFile(page, file) {
  const before = (await shown(page));
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#import-history')]);
  await chooser.accept([file]);
  await page.waitForFunction((was) => {
    const note = document.querySelector('#progress .note'), error = document.querySelector('#progress .error');
    return (note ? note.textContent : '') + (error ? error.textContent : '') !== was;
  }, { timeout: 10000 }, before.note + before.error);
  return shown(page);
}

test('the report is the terminal\'s, the lines read alike, the history downloads and imports', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    await storeHistory(browser, server.url, fixture);
    const { page, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(page, 25, 29, EXIT);
    await page.waitForSelector('#progress-report');

    // A long history below the controls leaves the screen at 1:1 in this
    // 1000x900 window (the progress goes on below the window's end).
    assert.strictEqual(await page.$eval('#screen', (c) => c.getBoundingClientRect().width), 720);

    // The very text of fingerfall --progress --all.
    let report = await shown(page);
    assert.strictEqual(report.text, terminalReport(fixture, await today(page)));

    // The keyboard: each key with a time in its band's class, the five
    // bands in five colours; the keys without one uncoloured.
    const keyboard = await page.evaluate(() => {
      const spans = Array.from(document.querySelectorAll('#progress-report span[class^="ink-band"]'));
      const colours = {};
      for (const s of spans) colours[s.className] = getComputedStyle(s).backgroundColor;
      const dim = Array.from(document.querySelectorAll('#progress-report span.ink-dim'))
        .find((s) => s.textContent === 'G· ');
      return {
        cells: spans.filter((s) => /^.\d[ !]$/.test(s.textContent)).map((s) => s.textContent + '=' + s.className),
        colours: colours,
        plain: dim ? getComputedStyle(dim).backgroundColor : null,
      };
    });
    assert.deepStrictEqual(keyboard.cells.sort(), [';5!=ink-band5', 'A5!=ink-band5', 'D3 =ink-band3', 'E4 =ink-band4',
      'F2 =ink-band2', 'H4 =ink-band4', 'J2 =ink-band2', 'K3 =ink-band3', 'L4!=ink-band4', 'S3!=ink-band3']);
    const bands = Object.keys(keyboard.colours).sort();
    assert.deepStrictEqual(bands, ['ink-band1', 'ink-band2', 'ink-band3', 'ink-band4', 'ink-band5'], 'the legend shows all five');
    assert.strictEqual(new Set(Object.values(keyboard.colours)).size, 5, JSON.stringify(keyboard.colours));
    assert.strictEqual(keyboard.plain, 'rgba(0, 0, 0, 0)');

    // Every race on the chart, in the order run; its text at 12 CSS pixels
    // or more as shown, both axes named.
    const chart = await page.evaluate(() => {
      const svg = document.getElementById('race-chart');
      const texts = Array.from(svg.querySelectorAll('text'));
      return {
        wpm: Array.from(svg.querySelectorAll('circle'), (c) => Number(c.dataset.wpm)),
        // The font's size times the scale it is drawn at (turned or not).
        smallest: Math.min(...texts.map((t) => {
          const m = t.getScreenCTM();
          return parseFloat(getComputedStyle(t).fontSize) * Math.hypot(m.a, m.b);
        })),
        axes: Array.from(svg.querySelectorAll('text.axis-label'), (t) => t.textContent),
        races: Array.from(svg.querySelectorAll('text.race-number'), (t) => Number(t.textContent)),
        // The report's text, as drawn in this 1000-wide window.
        report: parseFloat(getComputedStyle(document.getElementById('progress-report')).fontSize),
      };
    });
    assert.deepStrictEqual(chart.wpm, [17, 17, 18, 18, 19, 19, 20, 20, 21, 25, 29, 21, 25, 29, 22, 26, 30, 22, 26, 30,
      23, 27, 31, 23, 27, 31, 24, 28, 32]);
    assert.ok(chart.smallest >= 12, 'chart text of ' + chart.smallest + ' px');
    assert.deepStrictEqual(chart.axes, ['WPM', 'Race, oldest to latest (29)']);
    // The x axis numbers the races: the first, the last, some between.
    assert.ok(chart.races[0] === 1 && chart.races[chart.races.length - 1] === 29 && chart.races.length >= 4,
      JSON.stringify(chart.races));
    assert.ok(chart.report >= 12, 'report text of ' + chart.report + ' px');

    // The table of lines, through the page's reading of each.
    const table = fs.readFileSync(path.join(__dirname, '..', 'records', 'fixtures', 'history-lines.txt'), 'utf8');
    const cases = [];
    for (const line of table.replace(/\n$/, '').split('\n')) {
      if (line.startsWith('#')) continue;
      if (line.startsWith('== ')) cases.push({ name: line.slice(3), text: '', reading: '' });
      else if (line.startsWith('=> ') && cases.length) cases[cases.length - 1].reading = line.slice(3);
      else if (cases.length) cases[cases.length - 1].text += line + '\n';
    }
    assert.ok(cases.length >= 10);
    const readings = await page.evaluate((texts) => texts.map((text) => {
      const Module = window.Module;
      const bytes = new TextEncoder().encode(text);
      const at = Module._ff_web_scratch(bytes.length);
      Module.HEAPU8.set(bytes, at);
      return Module.UTF8ToString(Module._ff_web_read_history(at, bytes.length));
    }), cases.map((c) => c.text));
    cases.forEach((c, i) => assert.strictEqual(readings[i], c.reading, c.name));

    // The download is the stored history.
    const downloaded = await page.evaluate(() =>
      fetch(document.getElementById('download-history').href).then((r) => r.text()));
    assert.strictEqual(downloaded, fixture);

    // An import: refused by its name, or taken in, each game once.
    report = await importFile(page, fileNamed('fingerfall-history-v1.tsv', olderFixture));
    assert.match(report.error, /^fingerfall-history-v1\.tsv was not imported: A history's name is .* Nothing was changed\.$/);
    assert.strictEqual(await page.evaluate((k) => atob(localStorage.getItem(k)), key), fixture);
    report = await importFile(page, fileNamed('fingerfall-history-us.tsv', olderFixture));
    assert.strictEqual(report.error, '');
    assert.strictEqual(report.note, 'fingerfall-history-us.tsv: 12 games added, 2 damaged lines left out.');
    assert.match(report.text, /^Fingerfall progress on the us layout: 32 games, 2026-01-20 to 2026-02-14\n/);
    const stored = await page.evaluate((k) => atob(localStorage.getItem(k)), key);
    assert.strictEqual(report.text, terminalReport(stored, await today(page)));
    report = await importFile(page, fileNamed('fingerfall-history-us.tsv', fixture));
    assert.strictEqual(report.note, 'fingerfall-history-us.tsv: 0 games added, 20 games already kept, 2 damaged lines left out.');
    assert.strictEqual(await page.evaluate((k) => atob(localStorage.getItem(k)), key), stored);
    report = await importFile(page, fileNamed('fingerfall-history-us.tsv', 'date\tnothing\nat all\n'));
    assert.strictEqual(report.error, 'fingerfall-history-us.tsv was not imported: it holds no game of the history. Nothing was changed.');
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});

test('a game played on the page adds its line to a history an older game wrote', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    await storeHistory(browser, server.url, olderFixture);
    const { page, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(page, 25, 29, EXIT);
    await page.waitForSelector('#progress-report');
    assert.match((await shown(page)).text, /^Fingerfall progress on the us layout: 12 games,/);

    // Two games that end at once (keys on no bomb cost shields): each line is
    // in the stored history by the time its chart is up, and in the report;
    // the second game reads back the file the first one wrote.
    for (const games of [13, 14]) {
      // PLAY, the menu's second item, from wherever the bar stands.
      const menu = await b.waitForScreen(page, 25, 29, EXIT);
      const at = [20, 21, 22, 23, 24, 25].find((row) => menu[row - 1][28][1] & 0x80);
      await b.press(page, [...Array(Math.max(0, 21 - at)).fill('ArrowDown'), ...Array(Math.max(0, at - 21)).fill('ArrowUp'),
        'Enter']);
      await b.waitForCells(page, (g) => b.showsAt(g, 12, 25, b.ascii('Level 1.  New keys:  F J')), 'the first level');
      for (let i = 0; i < 300; ++i) {
        const g = await b.cells(page);
        if (g[11].some(([c]) => c >= 65 && c <= 90) && !b.showsAt(g, 12, 25, b.ascii('Level'))) break;
        await b.press(page, ['q']);
        await new Promise((r) => setTimeout(r, 150));
      }
      await b.waitForCells(page, (g) => b.showsAt(g, 18, 21, b.ascii('Your average response time for each key.')),
        'the response chart', 30000);
      await page.waitForFunction((n) => {
        const r = document.getElementById('progress-report');
        return r && r.textContent.startsWith('Fingerfall progress on the us layout: ' + n + ' games');
      }, { timeout: 10000 }, games);
      await b.press(page, ['Space']);
    }
    // The stored history is of this version now: every line the older game
    // wrote begins with the bytes it had; the two new lines follow.
    const stored = await page.evaluate((k) => atob(localStorage.getItem(k)), key);
    const lines = stored.split('\n').filter((l) => l);
    const was = olderFixture.split('\n').filter((l) => l);
    assert.strictEqual(lines.length, was.length + 2, 'the header, the older file\'s 14 lines and the two games\'');
    assert.ok(lines[0].startsWith(was[0] + '\tversion\tms F\t'), lines[0].slice(0, 300));
    was.slice(1).forEach((line, i) => assert.ok(lines[1 + i].startsWith(line), 'line ' + (i + 2)));
    const cells = lines[lines.length - 1].split('\t');
    assert.strictEqual(cells.length, 9 + 64 + 1 + 4 * 64);
    assert.strictEqual(cells[3], 'Beginner');
    assert.deepStrictEqual([cells[4], cells[5], cells[9 + 64]], ['1', '1', '2']);
    const report = (await shown(page)).text;
    assert.match(report, /\n  kept in this browser: 14 games, 2 damaged lines skipped\n/);
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});

// The page's own loader (Load files) takes a history too, beside the game's
// data files: its games join the stored history through the game's merge,
// each once, and one the game would not take is refused with its reason.
test('a history loaded from a file with Load files', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    await storeHistory(browser, server.url, fixture);
    const { page, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(page, 25, 29, EXIT);
    await page.waitForSelector('#progress-report');
    assert.ok(await page.$eval('#load', (i) => i.accept.split(',').includes('.tsv')));
    const load = async (file) => {
      const was = await page.$eval('#status', (e) => e.textContent);
      const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#load-button')]);
      await chooser.accept([file]);
      await page.waitForFunction((w) => document.getElementById('status').textContent !== w, { timeout: 10000 }, was);
      return page.$eval('#status', (e) => ({ text: e.textContent, error: e.className === 'error' }));
    };
    const stored = () => page.evaluate((k) => atob(localStorage.getItem(k)), key);

    // A history the game refuses by its name: said, nothing changed.
    let said = await load(fileNamed('fingerfall-history-v1.tsv', olderFixture));
    assert.ok(said.error && /^fingerfall-history-v1\.tsv was not imported: .* Nothing was changed\.$/.test(said.text), said.text);
    assert.strictEqual(await stored(), fixture);

    // The desktop game's history of the same layout: its 12 other games
    // join the 20 kept, in the report at once, and the game keeps the focus.
    said = await load(fileNamed('fingerfall-history-us.tsv', olderFixture));
    assert.deepStrictEqual(said, { text: 'fingerfall-history-us.tsv: 12 games added, 2 damaged lines left out.', error: false });
    const merged = await stored();
    const report = await shown(page);
    assert.match(report.text, /^Fingerfall progress on the us layout: 32 games, /);
    assert.strictEqual(report.text, terminalReport(merged, await today(page)));
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'screen');
    // The same file again adds nothing.
    said = await load(fileNamed('fingerfall-history-us.tsv', olderFixture));
    assert.match(said.text, /^fingerfall-history-us\.tsv: 0 games added, 12 games already kept/);
    assert.strictEqual(await stored(), merged);
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});
