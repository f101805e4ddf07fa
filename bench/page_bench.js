// The page's figures in headless chromium (make bench-web): its size, the
// time from load to the first full menu, the tab's CPU idle at the menu, the
// CPU of the tab and of the browser's GPU process in a bomb round with shots
// typed and at the pause screen, beside the terminal game's in the same
// states (in tmux at 80x25, as bench/measure.sh runs it), and the bomb steps'
// timing in a game at each skill.
//
//   node bench/page_bench.js [IDLE_S] [STEPS] [STATE_S]
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const b = require('../tests/page/browser.js');

const IDLE_S = Number(process.argv[2] || 60);
const STEPS = Number(process.argv[3] || 120);
const STATE_S = Number(process.argv[4] || 20);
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
    // Only while something reads the draws (the load, the bomb steps): the
    // states whose CPU is measured run without the hook, as a player's page.
    window.__recordDraws = true;
    const onDraw = () => {
      if (!window.__recordDraws) return;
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
    // The rectangles handed to the canvas while a state is measured, with
    // their times: the pictures the empty page shows again (replayPage).
    window.__rects = null;
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, x, y, w, h) {
      if (window.__rects && this.canvas.id === 'screen') window.__rects.push([performance.now(), x, y, w, h]);
      return put.apply(this, arguments);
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
// The renderer of a page that has no game (the empty pages below): the one
// whose CPU time grows by the 0.4 s the page is made to spin.
async function spinningRenderer(browser, page) {
  const before = (await processes(browser)).filter((p) => p.type === 'renderer').map((p) => [p.id, procSeconds(p.id)]);
  await page.evaluate(() => { const end = performance.now() + 400; while (performance.now() < end); });
  const grown = before.map(([pid, t]) => ({ pid, by: procSeconds(pid) - t })).sort((x, y) => y.by - x.by);
  if (grown.length && grown[0].by > 0.3 && (grown.length === 1 || grown[1].by < 0.1)) return grown[0].pid;
  throw new Error("could not tell the empty page's renderer process from the others");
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
  return { tab: procSeconds(tabPid), gpu: sum((p) => p.type === 'GPU'), rest: sum((p) => p.id !== tabPid) };
}
const gpuPids = async (browser) => (await processes(browser)).filter((p) => p.type === 'GPU').map((p) => p.id);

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
  return { tab: (100 * (after.tab - before.tab)) / wall, gpu: (100 * (after.gpu - before.gpu)) / wall,
    rest: (100 * (after.rest - before.rest)) / wall, slices };
}

// A game at the skill: the period of each bomb step (one picture of the
// bomb to the next, one row lower) against its delay.
async function bombSteps(page, skill) {
  await page.evaluate(() => {
    window.__draws = [];
    window.__recordDraws = true;
  });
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
  await page.evaluate(() => {
    window.__recordDraws = false;
    window.__draws = [];
  });
  periods.length = Math.min(periods.length, STEPS);
  const want = SKILL_DELAY[skill] * UNIT_US;
  const errors = periods.map((p) => (100 * (p - want)) / want);
  const mean = errors.reduce((s, e) => s + e, 0) / errors.length;
  const sorted = [...errors].sort((a, c) => a - c);
  return { skill, want_ms: want / 1000, steps: periods.length, mean_pct: mean, p50_pct: sorted[sorted.length >> 1],
    max_pct: sorted[sorted.length - 1] };
}


// ---- The page and the terminal game in the same states ----

// On-CPU nanoseconds of every thread of each process in `pids`, from
// /proc/PID/task/*/schedstat, as bench/measure.sh counts them: sampled
// every 200 ms and added up per thread, since threads come and go (the
// terminal game's audio thread, the browser's workers) and a thread's
// count leaves /proc with it.
function threadClock(pids) {
  const seen = new Map();
  let total = 0;
  const sample = () => {
    for (const pid of pids) {
      let tasks = [];
      try {
        tasks = fs.readdirSync(`/proc/${pid}/task`);
      } catch (e) {
        continue;  // ended
      }
      for (const tid of tasks) {
        let ns;
        try {
          ns = Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
        } catch (e) {
          continue;
        }
        const key = `${pid}/${tid}`;
        if (seen.has(key)) total += ns - seen.get(key);
        seen.set(key, ns);
      }
    }
    return total;
  };
  sample();
  return sample;
}

