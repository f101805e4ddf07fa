// The player's progress below the canvas: the report fingerfall --progress
// --all prints, made by the game's own code from the history the game writes
// at every response chart (fingerfall-history-LAYOUT.tsv, the desktop game's
// file), its keyboard in colour, every race drawn as a chart, and links that
// download the history and import one (the desktop game's, another
// browser's).
//
// The game writes the file into its own directory, which lasts as long as
// the tab; this file keeps it in the browser's storage as the page keeps its
// other files (the exact bytes, as Base64), taking the games of this tab into
// what is stored through the game's own merge, so that two tabs playing at
// once both keep every game, and an imported history joins them the same way.
// The page's own storage of its files, which this file shares.
import { Module, game } from './game.js';
import { storagePrefix, bytesToBase64, base64ToBytes } from './storage.js';
import { whenDrawn } from './screen.js';

const historyFile = /^fingerfall-history-[a-z-]+\.tsv$/;
const svgNS = 'http://www.w3.org/2000/svg';
const source = 'kept in this browser';

const decoder = new TextDecoder();
const encoder = new TextEncoder();

function running() {
  return game.ready;
}

// ---- Calls into the game's code ----

// Writes texts and byte arrays one after the other into the game's scratch
// memory, each followed by a zero byte; returns [address, length] of each.
function scratch(items) {
  const bytes = items.map(function (t) { return typeof t === 'string' ? encoder.encode(t) : t; });
  let size = 0;
  for (const b of bytes) size += b.length + 1;
  let at = Module._ff_web_scratch(size);
  return bytes.map(function (b) {
    Module.HEAPU8.set(b, at);
    Module.HEAPU8[at + b.length] = 0;
    const placed = [at, b.length];
    at += b.length + 1;
    return placed;
  });
}
function answer(address) {
  return Module.UTF8ToString(address);
}

function layoutOfFile(name) {
  return Module._ff_web_history_layout(scratch([name])[0][0]);
}

// Two copies of a layout's history as one (the game's MergeHistories):
// { text, added, had, damaged }.
function merge(layout, kept, more) {
  const at = scratch([kept || '', more]);
  return JSON.parse(answer(Module._ff_web_merge_history(layout, at[0][0], at[0][1], at[1][0], at[1][1])));
}

// The report of a layout's history, as the terminal prints it:
// { lines: [[[text, ink]...]...], races: [[date, time, wpm, errors]...] }.
function report(layout, text) {
  const now = new Date();
  const pad = function (n) { return String(n).padStart(2, '0'); };
  const today = now.getFullYear() + '-' + pad(now.getMonth() + 1) + '-' + pad(now.getDate());
  const at = scratch([text === null ? '' : text, today, source]);
  return JSON.parse(answer(Module._ff_web_progress(layout, at[0][0], text === null ? -1 : at[0][1],
    at[1][0], at[2][0])));
}

// ---- The history's text: stored, live, merged ----

function storedText(name) {
  try {
    const text = localStorage.getItem(storagePrefix + name);
    return text === null ? null : decoder.decode(base64ToBytes(text));
  } catch (e) {
    return null;
  }
}
// '' or why the browser refused.
function store(name, text) {
  try {
    localStorage.setItem(storagePrefix + name, bytesToBase64(encoder.encode(text)));
    return '';
  } catch (e) {
    return 'The browser refused to keep ' + name + ': ' + e.message;
  }
}

let problem = '';
let note = '';
const seen = {};
// Takes the games this tab has written into storage.
function sync() {
  if (!running()) return;
  const FS = Module.FS;
  let names = [];
  try {
    names = FS.readdir('/');
  } catch (e) {
    return;
  }
  for (const name of names) {
    if (!historyFile.test(name)) continue;
    const st = FS.stat('/' + name);
    const mark = st.size + ':' + (st.mtime && st.mtime.getTime ? st.mtime.getTime() : st.mtime);
    if (seen[name] === mark) continue;
    seen[name] = mark;
    let live;
    try {
      live = decoder.decode(FS.readFile('/' + name));
    } catch (e) {
      continue;
    }
    const layout = layoutOfFile(name);
    if (layout < 0) continue;
    const kept = storedText(name);
    const merged = merge(layout, kept, live);
    if (merged.text === kept) continue;
    problem = store(name, merged.text);
  }
}

