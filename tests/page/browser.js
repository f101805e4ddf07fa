// The page served the way a player serves it (python3 -m http.server on
// 127.0.0.1) and opened in the distribution's chromium through the DevTools
// protocol.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const pageDir = process.env.FF_WEB_PAGE || path.join(__dirname, '..', '..', 'build-web');
const referenceTool = process.env.FF_PAGE_REFERENCE || path.join(__dirname, '..', '..', 'build', 'page_reference');

function chromiumPath() {
  return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
}

// Serves `dir` on a free port; resolves to { url, stop }.
function serve(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '0'], {
      cwd: dir,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = /port (\d+)/.exec(out);
      if (m) resolve({ url: `http://127.0.0.1:${m[1]}/`, stop: () => server.kill() });
    });
    server.stderr.resume();
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`http.server ended (${code}): ${out}`)));
  });
}

async function launch() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'fingerfall-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${userDataDir}`,
    // Screenshots in the page's own colours, whatever the machine's profile.
    '--force-color-profile=srgb',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    args,
    ignoreDefaultArgs: true,
    defaultViewport: { width: 1000, height: 900, deviceScaleFactor: 1 },
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return { browser, close };
}

// Opens the page and waits until the game's code runs.
// `messages` gathers everything the page leaves in the console (watchConsole).
async function openGame(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  const messages = await watchConsole(page);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready(), { timeout: 20000 });
  await page.focus('#screen');
  return { page, errors, messages };
}

const cells = (page) => page.evaluate(() => window.fingerfall.cells());

// Whether the cells show the code page 437 codes at (row, col), 1-based.
function showsAt(grid, row, col, codes) {
  for (let i = 0; i < codes.length; ++i) if (grid[row - 1][col - 1 + i][0] !== codes[i]) return false;
  return true;
}
const ascii = (text) => Array.from(text, (c) => c.charCodeAt(0));

// The status panel's clock and date (rows 1 and 2 from column 21, with a
// margin): the page shows the real time, so two screens taken a moment apart
// may differ there and nowhere else.
const panelClock = (row, col) => (row === 1 || row === 2) && col >= 19 && col <= 30;
// The cells with the clock's blanked, for comparing whole screens.
const withoutClock = (grid) => grid.map((line, r) => line.map((cell, c) => (panelClock(r + 1, c + 1) ? [0, 0] : cell)));

