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
async function openGame(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready(), { timeout: 20000 });
  await page.focus('#screen');
  return { page, errors };
}

const cells = (page) => page.evaluate(() => window.fingerfall.cells());

// Whether the cells show the code page 437 codes at (row, col), 1-based.
function showsAt(grid, row, col, codes) {
  for (let i = 0; i < codes.length; ++i) if (grid[row - 1][col - 1 + i][0] !== codes[i]) return false;
  return true;
}
const ascii = (text) => Array.from(text, (c) => c.charCodeAt(0));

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

module.exports = { pageDir, referenceTool, serve, launch, openGame, cells, showsAt, ascii, waitForScreen, screenText, press };