// ---- Drawing ----

function svg(tag, attributes, parent) {
  const e = document.createElementNS(svgNS, tag);
  for (const name in attributes) e.setAttribute(name, attributes[name]);
  if (parent) parent.appendChild(e);
  return e;
}
function label(parent, x, y, text, anchor, extra) {
  const t = svg('text', Object.assign({ x: x, y: y, 'text-anchor': anchor || 'start' }, extra || {}), parent);
  t.textContent = text;
  return t;
}

// The report's lines, each stretch of a line in its ink's class.
function reportText(lines) {
  const pre = document.createElement('pre');
  pre.id = 'progress-report';
  for (const line of lines) {
    for (const run of line) {
      if (!run[1]) {
        pre.appendChild(document.createTextNode(run[0]));
        continue;
      }
      const span = document.createElement('span');
      span.className = 'ink-' + run[1];
      span.textContent = run[0];
      pre.appendChild(span);
    }
    pre.appendChild(document.createTextNode('\n'));
  }
  return pre;
}

// Every race, its WPM over the races in the order run, with its errors in
// the dot's title. Drawn at its own size, so that its text is 12 CSS
// pixels however wide the page is (a narrow one scrolls it).
function raceChart(races) {
  const width = 720, height = 236, left = 56, right = 16, top = 16, bottom = 68;
  const chart = svg('svg', { id: 'race-chart', width: width, height: height, viewBox: '0 0 ' + width + ' ' + height,
    role: 'img', 'aria-label': 'Every race: WPM over the races' });
  svg('title', {}, chart).textContent = 'Every race: WPM over the races, oldest to latest';
  const best = Math.max(10, Math.max.apply(null, races.map(function (r) { return r[2]; })));
  const plotW = width - left - right, plotH = height - top - bottom;
  const x = function (i) { return left + (races.length === 1 ? plotW / 2 : i * plotW / (races.length - 1)); };
  const y = function (v) { return top + plotH * (1 - v / best); };
  svg('line', { x1: left, y1: y(0), x2: width - right, y2: y(0), class: 'axis' }, chart);
  svg('line', { x1: left, y1: y(0), x2: left, y2: top, class: 'axis' }, chart);
  for (const v of [0, Math.round(best / 2), best]) label(chart, left - 6, y(v) + 4, String(v), 'end', { class: 'tick' });
  label(chart, 16, top + plotH / 2, 'WPM', 'middle',
    { class: 'axis-label', transform: 'rotate(-90 16 ' + (top + plotH / 2) + ')' });
  // The x axis: the races by number, the first and the last and some
  // between at a round step, each with a tick; the first and last race's
  // dates under them.
  const step = [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000].find(function (s) { return races.length / s <= 6; }) || 10000;
  const numbered = [1];
  for (let n = step; n < races.length; n += step) if (n > 1 && races.length - n >= step / 2) numbered.push(n);
  if (races.length > 1) numbered.push(races.length);
  for (const n of numbered) {
    svg('line', { x1: x(n - 1), y1: y(0), x2: x(n - 1), y2: y(0) + 5, class: 'axis' }, chart);
    label(chart, x(n - 1), y(0) + 18, String(n), 'middle', { class: 'tick race-number' });
  }
  label(chart, left, y(0) + 34, races[0][0], 'start', { class: 'tick' });
  if (races.length > 1) label(chart, width - right, y(0) + 34, races[races.length - 1][0], 'end', { class: 'tick' });
  label(chart, left + plotW / 2, height - 8, 'Race, oldest to latest (' + races.length + ')', 'middle',
    { class: 'axis-label' });
  svg('polyline', {
    class: 'wpm',
    points: races.map(function (r, i) { return x(i).toFixed(1) + ',' + y(r[2]).toFixed(1); }).join(' '),
  }, chart);
  races.forEach(function (r, i) {
    const dot = svg('circle', { cx: x(i).toFixed(1), cy: y(r[2]).toFixed(1), r: 3, class: 'wpm', 'data-wpm': r[2] }, chart);
    svg('title', {}, dot).textContent = r[0] + ' ' + r[1].slice(0, 5) + ': ' + r[2] + ' WPM, ' + r[3] + '% errors';
  });
  return chart;
}

