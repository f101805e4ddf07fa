// The browser's storage of the game's files: the exact bytes of each, as
// Base64 text under one prefix, each with its generation (one more at every
// store). localStorage can be read at once (start-up, a page going away);
// the same records in IndexedDB are what a tab reads inside a file's lock.
import { say } from './status.js';

export const storagePrefix = 'fingerfall:file:';
const generationPrefix = 'fingerfall:generation:';
// The files the game writes (options and hall of fame) and the browser keeps.
export const keptFile = /^FF-(C|H[0-9]{1,2})\.TYP$/;

export function bytesToBase64(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
}
export function base64ToBytes(text) {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
  return bytes;
}
export function storedText(name) {
  try {
    return localStorage.getItem(storagePrefix + name);
  } catch (e) {
    return null;
  }
}
export function storedFile(name) {
  const text = storedText(name);
  try {
    return text === null ? null : base64ToBytes(text);
  } catch (e) {
    return null;  // not Base64: no file the page stored
  }
}
// The kept files the storage holds.
export function storedNames() {
  const names = [];
  try {
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (key.startsWith(storagePrefix) && keptFile.test(key.slice(storagePrefix.length)))
        names.push(key.slice(storagePrefix.length));
    }
  } catch (e) {
    say('This browser keeps no storage for the page: the hall of fame and the options last only until it is closed.', true);
  }
  return names;
}

// A file's generation as this tab's localStorage shows it (0 before
// generations were kept).
export function storedGeneration(name) {
  try {
    return Number(localStorage.getItem(generationPrefix + name)) || 0;
  } catch (e) {
    return 0;
  }
}

// Each window's localStorage is its own copy, which the browser brings up to
// date a moment after another window writes: a window whose lock turn comes
// may still see the storage without the last write of the window that held
// the lock before it. IndexedDB has one copy for every window, and a
// transaction sees every one that completed before it started, so the
// holder of a file's lock reads the file there, and stores it there before
// it lets the lock go.
const database = new Promise(function (resolve) {
  let request;
  try {
    request = indexedDB.open('fingerfall', 1);
  } catch (e) {
    resolve(null);
    return;
  }
  request.onupgradeneeded = function () { request.result.createObjectStore('files'); };
  request.onsuccess = function () {
    const db = request.result;
    // A later version of the page needs the database: this one lets it go.
    db.onversionchange = function () { db.close(); };
    resolve(db);
  };
  request.onerror = request.onblocked = function () { resolve(null); };
});
let openDatabase = null;
database.then(function (db) { openDatabase = db; });

function recordsOf(db, names) {
  return new Promise(function (resolve) {
    const found = {};
    try {
      const files = db.transaction('files').objectStore('files');
      const request = names === null ? files.getAllKeys() : null;
      const read = function (keys) {
        const tx = files.transaction;
        for (const name of keys) {
          const r = files.get(name);
          r.onsuccess = function () { if (r.result) found[name] = r.result; };
        }
        tx.oncomplete = function () { resolve(found); };
        tx.onerror = tx.onabort = function () { resolve(found); };
      };
      if (request) request.onsuccess = function () { read(request.result.map(String)); };
      else read(names);
      if (request) request.onerror = function () { resolve(found); };
    } catch (e) {
      resolve(found);
    }
  });
}

// The newest copy of each named file (every kept file when `names` is null):
// { name: { text, generation } }, IndexedDB's unless this tab's
// localStorage holds a later generation (a page going away stored it there
// at once and IndexedDB may never have had it), or other bytes under the
// same one (a page of an earlier build, open while the page was updated,
// writes no generation).
export async function newestStored(names) {
  const db = await database;
  const records = db ? await recordsOf(db, names) : {};
  const all = new Set(names === null ? storedNames().concat(Object.keys(records)) : names);
  const newest = {};
  for (const name of all) {
    if (!keptFile.test(name)) continue;
    const text = storedText(name);
    const generation = storedGeneration(name);
    const record = records[name];
    if (record && (text === null || record.generation > generation ||
        (record.generation === generation && record.text === text))) newest[name] = record;
    else if (text !== null) newest[name] = { text: text, generation: generation };
  }
  return newest;
}

// Keeps a file in both stores. Resolves to '' once it is kept (in
// IndexedDB, or in localStorage where there is no IndexedDB), or to why
// neither kept it. Its localStorage copy is written at once.
export function keepFile(name, text, generation) {
  let localProblem = '';
  try {
    localStorage.setItem(storagePrefix + name, text);
    localStorage.setItem(generationPrefix + name, String(generation));
  } catch (e) {
    localProblem = e.message || String(e);
    // Half written, the copy would claim a generation its text may not have.
    try {
      localStorage.removeItem(generationPrefix + name);
    } catch (e2) {}
  }
  const db = openDatabase;
  if (!db) return Promise.resolve(localProblem);
  return new Promise(function (resolve) {
    try {
      const tx = db.transaction('files', 'readwrite');
      tx.objectStore('files').put({ text: text, generation: generation }, name);
      tx.oncomplete = function () { resolve(''); };
      tx.onabort = function () { resolve(localProblem || (tx.error ? tx.error.message : 'the write was abandoned')); };
      // Sent now: a page going away may not run again to end it.
      if (tx.commit) tx.commit();
    } catch (e) {
      resolve(localProblem || e.message || String(e));
    }
  });
}
