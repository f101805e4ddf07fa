// The game's files: kept in the browser's storage and shared with the
// page's other tabs, downloaded, and loaded from the player's own.
import { Module, game, scratch, text, mayEndGame } from './game.js';
import { say, warn, shown } from './status.js';
import { storagePrefix, keptFile, bytesToBase64, base64ToBytes, storedText, storedNames, storedGeneration,
  newestStored, keepFile } from './storage.js';
import { canvas } from './screen.js';
import { backToGame } from './keys.js';
import { layoutName } from './layout.js';
import { importHistories } from './progress.js';

// Two tabs of the page (or a tab and its reload) share the storage as two
// games share a folder: each file in the storage is the last one written,
// and a save merges rather than overwrites. `known` holds each file as this
// tab last read it from the storage or wrote it there (Base64) and
// `generation` that copy's generation; `base` the options as this tab's game
// read them or last stored them, so that a tab that changed nothing never
// writes its old options over another's.
const known = {};
const generation = {};
const base = {};
// Files the player loaded, stored as they are when the game has placed them.
const loadedNames = new Set();
const optionsName = 'FF-C.TYP';
function readFile(name) {
  try {
    return Module.FS.readFile('/' + name);
  } catch (e) {
    return null;
  }
}
// This tab's localStorage copy of a file, or what it last had itself where
// that is later (read from IndexedDB inside the lock).
function localView(name) {
  const text = storedText(name);
  const at = storedGeneration(name);
  if (known[name] !== undefined && (generation[name] || 0) > at) return { text: known[name], generation: generation[name] };
  return text === null ? null : { text: text, generation: at };
}
// What the storage holds now into the game's directory, for the files
// another tab wrote since this one last looked: the game's next save of
// the hall of fame merges with them, and its next run reads them. A file
// waiting for its lock or being stored is left: its store merges with
// them. A copy older than the one this tab has (told late) is left too.
function takeStoredFiles() {
  for (const name of storedNames()) {
    const text = storedText(name);
    const at = storedGeneration(name);
    if (text === null || text === known[name] || waiting.has(name) || busy.has(name)) continue;
    if (at < (generation[name] || 0)) continue;
    known[name] = text;
    generation[name] = at;
    Module.FS.writeFile('/' + name, base64ToBytes(text));
  }
}

// The files the browser refused to keep, each with why: every save tries
// them again, and says which are still refused.
const refused = new Map();
function fileMeaning(name) {
  if (name === optionsName) return 'the options';
  const layout = Module._ff_web_file_layout(scratch([name])[0]);
  return layout < 0 ? name : 'the ' + layoutName(layout) + ' hall of fame';
}
function sayRefused() {
  if (refused.size === 0) return;
  const names = Array.from(refused.keys());
  const full = Array.from(refused.values()).some(function (p) { return /quota|full|exceed/i.test(p); });
  const list = names.map(function (n) { return n + ' (' + fileMeaning(n) + ')'; });
  const listed = list.length > 1 ? list.slice(0, -1).join(', ') + ' and ' + list[list.length - 1] : list[0];
  warn('The browser refused to keep ' + listed + ': ' +
      (full ? 'its storage for this page is full.' : Array.from(new Set(refused.values())).join('; ') + '.') +
      ' ' + (names.length > 1 ? 'They last' : 'It lasts') + ' only until the page is closed: download ' +
      (names.length > 1 ? 'them' : 'it') + ' with the page\'s Download links, or free some of the browser\'s storage' +
      ' (its site data) and the next save tries again.');
}

// One file's read-merge-write: what the game saved into its directory
// goes to the storage, merged with `stored` ({ text, generation }, the
// storage's newest copy, or null). Resolves once it is kept or refused.
function storeFile(name, loaded, optionsBase, stored) {
  const FS = Module.FS;
  let mine;
  try {
    mine = bytesToBase64(FS.readFile('/' + name));
  } catch (e) {
    return Promise.resolve();
  }
  const theirs = stored ? stored.text : null;
  if (mine === known[name] && (!stored || stored.generation <= (generation[name] || 0))) return Promise.resolve();
  if (loaded) {
    // The player's own file, as loaded.
  } else if (name === optionsName && optionsBase === mine) {
    // Unchanged by this tab: the stored ones stand, and the next run reads them.
    if (stored) {
      FS.writeFile('/' + name, base64ToBytes(theirs));
      known[name] = theirs;
      generation[name] = stored.generation;
    }
    return Promise.resolve();
  } else if (stored && theirs !== known[name] && name !== optionsName) {
    // Another tab stored this hall of fame after this one last looked
    // (its storage event may still be on its way): merged with it.
    FS.writeFile('/' + name, base64ToBytes(theirs));
    known[name] = theirs;
    generation[name] = stored.generation;
    const problem = text(Module._ff_web_merge_hall());
    if (problem) say(problem, true);
    mine = bytesToBase64(FS.readFile('/' + name));
  }
  if (stored && mine === theirs) {
    known[name] = theirs;
    generation[name] = stored.generation;
    refused.delete(name);
    return Promise.resolve();
  }
  const next = Math.max(stored ? stored.generation : 0, generation[name] || 0) + 1;
  return keepFile(name, mine, next).then(function (problem) {
    if (problem) {
      // Tried again at the next save, against the copy the storage has.
      refused.set(name, problem);
      return;
    }
    refused.delete(name);
    known[name] = mine;
    generation[name] = next;
    if (name === optionsName) base[name] = mine;
  });
}