const styles = document.createElement('style');
styles.textContent =
  '#progress { margin: 0.6em 0; }' +
  '#progress h2 { font-size: 1em; font-weight: normal; color: #5ff; margin: 0.2em 0; }' +
  '#progress-report { font: 14px/1.25 monospace; color: #ccc; overflow-x: auto; margin: 0.3em 0; }' +
  '#progress .ink-b { color: #fff; font-weight: bold; } #progress .ink-dim { color: #777; }' +
  '#progress .ink-good { color: #5f5; } #progress .ink-bad { color: #f55; } #progress .ink-spark { color: #5ff; }' +
  '#progress .ink-band1 { background: #0a0; color: #000; } #progress .ink-band2 { background: #5f5; color: #000; }' +
  '#progress .ink-band3 { background: #ff5; color: #000; } #progress .ink-band4 { background: #f75; color: #000; }' +
  '#progress .ink-band5 { background: #c00; color: #fff; }' +
  '#progress .chart { overflow-x: auto; } #progress svg { display: block; margin: 0.3em 0; font: 12px sans-serif; }' +
  '#progress svg text { fill: #aaa; } #progress svg .axis-label { fill: #ddd; }' +
  '#progress .axis { stroke: #777; } #progress polyline.wpm { fill: none; stroke: #5ff; stroke-width: 2; }' +
  '#progress circle.wpm { fill: #5ff; } #progress a, #progress button { color: #5ff; margin-right: 0.8em; }' +
  '#progress button { background: none; border: none; padding: 0; font: inherit; text-decoration: underline; cursor: pointer; }' +
  '#progress .note { color: #5f5; } #progress .error { color: #f55; }';
document.head.appendChild(styles);

const section = document.createElement('section');
section.id = 'progress';
section.setAttribute('aria-label', 'Your progress');
const files = document.querySelector('.files');
if (files && files.parentNode) files.parentNode.insertBefore(section, files.nextSibling);
else document.body.appendChild(section);

// The import: a history chosen on this machine, taken into the stored one
// of the layout its name says.
const picker = document.createElement('input');
picker.type = 'file';
picker.accept = '.tsv';
picker.multiple = true;
picker.id = 'import-history-file';
picker.hidden = true;
picker.tabIndex = -1;
document.body.appendChild(picker);

// The layout being played, else the one the chooser shows: its number in
// the game's table and its name as --layout names it (and its history).
let names = null;
function currentLayout() {
  if (names === null) {
    names = {};
    for (const line of answer(Module._ff_web_layouts()).split('\n')) {
      const [number, name] = line.split('\t');
      if (name) names[number] = name;
    }
  }
  let number = Module._ff_web_layout();
  if (number < 0) {
    const choice = document.getElementById('layout');
    const option = choice && choice.selectedOptions[0];
    number = option && option.dataset.number !== undefined ? Number(option.dataset.number) : 0;
  }
  return { number: number, name: names[number] || 'us' };
}