// Per cent of one core that each group of processes takes over `seconds`,
// with `every200ms` called five times a second meanwhile (the typist).
async function cpuWhile(groups, seconds, every200ms) {
  const clocks = groups.map(threadClock);
  const t0 = Date.now();
  while (Date.now() - t0 < seconds * 1000) {
    const tick = Date.now();
    if (every200ms) await every200ms();
    clocks.forEach((c) => c());
    await new Promise((r) => setTimeout(r, Math.max(0, 200 - (Date.now() - tick))));
  }
  const wall = (Date.now() - t0) / 1000;
  return clocks.map((c) => c() / 1e9 / wall * 100);
}

// The key of the falling bomb, as a player reads it: the character in the
// keyboard rows (21-24) below the bomb (254, rows 4-23), in lower case;
// null with no bomb in sight. `charAt(row, col)` gives a screen's
// character, 1-based.
function bombKey(charAt) {
  for (let row = 4; row <= 23; ++row) {
    for (let col = 1; col <= 80; ++col) {
      if (charAt(row, col) !== '\u25a0') continue;
      for (let r = 21; r <= 24; ++r) {
        const c = charAt(r, col);
        if (c && c.trim()) return c.toLowerCase();
      }
      return null;
    }
  }
  return null;
}

// The typist of bench/measure.sh: five keys a second, each the key of the
// bomb on screen; with none in sight the last key again (the game throws
// it away), so that both games get the same keys.
function typist(readScreen, send) {
  let last = 'f';
  return async () => {
    const key = bombKey(await readScreen());
    if (key) last = key;
    await send(last);
  };
}

const pageTypist = (page) => typist(async () => {
  const cells = await page.evaluate(() => Array.from(window.fingerfall.cellBytes().filter((v, i) => i % 2 === 0)));
  return (row, col) => (cells[(row - 1) * 80 + col - 1] === 254 ? '\u25a0' : String.fromCharCode(cells[(row - 1) * 80 + col - 1]));
}, (key) => page.keyboard.press(key));