// Two tabs saving at one moment would both read the storage before either
// writes, and the second write would drop the first one's entry: each
// file's read-merge-write holds the browser's lock for that file, which
// every tab of the profile shares, as the desktop game holds its folder's
// lock, and reads the file inside it from IndexedDB (storage.js says why).
// The files waiting for their lock, each with whether it was loaded and the
// options as the run read them that saved them (a new run may start before
// the lock is had, and reads them again); `busy` the files with a lock asked
// for and not yet let go.
const waiting = new Map();
const busy = new Set();
const lockPrefix = 'fingerfall:save:';
function takeWaiting(name) {
  const entry = waiting.get(name);
  waiting.delete(name);
  return entry;
}
// Every file stored (or refused): the game may forget its run's entries,
// unless a file that holds them was refused.
function allStored() {
  if (waiting.size !== 0 || busy.size !== 0) return;
  sayRefused();
  if (refused.size === 0) Module._ff_web_stored();
}
function storeLocked(name) {
  busy.add(name);
  navigator.locks.request(lockPrefix + name, async function () {
    const stored = (await newestStored([name]))[name] || null;
    // Stored meanwhile, at once, as the page went away.
    if (!waiting.has(name)) return;
    const { loaded, optionsBase } = takeWaiting(name);
    await storeFile(name, loaded, optionsBase, stored);
  }).catch(function () {
    // No lock to be had (the page is going away): stored as before.
    if (!waiting.has(name)) return;
    const { loaded, optionsBase } = takeWaiting(name);
    return storeFile(name, loaded, optionsBase, localView(name));
  }).finally(function () {
    busy.delete(name);
    if (waiting.has(name)) storeLocked(name);
    else allStored();
  });
}
// The game has saved into its directory: what it changed goes to the
// storage. True when it is stored now; false when it waits for the lock.
export function storeFiles() {
  const locks = navigator.locks;
  let now = true;
  const writes = [];
  for (const name of Module.FS.readdir('/')) {
    if (!keptFile.test(name)) continue;
    const earlier = waiting.get(name);
    const loaded = loadedNames.delete(name) || (earlier !== undefined && earlier.loaded);
    if (!locks) {
      writes.push(storeFile(name, loaded, base[name], localView(name)));
      continue;
    }
    now = false;
    waiting.set(name, { loaded: loaded, optionsBase: earlier ? earlier.optionsBase : base[name] });
    if (!busy.has(name)) storeLocked(name);
  }
  if (!locks) Promise.all(writes).then(sayRefused);
  return now;
}
// The page is going away: a lock is granted only later, when the page may
// no longer run, so what still waits is stored at once, without it (in
// localStorage at once; IndexedDB is asked too). The save as the page was
// hidden came first and held the lock, so this is only what changed since
// (mostly nothing); the merge with the storage as this tab sees it still
// keeps the other tabs' entries it has been told of.
export function storeWaitingNow() {
  for (const name of Array.from(waiting.keys())) {
    const { loaded, optionsBase } = takeWaiting(name);
    storeFile(name, loaded, optionsBase, localView(name));
  }
  allStored();
}
window.addEventListener('storage', function (event) {
  if (!game.ready || (event.key !== null && !event.key.startsWith(storagePrefix) &&
      !event.key.startsWith('fingerfall:generation:'))) return;
  takeStoredFiles();
});
// Before the game starts: the kept files into its directory, each the
// newest copy the storage has.
export async function restoreFiles() {
  const newest = await newestStored(null);
  for (const name of Object.keys(newest)) {
    known[name] = newest[name].text;
    generation[name] = newest[name].generation;
    Module.FS.writeFile('/' + name, base64ToBytes(newest[name].text));
  }
  runStarts();
}
// A run of the game reads the options as they are now.
export function runStarts() {
  const options = readFile(optionsName);
  base[optionsName] = options ? bytesToBase64(options) : undefined;
}


