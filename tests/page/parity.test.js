// The same game as the other builds: after the same keys, the screens that
// do not depend on time hold on the page the cells the headless machine shows
// (parity.script, run natively by page_reference).
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const b = require('./browser.js');

test('the page shows the headless machine\'s screens', async () => {
  const steps = JSON.parse(execFileSync(b.referenceTool, ['screens', path.join(__dirname, 'parity.script')], {
    encoding: 'utf8',
    maxBuffer: 8 << 20,
  }));
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    for (const step of steps) {
      const grid = await b.waitForScreen(page, step.row, step.col, step.codes);
      if (step.name) {
        const want = Buffer.from(step.cells, 'hex');
        const differ = [];
        for (let r = 1; r <= 25; ++r) {
          for (let c = 1; c <= 80; ++c) {
            if (b.panelClock(r, c)) continue;
            const i = ((r - 1) * 80 + (c - 1)) * 2;
            const [ch, attr] = grid[r - 1][c - 1];
            if (ch !== want[i] || attr !== want[i + 1]) differ.push(`(${r},${c})`);
          }
        }
        const wantGrid = [];
        for (let r = 0; r < 25; ++r) {
          wantGrid.push([]);
          for (let c = 0; c < 80; ++c) wantGrid[r].push([want[(r * 80 + c) * 2], want[(r * 80 + c) * 2 + 1]]);
        }
        assert.deepStrictEqual(differ, [], `${step.name}: the page\n${b.screenText(grid)}\nthe headless machine\n${b.screenText(wantGrid)}`);
      }
      await b.press(page, step.keys);
    }
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});