// The terminal game in tmux, as bench/measure.sh has it: 80x25, raw
// without echo, the monochrome check's key and the title's space typed
// ahead; the options and the hall of fame are the game's defaults, as the
// page's are in a new browser profile.
const ROOT = path.join(__dirname, '..');
function terminalGame() {
  const build = process.env.FF_BUILD || path.join(ROOT, 'build-perf');
  // Built every time (a no-op when up to date), as bench/measure.sh does.
  execFileSync('cmake', ['-S', ROOT, '-B', build, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release', '-DFF_TESTS=OFF'], { stdio: 'ignore' });
  execFileSync('cmake', ['--build', build, '--target', 'fingerfall'], { stdio: 'ignore' });
  const dir = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'ff-bench-terminal-'));
  fs.copyFileSync(path.join(ROOT, 'data', 'FF-P0.TYP'), path.join(dir, 'FF-P0.TYP'));
  const sock = `ffpagebench-${process.pid}`;
  const tmux = (...args) => execFileSync('tmux', ['-L', sock, '-f', '/dev/null', ...args], { encoding: 'utf8' });
  const game = path.join(build, 'fingerfall');
  tmux('new-session', '-d', '-x', '80', '-y', '25', '-s', 'ff',
    `cd '${dir}' && stty raw -echo && sleep 0.3 && exec '${game}'`);
  tmux('send-keys', '-t', 'ff', '-l', 'x ');
  const screen = () => tmux('capture-pane', '-p', '-t', 'ff').split('\n').map((line) => Array.from(line));
  const send = (key) => {
    // tmux reads a lone ';' as its command separator: that one goes as hex.
    if (key === ';') tmux('send-keys', '-t', 'ff', '-H', '3b');
    else tmux('send-keys', '-t', 'ff', '-l', key);
  };
  return {
    pid: () => Number(tmux('display-message', '-p', '-t', 'ff', '#{pane_pid}').trim()),
    screen,
    key: (name) => tmux('send-keys', '-t', 'ff', name),
    typist: typist(async () => {
      const lines = screen();
      return (row, col) => (lines[row - 1] || [])[col - 1];
    }, async (key) => send(key)),
    waitFor: async (text) => {
      const deadline = Date.now() + 30000;
      while (!screen().some((l) => l.join('').includes(text))) {
        if (Date.now() > deadline) throw new Error(`the terminal game never showed ${text}:\n${screen().map((l) => l.join('')).join('\n')}`);
        await new Promise((r) => setTimeout(r, 100));
      }
    },
    // The game saves its files on the hang-up: it is waited for (10 s at
    // most) before its folder goes.
    stop: async () => {
      let pid = 0;
      try {
        pid = Number(tmux('display-message', '-p', '-t', 'ff', '#{pane_pid}').trim());
        tmux('kill-server');
      } catch (e) { /* gone already */ }
      for (let i = 0; i < 200 && pid && fs.existsSync(`/proc/${pid}`); ++i) await new Promise((r) => setTimeout(r, 50));
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Empty pages with none of the game, each doing one thing: what they cost is
// this machine's and browser's price for that many pictures (or wake-ups) a
// second, with nothing of the game's own work. The first has the pause
// screen's pattern: a timer 60 times a second, each drawing a rectangle of
// the pause's size (two dashes moving on rows 5 and 7) on a canvas like the
// game's; the same at 15 pictures a second (fewer than a bomb round with
// shots shows); the timer alone, drawing nothing; and a dash moved by the
// browser's own animation, with no script at all.
const floorCanvas = (perSecond) => `<!doctype html><body style="margin:0;background:#000">
<canvas id="c" width="720" height="400" style="width:720px;height:400px;image-rendering:pixelated"></canvas>
<script>
const ctx = document.getElementById('c').getContext('2d', { alpha: false, desynchronized: true });
const image = new ImageData(720, 400);
for (let k = 3; k < image.data.length; k += 4) image.data[k] = 255;
let i = 14;
(function frame() {
  i = i < 63 ? i + 1 : 14;
  image.data.fill(i * 4, 4 * (6 * 16 * 720 + i * 9), 4 * (6 * 16 * 720 + i * 9 + 18));
  const left = Math.min(i, 78 - i) - 1, right = Math.max(i + 1, 79 - i);
  ctx.putImageData(image, 0, 0, left * 9, 4 * 16, (right - left) * 9, 3 * 16);
  setTimeout(frame, 1000 / ${perSecond});
})();
</script>`;
const FLOOR_PAGES = [
  ['the pause screen\'s rectangle drawn 60 times a second', floorCanvas(60)],
  ['the same rectangle 15 times a second', floorCanvas(15)],
  ['a timer 60 times a second, nothing drawn',
    '<!doctype html><body><script>(function f() { setTimeout(f, 1000 / 60); })();</script>'],
  ['a dash moved by a CSS animation, 62 steps a second, no script',
    `<!doctype html><body style="margin:0;background:#000"><style>
@keyframes sweep { from { transform: translateX(0) } to { transform: translateX(450px) } }
#d { width: 18px; height: 4px; background: #0a0; animation: sweep 0.8s steps(50) infinite alternate; }
</style><div id="d"></div>`],
];

// ---- The same pictures in an empty page ----

// From now on the page notes every rectangle it draws; `take` gives them
// (times from the first) with the canvas as it stood at the start: its
// pixels, its size and its size on the page.
async function pictures(page) {
  const start = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const pixels = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 32768) text += String.fromCharCode.apply(null, pixels.subarray(i, i + 32768));
    window.__rects = [];
    return { pixels: btoa(text), width: c.width, height: c.height,
      css: [c.getBoundingClientRect().width, c.getBoundingClientRect().height] };
  });
  return {
    take: async () => {
      const rects = await page.evaluate(() => {
        const r = window.__rects;
        window.__rects = null;
        return r;
      });
      if (process.env.FF_BENCH_TRACE) console.error('pictures taken:', rects.length);
      const t0 = rects.length ? rects[0][0] : 0;
      return { ...start, rects: rects.map(([t, ...rest]) => [t - t0, ...rest]) };
    },
  };
}