export function save() {
  takeStoredFiles();
  const problem = text(Module._ff_web_save());
  if (problem) say(problem, true);
}

// Closing or reloading the tab ends the game being played too: the
// browser asks first, as it does for a form not yet sent.
window.addEventListener('beforeunload', function (e) {
  if (!game.ready || !Module._ff_web_game_in_progress()) return;
  e.preventDefault();
  e.returnValue = '';
});

function download(hall) {
  if (!game.ready) return;
  save();
  const name = text(Module._ff_web_file_name(hall ? 1 : 0));
  let bytes;
  try {
    bytes = Module.FS.readFile('/' + name);
  } catch (e) {
    say('There is no ' + name + ' yet.', true);
    return;
  }
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
}
document.getElementById('download-hall').addEventListener('click', function (e) {
  e.preventDefault();
  download(true);
});
document.getElementById('download-options').addEventListener('click', function (e) {
  e.preventDefault();
  download(false);
});

const loader = document.getElementById('load');
document.getElementById('load-button').addEventListener('click', function () {
  if (game.ready) loader.click();
});
// Each file goes where its name says: FF-C.TYP is the options, FF-H1.TYP
// Dvorak's hall of fame whatever layout is played. All are checked before
// any is taken, and a bad one refuses them all; a size no data file has is
// refused before anything is read.
async function load(files) {
  const refuse = function (file, problem) {
    say(file.name + ' was not loaded: ' + problem + ' Nothing was changed.', true);
    canvas.focus();
  };
  for (const file of files) {
    const problem = text(Module._ff_web_check_name(scratch([file.name])[0], file.size));
    if (problem) return refuse(file, problem);
  }
  const contents = [];
  for (const file of files) {
    try {
      contents.push(new Uint8Array(await file.arrayBuffer()));
    } catch (e) {
      return refuse(file, 'it could not be read (' + e.message + ').');
    }
  }
  for (let i = 0; i < files.length; ++i) {
    const at = scratch([contents[i]])[0];
    const problem = text(Module._ff_web_check_file(at, contents[i].length));
    if (problem) return refuse(files[i], problem);
  }
  // The options first: they say which layout the next run plays.
  const order = files.map(function (f, i) { return i; });
  const layoutOf = function (i) { return Module._ff_web_file_layout(scratch([files[i].name])[0]); };
  order.sort(function (x, y) { return layoutOf(x) - layoutOf(y); });
  const playing = Module._ff_web_layout();
  if (order.some(function (i) { return layoutOf(i) < 0 || layoutOf(i) === playing; }) &&
      !mayEndGame('Loading ' + files.map(function (f) { return f.name; }).join(' and '))) {
    say('Nothing was loaded.', false);
    backToGame();
    return;
  }
  let restarts = false;
  const placed = [];
  for (const i of order) {
    const at = scratch([files[i].name, contents[i]]);
    const name = text(at[0]).toUpperCase();
    loadedNames.add(name);
    if (Module._ff_web_load_file(at[0], at[1], contents[i].length)) restarts = true;
    const layout = layoutOf(i);
    placed.push(name + (layout < 0 ? ' (the options)' : ' (the ' + layoutName(layout) + ' hall of fame)'));
  }
  if (!restarts) storeFiles();
  say(placed.join(' and ') + ' loaded' + (restarts ? ': the game starts again with ' + (files.length > 1 ? 'them.' : 'it.') : '.'), false);
  backToGame();
}
// A history (the desktop game's fingerfall-history-LAYOUT.tsv, another
// browser's) joins the one kept here, each game once, as the progress
// section's import takes it; the rest are the game's data files.
loader.addEventListener('change', function () {
  const files = Array.from(loader.files);
  loader.value = '';
  if (!game.ready || !files.length) return;
  const histories = files.filter(function (f) { return /^fingerfall-history-.*\.tsv$/i.test(f.name); });
  const data = files.filter(function (f) { return histories.indexOf(f) < 0; });
  (data.length ? load(data) : Promise.resolve())
    .catch(function (e) { say('The files were not loaded: ' + e.message, true); })
    .then(function () { return histories.length ? importHistories(histories) : null; })
    .then(function (result) {
      if (!result) return;
      say((data.length ? shown() + ' ' : '') + result.said, result.refused);
      backToGame();
    });
});

