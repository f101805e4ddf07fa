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

const IDLE_S = Number(process.argv[2] || 60);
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
// The waits that run to a change of the clock's second depend on where in its
// second the program started, and the frame waits on where the 60 Hz grid of
// its monotonic clock falls: the headless machine starts at the same point of
// both as the page's first picture.
function headlessMenuMs(startMicros, clockMicros) {
  const script = path.join(require('node:os').tmpdir(), 'ff-bench-menu.script');
  fs.writeFileSync(script, 'menu|25|29|         EXIT         |\n');
  const out = JSON.parse(execFileSync(b.referenceTool, ['screens', script, String(startMicros), String(clockMicros)],
    { encoding: 'utf8', maxBuffer: 8 << 20 }));
  return { ms: out[0].at_us / 1000, cells: Buffer.from(out[0].cells, 'hex') };
}

// Every draw: its time, where the bomb is (-1: none) and, until the menu is
// up, the cells it showed. The hook goes in as the page defines its
// interface, so that nothing polls the page while it loads.
async function recordDraws(page) {
  await page.evaluateOnNewDocument(() => {
    window.__draws = [];
    window.__keepCells = true;
    const onDraw = () => {
      const t = performance.now();
      const cells = window.fingerfall.cellBytes();
      let bomb = -1;
      for (let i = 3 * 80; i < 19 * 80; ++i) if (cells[2 * i] === 254) { bomb = i; break; }
      const draw = { t, bomb };
      if (window.__keepCells) {
        draw.cells = Array.from(cells);
        draw.date = Date.now();
      }
      window.__draws.push(draw);
    };
    let api;
    Object.defineProperty(window, 'fingerfall', {
      configurable: true,
      get: () => api,
      set: (value) => {
        api = value;
        api.onDraw = onDraw;
      },
    });
  });
}

// CPU seconds so far of the renderer (the tab) and of the rest of the
// browser, from /proc (user and system time of every thread).
const TICK_S = 1 / Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());
function procSeconds(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(f[11]) + Number(f[12])) * TICK_S;
  } catch (e) {
    return 0;  // ended meanwhile
  }
}
// The game's own renderer process: the one whose CPU time on /proc is what
// the page itself reports (DevTools' ProcessTime). The browser runs other
// renderers beside it (its own user interface, a spare one for the next
// tab), which are not the page's.
async function pageRenderer(browser, page) {
  const session = await page.target().createCDPSession();
  try {
    await session.send('Performance.enable');
    for (let attempt = 0; attempt < 10; ++attempt) {
      const { metrics } = await session.send('Performance.getMetrics');
      const own = metrics.find((m) => m.name === 'ProcessTime').value;
      const renderers = (await processes(browser)).filter((p) => p.type === 'renderer')
        .map((p) => ({ pid: p.id, off: Math.abs(procSeconds(p.id) - own) })).sort((a, c) => a.off - c.off);
      // Unambiguous: the nearest within a few ticks, the next far from it.
      if (renderers.length && renderers[0].off < 0.05 && (renderers.length === 1 || renderers[1].off > 0.1))
        return renderers[0].pid;
      await new Promise((r) => setTimeout(r, 200));
    }
    throw new Error("could not tell the page's renderer process from the others");
  } finally {
    await session.detach();
  }
}
async function processes(browser) {
  const session = await browser.target().createCDPSession();
  const info = await session.send('SystemInfo.getProcessInfo');
  await session.detach();
  return info.processInfo;
}
async function processCpu(browser, tabPid) {
  const all = await processes(browser);
  const sum = (keep) => all.filter(keep).reduce((s, p) => s + procSeconds(p.id), 0);
  return { tab: procSeconds(tabPid), rest: sum((p) => p.id !== tabPid) };
}

// Per cent of a core over `seconds`: the tab, the browser's other processes,
// and the tab in each 20 s of it (a one-off cost, such as the collection of
// garbage the browser makes some seconds after a key, stands out there).
const SLICE_S = 20;
async function idleCpu(browser, tabPid, seconds) {
  const before = await processCpu(browser, tabPid);
  const t0 = Date.now();
  const slices = [];
  let last = { tab: before.tab, at: t0 };
  while (Date.now() - t0 < seconds * 1000 - 50) {
    const left = seconds * 1000 - (Date.now() - t0);
    await new Promise((r) => setTimeout(r, Math.min(SLICE_S * 1000, left)));
    const tab = procSeconds(tabPid), at = Date.now();
    slices.push((100 * (tab - last.tab)) / ((at - last.at) / 1000));
    last = { tab, at };
  }
  const after = await processCpu(browser, tabPid);
  const wall = (Date.now() - t0) / 1000;
  return { tab: (100 * (after.tab - before.tab)) / wall, rest: (100 * (after.rest - before.rest)) / wall, slices };
}

