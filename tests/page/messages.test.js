// What the page says when it cannot start the game: what is wrong, in the
// page's words (never a black canvas with no word, never the terminal's
// wording), and nothing of a game that is not shown.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const b = require('./browser.js');

// The page's files, less `missing`, in a folder of their own.
function pageWithout(missing) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fingerfall-page-'));
  for (const name of fs.readdirSync(b.pageDir)) {
    const from = path.join(b.pageDir, name);
    if (name !== missing && fs.statSync(from).isFile()) fs.copyFileSync(from, path.join(dir, name));
  }
  return dir;
}

const statusOf = (page) => page.evaluate(() => document.getElementById('status').textContent);

test('a page that cannot start says why in its own words', async (t) => {
  const { browser, close } = await b.launch();
  try {
    const cases = [
      { what: 'no fingerfall.js', missing: 'fingerfall.js', says: [/fingerfall\.js/, /could not be loaded/, /Reload/] },
      { what: 'no FF-P0.TYP', missing: 'FF-P0.TYP', says: [/FF-P0\.TYP/, /could not fetch/, /404/, /Reload/],
        never: [/current directory/, /\(\/\)/, /Press a key/] },
    ];
    for (const c of cases) {
      await t.test(c.what, async () => {
        const dir = pageWithout(c.missing);
        const server = await b.serve(dir);
        try {
          const page = await browser.newPage();
          await page.goto(server.url, { waitUntil: 'load' });
          await page.waitForFunction(() => document.getElementById('status').className === 'error', { timeout: 20000 });
          const said = await statusOf(page);
          for (const part of c.says) assert.match(said, part);
          for (const part of c.never || []) assert.doesNotMatch(said, part);
          await page.close();
        } finally {
          server.stop();
          fs.rmSync(dir, { recursive: true, force: true });
        }
      });
    }

    await t.test('an argument refused', async () => {
      const server = await b.serve(b.pageDir);
      try {
        const page = await browser.newPage();
        await page.goto(server.url + '?arg=--bogus', { waitUntil: 'load' });
        await page.waitForFunction(() => !document.getElementById('refused').hidden, { timeout: 20000 });
        assert.match(await page.evaluate(() => document.getElementById('refused-text').textContent), /usage/);
        assert.ok(await page.evaluate(() => document.getElementById('screen').hidden), 'no game shown');
        // The way back has the focus; a click elsewhere on the page moves it
        // again. Neither says anything of a game's focus.
        await page.mouse.click(5, 400);
        assert.doesNotMatch(await statusOf(page), /focus|pauses/);
        await page.close();
      } finally {
        server.stop();
      }
    });
  } finally {
    await close();
  }
});
