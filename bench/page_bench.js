// The page's figures in headless chromium (make bench-web): its size, the
// time from load to the first full menu, the tab's CPU idle at the menu, and
// the bomb steps' timing in a game at each skill.
//
//   node bench/page_bench.js [IDLE_S] [STEPS]
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const b = require('../tests/page/browser.js');

const IDLE_S = Number(process.argv[2] || 20);
const STEPS = Number(process.argv[3] || 120);
const UNIT_US = 1e6 / 45201;  // a delay unit
const SKILL_DELAY = { Beginner: 3000, Advanced: 800 };
const EXIT = b.ascii('         EXIT         ');
const clockCell = (i) => {
  const r = Math.floor(i / 80) + 1, c = (i % 80) + 1;
  return (r === 1 || r === 2) && c >= 19 && c <= 30;
};

function pageSize() {
  const files = ['index.html', 'page.js', 'fingerfall.js', 'fingerfall.wasm', 'FF-P0.TYP'];
  const sizes = files.map((f) => [f, fs.statSync(path.join(b.pageDir, f)).size]);
  return { sizes, total: sizes.reduce((s, [, n]) => s + n, 0) };
}

// The headless machine's virtual time at the first wait of the full menu:
// what the game's own waits (title screen, frames) add up to.
function headlessMenuMs() {
  const script = path.join(require('node:os').tmpdir(), 'ff-bench-menu.script');
  fs.writeFileSync(script, 'menu|25|29|         EXIT         |\n');
  const out = JSON.parse(execFileSync(b.referenceTool, ['screens', script], { encoding: 'utf8', maxBuffer: 8 << 20 }));
  return { ms: out[0].at_us / 1000, cells: Buffer.from(out[0].cells, 'hex') };
}

// Every draw, with its time and the cells it showed.
async function recordDraws(page) {
  await page.evaluateOnNewDocument(() => {
    window.__draws = [];
    const install = () => {
      if (!window.fingerfall) return setTimeout(install, 0);
      window.fingerfall.onDraw = () => {
        const grid = window.fingerfall.cells();
        window.__draws.push({ t: performance.now(), cells: grid.flat().map(([c, a]) => c * 256 + a) });
      };
    };
    install();
  });
}

async function processCpu(browser) {
  const session = await browser.target().createCDPSession();
  const info = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  return info.processInfo.filter((p) => p.type === 'renderer').reduce((s, p) => s + p.cpuTime, 0);
}

async function idleCpu(browser, page, seconds) {
  const before = await processCpu(browser);
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const after = await processCpu(browser);
  return (100 * (after - before)) / ((Date.now() - t0) / 1000);
}

// A game at the skill: the period of each bomb step (one picture of the
// bomb to the next, one row lower) against its delay.
async function bombSteps(page, skill) {
  await page.evaluate(() => { window.__draws = []; });
  await b.press(page, ['ArrowDown', 'Enter']);
  const bombAt = (cells) => {
    for (let i = 3 * 80; i < 19 * 80; ++i) if (cells[i] >> 8 === 254) return i;
    return -1;
  };
  const periods = [];
  let last = null;
  let seen = 0;
  while (periods.length < STEPS) {
    const draws = await page.evaluate((from) => window.__draws.slice(from), seen);
    seen += draws.length;
    for (const d of draws) {
      const at = bombAt(d.cells);
      if (at < 0) { last = null; continue; }
      if (last && at === last.at + 80) periods.push((d.t - last.t) * 1000);
      if (!last || at !== last.at) last = { at, t: d.t };
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  const want = SKILL_DELAY[skill] * UNIT_US;
  const errors = periods.map((p) => (100 * (p - want)) / want);
  const mean = errors.reduce((s, e) => s + e, 0) / errors.length;
  const sorted = [...errors].sort((a, c) => a - c);
  return { skill, want_ms: want / 1000, steps: periods.length, mean_pct: mean, p50_pct: sorted[sorted.length >> 1],
    max_pct: sorted[sorted.length - 1] };
}

(async () => {
  const size = pageSize();
  const reference = headlessMenuMs();
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  const results = {};
  try {
    const page = await browser.newPage();
    await recordDraws(page);
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready());
    await page.focus('#screen');
    await b.waitForScreen(page, 25, 29, EXIT);
    const draws = await page.evaluate(() => window.__draws);
    const full = draws.find((d) => d.cells.every((v, i) => clockCell(i) ||
      v === reference.cells[2 * i] * 256 + reference.cells[2 * i + 1]));
    results.menu = { page_ms: full.t, headless_ms: reference.ms, over_ms: full.t - reference.ms };

    results.idle_before_key_pct = await idleCpu(browser, page, IDLE_S);
    // After a key the sound runs; once quiet for 1.5 s the audio context is
    // suspended again. The key is one the menu refuses (a beep).
    await b.press(page, ['x']);
    await new Promise((r) => setTimeout(r, 3000));
    results.audio = await page.evaluate(() => window.fingerfall.audio());
    results.idle_after_key_pct = await idleCpu(browser, page, IDLE_S);

    results.steps = [await bombSteps(page, 'Beginner')];
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready());
    await page.focus('#screen');
    await b.waitForScreen(page, 25, 29, EXIT);
    // CHANGE SKILL LEVEL twice: Advanced.
    await b.press(page, ['ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter', 'Enter', 'ArrowUp', 'ArrowUp', 'ArrowUp']);
    await b.waitForCells(page, (g) => b.showsAt(g, 1, 42, b.ascii('Advanced')), 'Advanced');
    await b.waitForScreen(page, 25, 29, EXIT);
    results.steps.push(await bombSteps(page, 'Advanced'));
  } finally {
    await close();
    server.stop();
  }

  console.log('page files (bytes):');
  for (const [f, n] of size.sizes) console.log(`  ${f.padEnd(16)} ${n}`);
  console.log(`  ${'total'.padEnd(16)} ${size.total}  (${(size.total / 1048576).toFixed(2)} MiB; target < 1.5 MB)`);
  const m = results.menu;
  console.log(`load to first full menu: ${m.page_ms.toFixed(0)} ms; the game's own waits ${m.headless_ms.toFixed(0)} ms; ` +
    `over by ${m.over_ms.toFixed(0)} ms (target < 300 ms)`);
  console.log(`tab CPU idle at the menu: ${results.idle_before_key_pct.toFixed(2)} % of a core before any key, ` +
    `${results.idle_after_key_pct.toFixed(2)} % after a key (sound started, then quiet; audio ${results.audio && results.audio.state}) ` +
    '(target < 0.5 %)');
  for (const s of results.steps) {
    console.log(`bomb steps, ${s.skill} (${s.want_ms.toFixed(2)} ms): ${s.steps} steps, error mean ${s.mean_pct.toFixed(2)} %, ` +
      `median ${s.p50_pct.toFixed(2)} %, max ${s.max_pct.toFixed(2)} % (target: mean within 2 %)`);
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