// Waits until the game waits for a key with the codes at (row, col) and the
// screen has stood still for `settleMs`; returns the cells.
async function waitForScreen(page, row, col, codes, { timeout = 30000, settleMs = 150 } = {}) {
  const deadline = Date.now() + timeout;
  let last = null;
  let since = 0;
  for (;;) {
    const state = await page.evaluate(() => ({ cells: window.fingerfall.cells(), waiting: window.fingerfall.awaitingKey() }));
    const ok = state.waiting && showsAt(state.cells, row, col, codes);
    const key = JSON.stringify(state.cells);
    if (ok && key === last) {
      if (Date.now() - since >= settleMs) return state.cells;
    } else {
      last = ok ? key : null;
      since = Date.now();
    }
    if (Date.now() > deadline) throw new Error(`screen never showed row ${row} col ${col}:\n${screenText(state.cells)}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

// The code page 437 glyphs of the game's screens, for readable failures.
const cp437High =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
  'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ';
function screenText(grid) {
  return grid
    .map((row, r) => String(r + 1).padStart(2) + '|' +
      row.map(([c]) => (c >= 128 ? cp437High[c - 128] : c >= 32 && c < 127 ? String.fromCharCode(c) : ' ')).join('') + '|')
    .join('\n');
}

// Keys by their KeyboardEvent.key names, one press each.
async function press(page, keys) {
  for (const k of keys) {
    await page.keyboard.press(k === 'Space' ? ' ' : k);
  }
}

module.exports = { pageDir, referenceTool, serve, launch, openGame, cells, showsAt, ascii, waitForScreen, screenText, press,
  panelClock, withoutClock };

// A PNG screenshot as { width, height, rgba } (8-bit RGB or RGBA, not
// interlaced: what chromium writes).
function decodePng(buffer) {
  const zlib = require('node:zlib');
  let width = 0, height = 0, type = 0;
  const idat = [];
  for (let at = 8; at < buffer.length;) {
    const length = buffer.readUInt32BE(at);
    const kind = buffer.toString('latin1', at + 4, at + 8);
    const data = buffer.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unexpected PNG format');
      type = data[9];
    } else if (kind === 'IDAT') idat.push(data);
    at += 12 + length;
  }
  const channels = type === 6 ? 4 : type === 2 ? 3 : 0;
  if (!channels) throw new Error(`PNG colour type ${type}`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; ++x) {
      for (let k = 0; k < 3; ++k) out[(y * width + x) * 4 + k] = line[x * channels + k];
      out[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, rgba: out };
}

// The cells as the hex text page_reference reads.
function cellsHex(grid) {
  return grid.flat().map(([c, a]) => c.toString(16).padStart(2, '0') + a.toString(16).padStart(2, '0')).join('');
}

// The raster's own picture of the cells, drawn by the native build with the
// glyphs of the code page (437 unless given).
function referencePixels(grid, codePage) {
  const args = codePage ? ['raster', String(codePage)] : ['raster'];
  return execFileSync(referenceTool, args, { input: cellsHex(grid), maxBuffer: 8 << 20 });
}

// A screenshot of the canvas shown at its own size, one screen pixel per
// canvas pixel.
async function canvasScreenshot(page) {
  await page.evaluate(() => {
    const c = document.getElementById('screen');
    c.style.width = '720px';
    c.style.aspectRatio = 'auto';
    c.style.height = '400px';
  });
  const box = await (await page.$('#screen')).boundingBox();
  const png = await page.screenshot({ clip: { x: box.x, y: box.y, width: 720, height: 400 }, type: 'png' });
  await page.evaluate(() => document.getElementById('screen').removeAttribute('style'));
  return decodePng(Buffer.from(png));
}

module.exports.decodePng = decodePng;
module.exports.referencePixels = referencePixels;
module.exports.canvasScreenshot = canvasScreenshot;
module.exports.cellsHex = cellsHex;

// Polls the cells until `test(grid)` holds.
async function waitForCells(page, test, what, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const grid = await cells(page);
    if (test(grid)) return grid;
    if (Date.now() > deadline) throw new Error(`${what} never came:\n${screenText(grid)}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// A save waits for the file's lock (another tab may be saving it): the
// storage is read once no save of the page holds or waits for one. Asked
// on a timer, not on animation frames, which a hidden tab never draws.
const storesDone = (page) => page.waitForFunction(async () => {
  const { held, pending } = await navigator.locks.query();
  return held.concat(pending).every((l) => !l.name.startsWith('fingerfall:save:'));
}, { polling: 50 });
const storedFile = async (page, name) => {
  await storesDone(page);
  return page.evaluate((n) => window.fingerfall.storedFile(n), name);
};

module.exports.waitForCells = waitForCells;

// The page hidden behind another tab for as long as `meanwhile` takes, then
// in front again; the other tab is closed.
async function whileHidden(browser, page, meanwhile) {
  const other = await browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.hidden, { polling: 50 });
  await meanwhile();
  await page.bringToFront();
  await page.waitForFunction(() => !document.hidden);
  await other.close();
}
module.exports.whileHidden = whileHidden;
module.exports.storedFile = storedFile;
module.exports.storesDone = storesDone;

// ---- Data files, games played, and what the console says ----

// An MBF single of a positive whole number, as the hall of fame keeps points.
function mbf(n) {
  if (n === 0) return [0, 0, 0, 0];
  const e = Math.floor(Math.log2(n));
  const f = Math.round((n / 2 ** e - 1) * 2 ** 23);
  return [f & 255, (f >> 8) & 255, (f >> 16) & 127, e + 129];
}
const name16 = (s) => ascii(s.padEnd(16, ' '));

// A hall of fame as the game writes it: up to seven [name, points] score
// entries, best first, and as many speed entries of 42 under the same names.
function hallFile(entries) {
  const bytes = [];
  for (let r = 0; r < 8; ++r) {
    if (r < entries.length) bytes.push(...name16(entries[r][0]), ...mbf(entries[r][1]), ...ascii('      I'));
    else bytes.push(...new Array(20).fill(0), ...ascii('      '), 0);
  }
  for (let r = 0; r < 8; ++r) {
    if (r < entries.length) bytes.push(...name16(entries[r][0]), 42, 0, ...ascii('        '), 0);
    else bytes.push(...new Array(18).fill(0), ...ascii('        '), 0);
  }
  return Buffer.from(bytes);
}

// The names of the score list in a hall-of-fame file's bytes, best first.
function scoreNames(bytes) {
  const names = [];
  for (let r = 0; r < 8; ++r) {
    const name = String.fromCharCode(...bytes.slice(r * 27, r * 27 + 16)).replace(/[\0 ]+$/, '');
    if (name) names.push(name);
  }
  return names;
}

const BOMB = 254;
function bombRow(grid) {
  for (let r = 4; r <= 19; ++r) if (grid[r - 1].some(([c]) => c === BOMB)) return r;
  return 0;
}

// The falling bomb's cell (rows 4 to 22), or null; the score the panel shows.
function fallingBomb(grid) {
  for (let r = 4; r <= 22; ++r) {
    const c = grid[r - 1].findIndex(([ch]) => ch === BOMB);
    if (c >= 0) return { row: r, column: c + 1 };
  }
  return null;
}
const score = (grid) => grid[0].slice(68, 78).map(([c]) => String.fromCharCode(c)).join('').trim();

// From the menu: PLAY, until the first bombs fall.
async function startGame(page) {
  await press(page, ['ArrowDown', 'Enter']);
  await waitForCells(page, (g) => showsAt(g, 12, 25, ascii('Level 1.  New keys:  F J')), 'the first level');
  return waitForCells(page, (g) => bombRow(g) > 0, 'a bomb');
}

// From the menu: a game with one bomb hit, then keys in no play until it is
// over; ends at the response chart, which waits for Space.
async function gameToChart(page) {
  await startGame(page);
  let hit = false;
  for (let tries = 0; tries < 10 && !hit; ++tries) {
    const first = await waitForCells(page, (g) => bombRow(g) > 0, 'a bomb');
    await waitForCells(page, (g) => bombRow(g) > bombRow(first), 'the bomb falling');
    await press(page, ['f', 'j']);
    try {
      await waitForCells(page, (g) => showsAt(g, 1, 69, ascii(' 20 ')), 'the score', 3000);
      hit = true;
    } catch (e) {}
  }
  if (!hit) throw new Error('no bomb was hit');
  for (let i = 0; i < 300; ++i) {
    const g = await cells(page);
    if (g[11].some(([c]) => c >= 65 && c <= 90)) break;
    await press(page, ['q']);
    await new Promise((r) => setTimeout(r, 150));
  }
  await waitForCells(page, (g) => showsAt(g, 18, 21, ascii('Your average response time for each key.')), 'the response chart', 30000);
}

// From the menu: such a game, and `name` entered into the hall of fame; back
// at the menu.
async function playGame(page, name) {
  await gameToChart(page);
  await press(page, ['Space']);
  await waitForCells(page, (g) => showsAt(g, 22, 15, ascii('Great score!!!')), 'the name entry', 15000);
  await press(page, [...name, 'Enter']);
  return waitForScreen(page, 25, 29, ascii('         EXIT         '));
}

// The game's pause screen.
const pauseShown = (grid) => showsAt(grid, 6, 15, ascii('The game has been halted.'));

// Every message the page leaves in the console (its own calls, the
// browser's warnings and errors, uncaught exceptions and rejections), as
// text; `page` is watched from now on.
async function watchConsole(page) {
  const messages = [];
  page.on('console', (m) => messages.push(`console.${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => messages.push(`uncaught: ${e}`));
  const client = await page.createCDPSession();
  client.on('Log.entryAdded', ({ entry }) => messages.push(`${entry.source} ${entry.level}: ${entry.text}`));
  client.on('Audits.issueAdded', ({ issue }) => messages.push(`issue: ${issue.code} ${JSON.stringify(issue.details)}`));
  await client.send('Log.enable');
  await client.send('Audits.enable');
  return messages;
}

Object.assign(module.exports, { hallFile, scoreNames, bombRow, fallingBomb, score, startGame, gameToChart, playGame, pauseShown, watchConsole, mbf });

// The menu, the title screen cut short by a space on the way if it shows (once
// its credit line is whole: the title throws away keys typed before that).
const EXIT = ascii('         EXIT         ');
async function toMenu(page) {
  for (let tries = 0; tries < 80; ++tries) {
    const state = await page.evaluate(() => ({ cells: window.fingerfall.cells(), waiting: window.fingerfall.awaitingKey() }));
    if (state.waiting && showsAt(state.cells, 25, 29, EXIT)) return waitForScreen(page, 25, 29, EXIT);
    const title = screenText(state.cells).includes('Version 1.2') && state.cells[24][14][0] !== 32 &&
      state.cells[24][64][0] !== 32;
    if (state.waiting && title) await press(page, ['Space']);
    await new Promise((r) => setTimeout(r, 250));
  }
  throw new Error('the menu never came:\n' + screenText(await cells(page)));
}
module.exports.toMenu = toMenu;