// An empty page with none of the game showing the same pictures: a canvas
// like the game's (the same pixels, size, place and settings), the same
// rectangles put at the same moments from two pictures in turn (so that
// each one changes what is shown), over and over for as long as measured;
// in the bomb round with the same typist's keys and looks.
const replayPage = (shots) => `<!doctype html><body style="margin:0;padding:0.5em 1em;background:#000">
<canvas id="c" width="${shots.width}" height="${shots.height}"
  style="display:block;width:${shots.css[0]}px;height:${shots.css[1]}px;image-rendering:pixelated"></canvas>
<script>
// What the typist reads of the game's page, so that the shots' state gets
// the same input (its keys and its looks at the screen) as the game's did.
window.fingerfall = { cellBytes: () => new Uint8Array(4000) };
function go(pixels, rects, total) {
  const c = document.getElementById('c');
  const ctx = c.getContext('2d', { alpha: false, desynchronized: true });
  const a = new ImageData(c.width, c.height), b = new ImageData(c.width, c.height);
  const raw = atob(pixels);
  for (let i = 0; i < raw.length; ++i) a.data[i] = b.data[i] = raw.charCodeAt(i);
  for (let i = 0; i < b.data.length; i += 4) b.data[i + 1] ^= 0x20;
  ctx.putImageData(a, 0, 0);
  let i = 0, round = 0;
  const t0 = performance.now();
  (function next() {
    if (!rects.length) return;
    const [, x, y, w, h] = rects[i];
    ctx.putImageData((i + round) % 2 ? b : a, 0, 0, x, y, w, h);
    if (++i === rects.length) { i = 0; ++round; }
    const at = t0 + round * total + rects[i][0];
    setTimeout(next, Math.max(0, at - performance.now()));
  })();
}
</script>`;

