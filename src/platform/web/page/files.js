// The game's files: kept in the browser's storage and shared with the
// page's other tabs, downloaded, and loaded from the player's own.
import { Module, game, scratch, text, mayEndGame } from './game.js';
import { say, shown } from './status.js';
import { storagePrefix, keptFile, bytesToBase64, base64ToBytes, storedText, storedNames } from './storage.js';
import { canvas } from './screen.js';
import { backToGame } from './keys.js';
import { layoutName } from './layout.js';
import { importHistories } from './progress.js';

// Two tabs of the page (or a tab and its reload) share the storage as two
// games share a folder: each file in the storage is the last one written,
// and a save merges rather than overwrites. `known` holds each file as this
// tab last read it from the storage or wrote it there (Base64); `base` the
// options as this tab's game read them or last stored them, so that a tab
// that changed nothing never writes its old options over another's.
const known = {};
const base = {};
// Files the player loaded, stored as they are when the game has placed them.
const loadedNames = new Set();
const optionsName = 'FF-C.TYP';
let storageWarned = false;
function readFile(name) {
  try {
    return Module.FS.readFile('/' + name);
  } catch (e) {
    return null;
  }
}
// What the storage holds now into the game's directory, for the files
// another tab wrote since this one last looked: the game's next save of
// the hall of fame merges with them, and its next run reads them. A file
// still waiting for its lock is left: its store merges with them.
function takeStoredFiles() {
  for (const name of storedNames()) {
    const text = storedText(name);
    if (text === null || text === known[name] || waiting.has(name)) continue;
    known[name] = text;
    Module.FS.writeFile('/' + name, base64ToBytes(text));
  }
}
// One file's read-merge-write: what the game saved into its directory
// goes to the storage, merged with what another tab stored there.
function storeFile(name, loaded, optionsBase) {
  const FS = Module.FS;
  let mine;
  try {
    mine = bytesToBase64(FS.readFile('/' + name));
  } catch (e) {
    return;
  }
  if (mine === known[name]) return;
  const stored = storedText(name);
  if (loaded) {
    // The player's own file, as loaded.
  } else if (name === optionsName && optionsBase === mine) {
    // Unchanged by this tab: the stored ones stand, and the next run reads them.
    if (stored !== null) {
      FS.writeFile('/' + name, base64ToBytes(stored));
      known[name] = stored;
    }
    return;
  } else if (stored !== null && stored !== known[name] && name !== optionsName) {
    // Another tab stored this hall of fame after this one last looked
    // (its storage event is still on its way): merged with it.
    FS.writeFile('/' + name, base64ToBytes(stored));
    known[name] = stored;
    const problem = text(Module._ff_web_merge_hall());
    if (problem) say(problem, true);
    mine = bytesToBase64(FS.readFile('/' + name));
    if (mine === stored) return;
  }
  try {
    localStorage.setItem(storagePrefix + name, mine);
    known[name] = mine;
    if (name === optionsName) base[name] = mine;
  } catch (e) {
    if (!storageWarned) say('The browser refused to keep ' + name + ': ' + e.message, true);
    storageWarned = true;
  }
}

// Two tabs saving at one moment would both read the storage before either
// writes, and the second write would drop the first one's entry: each
// file's read-merge-write holds the browser's lock for that file, which
// every tab of the profile shares, as the desktop game holds its folder's
// lock. The files waiting for their lock, each with whether it was loaded
// and the options as the run read them that saved them (a new run may
// start before the lock is had, and reads them again).
const waiting = new Map();
const lockPrefix = 'fingerfall:save:';
function storeWaiting(name) {
  if (!waiting.has(name)) return;
  const { loaded, optionsBase } = waiting.get(name);
  waiting.delete(name);
  storeFile(name, loaded, optionsBase);
}
function allStored() {
  if (waiting.size === 0) Module._ff_web_stored();
}
// The game has saved into its directory: what it changed goes to the
// storage. True when it is stored now; false when it waits for the lock.
export function storeFiles() {
  const locks = navigator.locks;
  let now = true;
  for (const name of Module.FS.readdir('/')) {
    if (!keptFile.test(name)) continue;
    const earlier = waiting.get(name);
    const loaded = loadedNames.delete(name) || (earlier !== undefined && earlier.loaded);
    if (!locks) {
      storeFile(name, loaded, base[name]);
      continue;
    }
    now = false;
    waiting.set(name, { loaded: loaded, optionsBase: earlier ? earlier.optionsBase : base[name] });
    if (earlier) continue;
    locks.request(lockPrefix + name, function () {
      storeWaiting(name);
      allStored();
    }).catch(function () {
      // No lock to be had (the page is going away): stored as before.
      storeWaiting(name);
      allStored();
    });
  }
  return now;
}
// The page is going away: a lock is granted only later, when the page may
// no longer run, so what still waits is stored at once, without it. The
// save as the page was hidden came first and held the lock, so this is
// only what changed since (mostly nothing); the merge with the storage as
// this tab sees it still keeps the other tabs' entries it has been told of.
export function storeWaitingNow() {
  for (const name of Array.from(waiting.keys())) storeWaiting(name);
  allStored();
}
window.addEventListener('storage', function (event) {
  if (!game.ready || (event.key !== null && !event.key.startsWith(storagePrefix))) return;
  takeStoredFiles();
});
// Before the game starts: the kept files into its directory.
export function restoreFiles() {
  for (const name of storedNames()) {
    const text = storedText(name);
    if (text === null) continue;
    known[name] = text;
    Module.FS.writeFile('/' + name, base64ToBytes(text));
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

