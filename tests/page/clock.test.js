// The panel's clock on the page shows the real time after the tab was
// hidden: the menu, which wakes only when the minute changes, looks at the
// clock again as soon as the tab is back, not once the wait it began
// before (on the game's clock, which stood still meanwhile) runs out.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');
const panelClock = (grid) => b.screenText(grid).split('\n')[0].slice(23, 31);

test('the menu clock catches up after the tab was hidden across a minute', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(page, 25, 29, EXIT);
    while (new Date().getSeconds() < 48 || new Date().getSeconds() > 51) await new Promise((r) => setTimeout(r, 300));
    const before = panelClock(await b.cells(page));
    await b.whileHidden(browser, page, () => new Promise((r) => setTimeout(r, 13000)));
    await b.waitForCells(page, (g) => panelClock(g) !== before, `the clock moved on from '${before}'`, 2000);
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});