// A game at the skill: the period of each bomb step (one picture of the
// bomb to the next, one row lower) against its delay.
async function bombSteps(page, skill) {
  await page.evaluate(() => { window.__draws = []; });
  await b.press(page, ['ArrowDown', 'Enter']);
  // The draws are read once a second, a few hundred bytes each time, so
  // that the measuring stays off the game's thread.
  const periods = [];
  let last = null;
  let seen = 0;
  // Bombs that land cost shields: the game may end first, and the steps
  // stop coming (a quiet 10 s ends the count).
  let lastStepAt = Date.now();
  while (periods.length < STEPS && Date.now() - lastStepAt < 10000) {
    await new Promise((r) => setTimeout(r, 1000));
    const had = periods.length;
    const draws = await page.evaluate((from) => window.__draws.slice(from).map((d) => [d.t, d.bomb]), seen);
    seen += draws.length;
    for (const [t, at] of draws) {
      if (at < 0) { last = null; continue; }
      if (last && at === last.at + 80) {
        periods.push((t - last.t) * 1000);
        if (process.env.FF_BENCH_TRACE && (t - last.t) * 1000 > SKILL_DELAY[skill] * UNIT_US * 1.02)
          console.error(`${skill}: step to row ${Math.floor(at / 80) + 1} took ${(t - last.t).toFixed(2)} ms`);
      }
      if (!last || at !== last.at) last = { at, t };
    }
    if (periods.length > had) lastStepAt = Date.now();
  }
  periods.length = Math.min(periods.length, STEPS);
  const want = SKILL_DELAY[skill] * UNIT_US;
  const errors = periods.map((p) => (100 * (p - want)) / want);
  const mean = errors.reduce((s, e) => s + e, 0) / errors.length;
  const sorted = [...errors].sort((a, c) => a - c);
  return { skill, want_ms: want / 1000, steps: periods.length, mean_pct: mean, p50_pct: sorted[sorted.length >> 1],
    max_pct: sorted[sorted.length - 1] };
}

(async () => {
  const size = pageSize();
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  const results = {};
  try {
    // The game's tab alone: the one the browser opened with is closed, so
    // that the renderer processes measured are the game's.
    const page = await browser.newPage();
    for (const other of await browser.pages()) if (other !== page) await other.close();
    page.on('error', (e) => console.error('page crashed:', e));
    await recordDraws(page);
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready());
    await page.focus('#screen');
    await b.waitForScreen(page, 25, 29, EXIT);
    const draws = await page.evaluate(() => {
      window.__keepCells = false;
      return window.__draws;
    });
    const start = draws[0];
    const reference = headlessMenuMs(Math.round((start.date % 1000) * 1000), Math.round(start.t * 1000));
    const same = (d) => d.cells.every((v, i) => clockCell(i >> 1) || v === reference.cells[i]);
    const full = draws.find(same);
    results.menu = { page_ms: full.t, start_ms: start.t, headless_ms: reference.ms, over_ms: full.t - start.t - reference.ms };

    const tabPid = await pageRenderer(browser, page);
    results.idle_before_key_pct = await idleCpu(browser, tabPid, IDLE_S);
    // After a key the sound runs; once quiet for 1.5 s the audio context is
    // suspended again. The key is one the menu refuses (a beep).
    await b.press(page, ['x']);
    await new Promise((r) => setTimeout(r, 3000));
    results.audio = await page.evaluate(() => window.fingerfall.audio());
    results.idle_after_key_pct = await idleCpu(browser, tabPid, IDLE_S);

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
  console.log(`load to first full menu: ${m.page_ms.toFixed(0)} ms: the page loaded and the game's first picture ` +
    `${m.start_ms.toFixed(0)} ms, the game's own waits ${m.headless_ms.toFixed(0)} ms, beyond them ` +
    `${(m.page_ms - m.headless_ms).toFixed(0)} ms (target < 300 ms), of which the waits ran over ${m.over_ms.toFixed(0)} ms`);
  const i0 = results.idle_before_key_pct, i1 = results.idle_after_key_pct;
  const slices = (i) => (i.slices.length > 1 ? ` (${i.slices.map((v) => v.toFixed(2)).join(', ')} in each ${SLICE_S} s)` : '');
  console.log(`CPU idle at the menu over ${IDLE_S} s, % of a core: the tab ${i0.tab.toFixed(2)} before any key${slices(i0)}, ` +
    `${i1.tab.toFixed(2)} after one${slices(i1)} (sound started, then quiet: audio ${results.audio && results.audio.state}) ` +
    `(target < 0.5 %); the browser's other processes ${i0.rest.toFixed(2)} and ${i1.rest.toFixed(2)}`);
  for (const s of results.steps) {
    console.log(`bomb steps, ${s.skill} (${s.want_ms.toFixed(2)} ms): ${s.steps} steps, error mean ${s.mean_pct.toFixed(2)} %, ` +
      `median ${s.p50_pct.toFixed(2)} %, max ${s.max_pct.toFixed(2)} % (target: mean within 2 %)`);
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
