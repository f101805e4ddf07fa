// The page updated on its server while a page is open: online, every file is
// the server's current one; a page never runs an old file beside a new one
// (half an update is refused and said, never played); the page that is open
// goes on with its own files and says that the next load takes the new
// version; offline, the copy kept is one build's, whole.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');
const sourceDir = process.env.FF_SOURCE_DIR || path.join(__dirname, '..', '..');

// A copy of the page's files (not its build tree), dated a day ago as a page
// that has been on its server a while: the browser's cache would then take
// its copies as fresh for hours.
function copyOfPage(from) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fingerfall-update-'));
  fs.cpSync(from, dir, { recursive: true, filter: (f) => path.basename(f) !== 'obj' });
  const dayAgo = Date.now() / 1000 - 86400;
  for (const name of fs.readdirSync(dir)) fs.utimesSync(path.join(dir, name), dayAgo, dayAgo);
  return dir;
}
const buildOf = (dir) => /export const build = "([0-9a-f]+)"/.exec(fs.readFileSync(path.join(dir, 'pins.js'), 'utf8'))[1];

// The next build: the page's script and the game's code changed, pinned
// again as the build pins them.
function nextBuild(dir) {
  const next = copyOfPage(dir);
  for (const name of ['status.js', 'fingerfall.js']) fs.appendFileSync(path.join(next, name), '\n// the next build\n');
  const kept = Object.keys(JSON.parse(/const pins = (\{[^}]*\});/.exec(fs.readFileSync(path.join(dir, 'sw.js'), 'utf8'))[1]));
  const template = path.join(sourceDir, 'src', 'platform', 'web', 'page');
  execFileSync('python3', [path.join(sourceDir, 'tools', 'pin_page.py'), next, path.join(template, 'index.html'),
    path.join(template, 'sw.js.in'), ...kept]);
  return next;
}
// Files of the next build put on the server, dated later than any copy the
// browser has (the server answers "not modified" to the second).
let later = Date.now() / 1000 + 100;
function serveFrom(next, dir, names) {
  later += 10;
  for (const name of names) {
    fs.copyFileSync(path.join(next, name), path.join(dir, name));
    fs.utimesSync(path.join(dir, name), later, later);
  }
}
const changed = (next, dir) => fs.readdirSync(next).filter((n) => n !== 'obj' &&
  !fs.readFileSync(path.join(next, n)).equals(fs.readFileSync(path.join(dir, n))));

const statusOf = (page) => page.evaluate(() => document.getElementById('status').textContent);
const keptBuilds = (page) => page.evaluate(async () =>
  (await caches.keys()).filter((n) => n.startsWith('fingerfall-page-')).map((n) => n.slice('fingerfall-page-'.length)));
// The worker asked for the server's sw.js, and done with what that brought.
const workerChecked = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  await registration.update().catch(() => {});
  for (;;) {
    if (!registration.installing && !registration.waiting) return;
    await new Promise((r) => setTimeout(r, 25));
  }
});

test('an update on the server while a page is open: never mixed, taken at the next load', async () => {
  const dir = copyOfPage(b.pageDir);
  const next = nextBuild(dir);
  const old = buildOf(dir);
  const updated = buildOf(next);
  assert.notStrictEqual(updated, old);
  const server = await b.serve(dir);
  const { browser, close } = await b.launch();
  let stopped = false;
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(page, 25, 29, EXIT);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
    assert.strictEqual(await page.evaluate(() => window.fingerfall.build), old);
    assert.deepStrictEqual(await keptBuilds(page), [old]);

    // Half the update on the server: the new index.html, its pins and the
    // new page script, the old game code. A page opened now refuses the
    // old code and says why; the worker keeps no copy of the mix.
    const names = changed(next, dir);
    assert.ok(names.includes('fingerfall.js') && names.includes('index.html'), names.join(' '));
    serveFrom(next, dir, names.filter((n) => n !== 'fingerfall.js'));
    const half = await browser.newPage();
    await half.goto(server.url, { waitUntil: 'load' });
    await half.waitForFunction(() => window.fingerfall &&
      (window.fingerfall.ready() || document.getElementById('status').textContent !== ''), { timeout: 20000 });
    assert.strictEqual(await half.evaluate(() => window.fingerfall.build), updated, 'online, an old copy answered');
    assert.match(await statusOf(half), /two versions/);
    assert.strictEqual(await half.evaluate(() => window.fingerfall.ready()), false, 'the old game code ran in the new page');
    await workerChecked(page);
    assert.deepStrictEqual(await keptBuilds(page), [old], 'a half-updated server\'s files were kept');
    await half.close();

    // The whole update: the open page goes on with its own files, and is
    // told when it is shown again that the next load is the new version.
    serveFrom(next, dir, ['fingerfall.js']);
    await b.whileHidden(browser, page, async () => {});
    await page.waitForFunction(() => /new version/.test(document.getElementById('status').textContent), { timeout: 20000 });
    assert.strictEqual(await page.evaluate(() => window.fingerfall.build), old);
    assert.deepStrictEqual(await keptBuilds(page), [updated]);
    // Still playing its own build: a game starts, and Esc pauses it.
    await page.focus('#screen');
    await b.startGame(page);
    await b.press(page, ['Escape']);
    await b.waitForCells(page, b.pauseShown, 'the pause screen');
    page.on('dialog', (dialog) => dialog.accept());

    // Reloaded: the new build, whole; and so again without the network.
    for (const online of [true, false]) {
      if (!online) {
        server.stop();
        stopped = true;
      }
      await page.reload({ waitUntil: 'load' });
      await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready(), { timeout: 20000 });
      await page.focus('#screen');
      await b.waitForScreen(page, 25, 29, EXIT);
      assert.strictEqual(await page.evaluate(() => window.fingerfall.build), updated, online ? 'online' : 'offline');
      assert.doesNotMatch(await statusOf(page), /two versions|new version/);
    }
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    if (!stopped) server.stop();
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(next, { recursive: true, force: true });
  }
});