(async () => {
  const size = pageSize();
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  const results = {};
  let gpu = [];
  try {
    // The game's tab alone: the one the browser opened with is closed, so
    // that the renderer processes measured are the game's.
    const page = await browser.newPage();
    for (const other of await browser.pages()) if (other !== page) await other.close();
    page.on('error', (e) => console.error('page crashed:', e));
    // A reload in a game asks first (as a player's would): the benchmark leaves.
    page.on('dialog', (d) => d.accept());
    await recordDraws(page);
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready());
    await page.focus('#screen');
    await b.waitForScreen(page, 25, 29, EXIT);
    const draws = await page.evaluate(() => {
      window.__keepCells = false;
      window.__recordDraws = false;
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
    const menuSeen = await pictures(page);
    results.idle_after_key_pct = await idleCpu(browser, tabPid, IDLE_S);
    const menuShown = await menuSeen.take();

    results.steps = [await bombSteps(page, 'Beginner')];
    // A bomb round's pause screen, then the round with shots typed: the game's
    // renderer and the GPU process (which composites the pictures), then the
    // terminal game in the same states, then the empty page of the pause's
    // pattern.
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready());
    await page.evaluate(() => { window.__recordDraws = false; });
    await page.focus('#screen');
    await b.waitForScreen(page, 25, 29, EXIT);
    const tab = [await pageRenderer(browser, page)];
    gpu = await gpuPids(browser);
    await b.press(page, ['ArrowDown', 'Enter']);
    await b.waitForCells(page, (g) => g.slice(3, 23).some((row) => row.some(([c]) => c === 254)), 'the first bomb');
    results.page = {};
    await b.press(page, ['Escape']);
    await b.waitForCells(page, (g) => b.showsAt(g, 6, 15, b.ascii('The game has been halted.')), 'the pause screen');
    await new Promise((r) => setTimeout(r, 1000));
    const shown = {};
    let seen = await pictures(page);
    results.page.pause = await cpuWhile([tab, gpu], STATE_S);
    shown.pause = await seen.take();
    // Any key resumes (and is thrown away).
    await b.press(page, ['Space']);
    await new Promise((r) => setTimeout(r, 1000));
    seen = await pictures(page);
    results.page.shots = await cpuWhile([tab, gpu], STATE_S, pageTypist(page));
    shown.shots = await seen.take();
    results.page.menu = [results.idle_after_key_pct.tab, results.idle_after_key_pct.gpu];
    shown.menu = menuShown;

    const terminal = terminalGame();
    try {
      await terminal.waitFor('EXIT');
      await new Promise((r) => setTimeout(r, 4000));
      const pid = [terminal.pid()];
      results.terminal = {};
      results.terminal.menu = await cpuWhile([pid], IDLE_S);
      terminal.key('Down');
      await new Promise((r) => setTimeout(r, 300));
      terminal.key('Enter');
      await terminal.waitFor('\u25a0');
      terminal.key('Escape');
      await terminal.waitFor('The game has been halted.');
      await new Promise((r) => setTimeout(r, 1000));
      results.terminal.pause = await cpuWhile([pid], STATE_S);
      terminal.key('Space');
      await new Promise((r) => setTimeout(r, 1000));
      results.terminal.shots = await cpuWhile([pid], STATE_S, terminal.typist);
    } finally {
      await terminal.stop();
    }

    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready());
    await page.focus('#screen');
    await b.waitForScreen(page, 25, 29, EXIT);
    // CHANGE SKILL LEVEL twice: Advanced.
    await b.press(page, ['ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter', 'Enter', 'ArrowUp', 'ArrowUp', 'ArrowUp']);
    await b.waitForCells(page, (g) => b.showsAt(g, 1, 42, b.ascii('Advanced')), 'Advanced');
    await b.waitForScreen(page, 25, 29, EXIT);
    results.steps.push(await bombSteps(page, 'Advanced'));

    results.floors = [];
    for (const [label, html] of FLOOR_PAGES) {
      // A document of its own each (setContent would keep the last one's
      // timers running in the same window).
      await page.goto('data:text/html,' + encodeURIComponent(html), { waitUntil: 'load' });
      await new Promise((r) => setTimeout(r, 2000));
      const renderer = await spinningRenderer(browser, page);
      await new Promise((r) => setTimeout(r, 1000));
      results.floors.push([label, await cpuWhile([[renderer], gpu], STATE_S)]);
    }
    // The same pictures as the game showed in each state, in an empty page,
    // for as long as the game's page was measured in it.
    results.same = {};
    for (const state of ['menu', 'pause', 'shots']) {
      const shots = shown[state];
      const seconds = state === 'menu' ? IDLE_S : STATE_S;
      await page.goto('data:text/html,' + encodeURIComponent(replayPage(shots)), { waitUntil: 'load' });
      await page.evaluate((pixels, rects, total) => go(pixels, rects, total), shots.pixels, shots.rects, seconds * 1000);
      await new Promise((r) => setTimeout(r, 2000));
      const renderer = await spinningRenderer(browser, page);
      await new Promise((r) => setTimeout(r, 1000));
      const input = state === 'shots' ? pageTypist(page) : undefined;
      results.same[state] = { pct: await cpuWhile([[renderer], gpu], seconds, input), pictures: shots.rects.length / seconds };
    }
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
      `median ${s.p50_pct.toFixed(2)} %, max ${s.max_pct.toFixed(2)} % (target: mean within 1 %)`);
  }
  const both = ([tab, gpu]) => `${(tab + gpu).toFixed(2)} (${tab.toFixed(2)} + ${gpu.toFixed(2)})`;
  console.log(`CPU, % of one core: the page's renderer + the GPU process (renderer + GPU), beside the terminal game`);
  for (const [state, label, target] of [['menu', `menu (${IDLE_S} s, after a key)`, 0.1],
    ['shots', `bomb round, shots typed at 5 keys a second (${STATE_S} s)`, 3], ['pause', `pause screen (${STATE_S} s)`, 0.5]]) {
    console.log(`  ${label}: page ${both(results.page[state])}, terminal ${results.terminal[state][0].toFixed(3)} (target: page at most ${target} %)`);
  }
  console.log('  the same pictures in an empty page (target: the page at most 1.3 times it):');
  for (const [state, label] of [['menu', 'menu'], ['shots', 'bomb round, shots typed'], ['pause', 'pause screen']]) {
    const same = results.same[state];
    const page = results.page[state][0] + results.page[state][1], empty = same.pct[0] + same.pct[1];
    console.log(`    ${label}: ${same.pictures.toFixed(1)} pictures a second, empty page ${both(same.pct)}, ` +
      `the page ${(page / empty).toFixed(2)} times it`);
  }
  console.log(`  empty pages, none of the game (${STATE_S} s each):`);
  for (const [label, pct] of results.floors) console.log(`    ${label}: ${both(pct)}`);
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
