// A tab hidden or closed during the name entry, or a run ended then, keeps
// the letters typed so far, as a terminal closed during it does: also the letters typed as soon
// as the game says that the score made the hall of fame, which wait for the
// entry while its prompt is still being revealed.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');
const storedNames = async (page) => b.scoreNames((await b.storedFile(page, 'FF-H0.TYP')) || []);

// Leaves the chart and types `letters` at once, before the entry has opened;
// the cells show that it has not taken them yet (the game stands still
// while the tab is hidden, so what `whenAway` sees is how it was left).
async function typeAhead(page, letters) {
  await b.press(page, ['Space', ...letters]);
}
function notTakenYet(grid, letters) {
  assert.ok(!b.showsAt(grid, 10, 10, b.ascii(letters)),
    `the entry had already taken ${letters}: nothing was typed ahead of it\n${b.screenText(grid)}`);
}

test('the letters typed into the name entry are kept when the tab is hidden or closed, or the run ends', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(page, 25, 29, EXIT);

    // Hidden: the hall of fame stored then has PA, and the entry, shown
    // again, goes on from there.
    await b.gameToChart(page);
    await typeAhead(page, ['P', 'A']);
    await b.whileHidden(browser, page, async () => {
      notTakenYet(await b.cells(page), 'PA');
      assert.deepStrictEqual(await storedNames(page), ['PA'], 'the hall of fame stored as the tab was hidden');
    });
    await page.focus('#screen');
    await b.waitForCells(page, (g) => b.showsAt(g, 10, 10, b.ascii('PA')), 'the letters typed ahead in the entry');
    await b.press(page, ['G', 'E', 'Enter']);
    await b.waitForCells(page, (g) => b.showsAt(g, 10, 10, b.ascii('PAGE')) && b.showsAt(g, 25, 29, EXIT), 'PAGE, and the menu');
    assert.deepStrictEqual(errors, []);

    await page.close();

    // Closed: the next tab shows ZO above PAGE (their scores are equal,
    // and the newer goes above).
    const { page: closing } = await b.openGame(browser, server.url);
    await b.waitForScreen(closing, 25, 29, EXIT);
    await b.gameToChart(closing);
    await typeAhead(closing, ['Z', 'O']);
    notTakenYet(await b.cells(closing), 'ZO');
    await closing.close();
    const { page: next } = await b.openGame(browser, server.url);
    const grid = await b.waitForScreen(next, 25, 29, EXIT);
    assert.ok(b.showsAt(grid, 10, 10, b.ascii('ZO')) && b.showsAt(grid, 11, 10, b.ascii('PAGE')), b.screenText(grid));
    assert.deepStrictEqual(await storedNames(next), ['ZO', 'PAGE']);

    // The run ended by a choice of layout (it ends as a signal ends it, and
    // saves): the U.S. hall of fame keeps XY.
    await b.gameToChart(next);
    await typeAhead(next, ['X', 'Y']);
    notTakenYet(await b.cells(next), 'XY');
    await next.select('#layout', 'dvorak');
    await next.waitForFunction(() => window.fingerfall.cells()[0] && document.getElementById('layout').value === 'dvorak');
    await b.waitForScreen(next, 25, 29, EXIT);
    assert.deepStrictEqual(await storedNames(next), ['XY', 'ZO', 'PAGE']);
  } finally {
    await close();
    server.stop();
  }
});
