// The progress below the canvas: a fixed history in the browser's storage is
// drawn as SVG (each key's response over the games, the race speed), the
// link downloads it, and a game played on the page adds its line to the
// stored history and to the chart.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');
const fixture = fs.readFileSync(path.join(__dirname, '..', 'shell', 'fixtures', 'fingerfall-history-us.tsv'), 'utf8');
const key = 'fingerfall:file:fingerfall-history-us.tsv';

const chart = (page) => page.evaluate(() => {
  const rects = Array.from(document.querySelectorAll('#key-chart rect'));
  return {
    summary: document.querySelector('#progress .summary').textContent,
    cells: rects.map((r) => r.dataset.key + r.dataset.game + '=' + r.dataset.value),
    keys: Array.from(document.querySelectorAll('#key-chart text.key'), (t) => t.textContent),
    trends: Array.from(document.querySelectorAll('#key-chart text.trend'), (t) => t.dataset.key + ' ' + t.textContent),
    wpm: Array.from(document.querySelectorAll('#race-chart circle'), (c) => Number(c.dataset.wpm)),
    line: document.querySelector('#race-chart polyline').getAttribute('points').split(' ').length,
    link: document.getElementById('download-history').download,
  };
});

test('the progress of a fixed history, and a game that adds to it', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    // The history as the page stores files: its bytes in Base64.
    const setup = await browser.newPage();
    await setup.goto(server.url + 'no-such-page');  // the same origin, without the game
    await setup.evaluate((k, v) => localStorage.setItem(k, v), key, Buffer.from(fixture, 'utf8').toString('base64'));
    await setup.close();

    const { page, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(page, 25, 29, EXIT);
    await page.waitForSelector('#key-chart');
    let shown = await chart(page);
    assert.strictEqual(shown.summary, '12 games, 1 h 44 min played (2 damaged lines skipped).');
    // The keys played, in the learning order; F, J, D and K in all twelve
    // games, the next four from the fifth on.
    assert.deepStrictEqual(shown.keys, ['F', 'J', 'D', 'K', 'S', 'L', 'A', ';']);
    assert.strictEqual(shown.cells.length, 4 * 12 + 4 * 8);
    assert.ok(shown.cells.includes('F0=5') && shown.cells.includes('F11=10'), shown.cells.join(' '));
    assert.ok(shown.cells.includes('K11=4') && shown.cells.includes('S4=4'), shown.cells.join(' '));
    assert.ok(!shown.cells.some((c) => c.startsWith('S3=')), 'S was not played in the fourth game');
    // The same trends as fingerfall --progress gives for this history.
    assert.deepStrictEqual(shown.trends, ['F 10  ↑ faster', 'J 9  ↑ faster', 'D 7  → steady', 'K 4  ↓ slower',
      'S 5  → steady', 'L 3  → steady', 'A 1  → steady', '; 3  → steady']);
    assert.deepStrictEqual(shown.wpm, [26, 28, 30, 32, 35, 37, 39, 41]);
    assert.strictEqual(shown.line, 8);
    assert.strictEqual(shown.link, 'fingerfall-history-us.tsv');
    const downloaded = await page.evaluate(() =>
      fetch(document.getElementById('download-history').href).then((r) => r.text()));
    assert.strictEqual(downloaded, fixture);

    // Two games that end at once (keys on no bomb cost shields): each line is
    // in the stored history by the time its chart is up, and on the page;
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
      await page.waitForFunction((n) => document.querySelector('#progress .summary').textContent.startsWith(n + ' games'),
        { timeout: 10000 }, games);
      await b.press(page, ['Space']);
    }
    const stored = await page.evaluate((k) => atob(localStorage.getItem(k)), key);
    const lines = stored.split('\n').filter((l) => l);
    assert.strictEqual(lines.length, 1 + 14 + 2, 'the header, the fixture\'s 14 lines and the two games\'');
    assert.strictEqual(stored.slice(0, fixture.length), fixture, 'the stored lines were kept as they were');
    const cells = lines[lines.length - 1].split('\t');
    assert.strictEqual(cells.length, 9 + 64);
    assert.strictEqual(cells[3], 'Beginner');
    assert.deepStrictEqual([cells[4], cells[5]], ['1', '1']);
    shown = await chart(page);
    assert.strictEqual(shown.keys.length, 8);
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});