let shownKey = null;
let linkUrl = null;
function render() {
  if (!running()) return;  // drawn once the game's code runs
  const layout = currentLayout();
  const name = 'fingerfall-history-' + layout.name + '.tsv';
  const text = storedText(name);
  const day = new Date().toDateString();
  const key = layout.number + '\n' + day + '\n' + (text || '') + '\n' + problem + '\n' + note;
  if (key === shownKey) return;
  shownKey = key;
  section.textContent = '';
  const heading = document.createElement('h2');
  heading.textContent = 'Your progress on the ' + layout.name + ' layout';
  section.appendChild(heading);
  if (text === null) {
    const none = document.createElement('p');
    none.className = 'summary';
    none.textContent = 'No games on the ' + layout.name + ' layout yet: each game you finish adds its line here.';
    section.appendChild(none);
  } else {
    const progress = report(layout.number, text);
    section.appendChild(reportText(progress.lines));
    if (progress.races.length > 0) {
      const box = document.createElement('div');
      box.className = 'chart';
      box.appendChild(raceChart(progress.races));
      section.appendChild(box);
    }
  }
  for (const [cls, message] of [['error', problem], ['note', note]]) {
    if (!message) continue;
    const p = document.createElement('p');
    p.className = cls;
    p.textContent = message;
    section.appendChild(p);
  }
  const links = document.createElement('p');
  if (text !== null) {
    const link = document.createElement('a');
    link.id = 'download-history';
    link.download = name;
    if (linkUrl) URL.revokeObjectURL(linkUrl);
    linkUrl = URL.createObjectURL(new Blob([encoder.encode(text)], { type: 'text/tab-separated-values' }));
    link.href = linkUrl;
    link.textContent = 'Download the history (' + name + ')';
    links.appendChild(link);
  }
  const importButton = document.createElement('button');
  importButton.type = 'button';
  importButton.id = 'import-history';
  importButton.textContent = 'Import a history\u2026';
  importButton.title = 'A fingerfall-history file of the game: its games join the ones kept here, each once';
  importButton.addEventListener('click', function () { picker.click(); });
  links.appendChild(importButton);
  section.appendChild(links);
}

// Checked by the game's rules before it is read (its name, its size), then
// taken into the stored history of its layout; a file with no game of the
// history in it changes nothing.
async function importHistory(file) {
  problem = note = '';
  const refused = answer(Module._ff_web_check_history(scratch([file.name])[0][0], file.size));
  if (refused) {
    problem = file.name + ' was not imported: ' + refused + ' Nothing was changed.';
    return;
  }
  let bytes;
  try {
    bytes = new Uint8Array(await file.arrayBuffer());
  } catch (e) {
    problem = file.name + ' was not imported: it could not be read (' + e.message + '). Nothing was changed.';
    return;
  }
  sync();  // this tab's games first
  const layout = layoutOfFile(file.name);
  const name = file.name.toLowerCase();
  const merged = merge(layout, storedText(name), bytes);
  if (merged.added + merged.had === 0) {
    problem = file.name + ' was not imported: it holds no game of the history. Nothing was changed.';
    return;
  }
  const refusal = store(name, merged.text);
  if (refusal) {
    problem = refusal;
    return;
  }
  const plural = function (n, one, many) { return n + ' ' + (n === 1 ? one : many); };
  note = file.name + ': ' + plural(merged.added, 'game', 'games') + ' added' +
    (merged.had ? ', ' + plural(merged.had, 'game', 'games') + ' already kept' : '') +
    (merged.damaged ? ', ' + plural(merged.damaged, 'damaged line', 'damaged lines') + ' left out' : '') +
    (layout !== currentLayout().number ? ' (the ' + name.slice(19, -4) + ' layout\'s history)' : '') + '.';
}
// Histories chosen here or with the page's loader (Load files), one after
// the other; what became of them is shown in the section and returned:
// { said, refused }.
export async function importHistories(files) {
  const notes = [], problems = [];
  for (const file of files) {
    try {
      await importHistory(file);
    } catch (e) {
      problem = 'The history ' + file.name + ' was not imported: ' + e.message;
    }
    if (problem) problems.push(problem);
    if (note) notes.push(note);
  }
  problem = problems.join(' ');
  note = notes.join(' ');
  shownKey = null;
  render();
  return { said: problems.concat(notes).join(' '), refused: problems.length > 0 };
}
export const historyName = historyFile;
picker.addEventListener('change', function () {
  const files = Array.from(picker.files);
  picker.value = '';
  if (files.length && running()) importHistories(files);
});

function refresh() {
  sync();
  render();
}
// A game adds its line at its chart, and changes its layout at a start,
// each followed by a picture: the page looks again within a second of
// one, and not at all while the game shows nothing new (an idle menu).
// Another tab's games come through the storage event.
let pending = null;
whenDrawn(function () {
  if (pending !== null) return;
  pending = setTimeout(function () {
    pending = null;
    if (!document.hidden) refresh();
  }, 1000);
});
window.addEventListener('storage', function (e) {
  if (e.key && e.key.startsWith(storagePrefix)) render();
});
document.addEventListener('visibilitychange', function () { if (document.hidden) sync(); });
window.addEventListener('pagehide', sync);
refresh();
