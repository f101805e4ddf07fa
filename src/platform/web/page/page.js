// The page around the game: loads it and joins the page's parts to it (the
// screen, the keys, the sound, the storage and the files, the layout). The
// game's calls into the page come through library.js (Module.ffPage).
import { Module, game } from './game.js';
import { say, sayEnded, runStarted } from './status.js';
import { storedFile } from './storage.js';
import { gameClockMicros, holdClock, sleep, wakeSleeper } from './clock.js';
import { canvas, draw, whenDrawn, drawHook } from './screen.js';
import { audioResume, audioSuspend, audioState, holdAudio } from './audio.js';
import { early, focusLost } from './keys.js';
import { readLayoutMap, layoutKey, monochromeRun } from './layout.js';
import { restoreFiles, runStarts, storeFiles, storeWaitingNow, save } from './files.js';
import { build, pins } from './pins.js';

// The program's arguments, decided here and nowhere else: each `arg`
// parameter of the page's address is one argument, in order
// (index.html?arg=--help).
function programArguments() {
  return new URLSearchParams(location.search).getAll('arg');
}

// The paragraph files the build puts beside the page.
const paragraphFiles = ['FF-P0.TYP', 'FF-P1.TYP', 'FF-P2.TYP', 'FF-P3.TYP', 'FF-P4.TYP',
  'FF-P5.TYP', 'FF-P6.TYP', 'FF-P7.TYP', 'FF-P8.TYP', 'FF-P9.TYP',
  'FF-P10.TYP', 'FF-P11.TYP', 'FF-P12.TYP', 'FF-P13.TYP', 'FF-P14.TYP', 'FF-P15.TYP',
  'FF-P16.TYP', 'FF-P17.TYP', 'FF-P18.TYP', 'FF-P19.TYP', 'FF-P20.TYP',
  'FF-P21.TYP', 'FF-P22.TYP', 'FF-P23.TYP', 'FF-P24.TYP',
  'FF-P25.TYP', 'FF-P26.TYP', 'FF-P27.TYP'];

// Files of two builds: the page is being updated on its server.
const twoVersions = 'The page\'s files on its server are of two versions (it is being updated): ' +
  'reload the page in a moment to play the new one';
// A file refused: whether the server has it, and so gave one of another build.
function ofAnotherBuild(name) {
  return fetch(name, { cache: 'no-store' }).then(function (r) { return r.ok; }, function () { return false; });
}

// Each file's bytes are checked against the integrity this build gave them
// (pins.js, which index.html pins in turn): a file of another build is
// refused, never run beside this one's. (A page served to another machine
// over plain http has no digests to check with; its files are taken as
// they come.)
function fetchPinned(name) {
  return fetch(name, { credentials: 'same-origin' })
    .then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    })
    .then(function (bytes) {
      if (!window.crypto || !crypto.subtle) return bytes;
      return crypto.subtle.digest('SHA-256', bytes).then(function (digest) {
        let raw = '';
        for (const byte of new Uint8Array(digest)) raw += String.fromCharCode(byte);
        if ('sha256-' + btoa(raw) !== pins[name]) throw new Error(twoVersions);
        return bytes;
      });
    });
}

// The game's code is compiled from here on, on the browser's own threads,
// while the rest of the page and emscripten's loader are set up on this
// one; emscripten's loader would ask for it only once it has run itself.
const gameCode = fetchPinned('fingerfall.wasm').then(function (bytes) { return WebAssembly.compile(bytes); });

// Keys typed while the game loads are its type-ahead.
canvas.focus();

// Hidden, the page holds the game's clock and its sound and keeps its
// files; shown again, both go on. Either way the game looks again.
document.addEventListener('visibilitychange', function () {
  holdClock(document.hidden);
  if (document.hidden && game.ready) save();
  holdAudio(document.hidden);
  wakeSleeper(false);
});
window.addEventListener('pagehide', function () {
  if (!game.ready) return;
  save();
  storeWaitingNow();
});
document.addEventListener('visibilitychange', function () {
  if (document.hidden) focusLost();
});

// The keys the page types ahead of each run (bit 0 M, bit 1 Space).
let runs = 0;
function typeAhead() {
  if (runs > 0) runStarts();
  runs += 1;
  const keys = (monochromeRun() || early.monochrome ? 1 : 0) | (early.space ? 2 : 0);
  early.monochrome = early.space = false;
  return keys;
}

// The paragraph files the server did not give, each with why.
const paragraphsMissing = {};

// The game's words for a missing paragraph file are the terminal's (a file
// in a directory the player never sees): said in the page's words instead.
function inPageWords(message) {
  const missing = /no readable (FF-P[0-9]+\.TYP)/.exec(message);
  if (!missing) return message;
  const name = missing[1];
  const why = paragraphsMissing[name];
  if (why === twoVersions) return twoVersions;
  const layout = /\nthe (.*) layout was kept in/.exec(message);
  return (why ? 'The page could not fetch ' + name + ' from its server (' + why + ')'
              : name + ' from the page\'s server is not a paragraph file the game can read') +
    ': it holds the texts the game types' + (layout ? ' on the ' + layout[1] + ' layout' : '') +
    ', and the game cannot start without it. Reload the page to try again' +
    (layout ? ', or choose another layout' : '');
}

function programEnded(status, message) {
  if (status < 0) {
    runStarted();
    return;
  }
  if (runs === 0) {
    // The address's arguments were refused before the game started: no
    // game is shown, so nothing is said of its focus.
    canvas.hidden = true;
    document.getElementById('refused-text').textContent = message;
    document.getElementById('refused').hidden = false;
    document.getElementById('refused-back').focus();
    say('', false);
    return;
  }
  const words = inPageWords(message);
  if (words !== message) {
    // Another run would fail alike: no word of playing again.
    sayEnded(words + '.', true);
    return;
  }
  const why = message ? message + '. ' : '';
  sayEnded(why + 'The game has ended. Press a key on the game to play again (M: in monochrome).', status !== 0);
}

// ---- Full screen ----

const fullScreen = document.getElementById('full-screen');
if (!document.fullscreenEnabled) fullScreen.hidden = true;
fullScreen.addEventListener('click', function () {
  const done = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
  done.catch(function (e) { say('Full screen was refused: ' + e.message, true); }).finally(function () { canvas.focus(); });
});
document.addEventListener('fullscreenchange', function () {
  fullScreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
});

// Installed, and a reload plays without the network: sw.js keeps the
// page's files.
if ('serviceWorker' in navigator && window.isSecureContext) {
  // Refused (a private window, storage turned off): the page still plays
  // online, as it did before.
  navigator.serviceWorker.register('sw.js').then(function (registration) {
    // A worker for another build took over: the page goes on with the files
    // it has, and the next load is the new version's.
    registration.addEventListener('updatefound', function () {
      const worker = registration.installing;
      if (!worker) return;
      worker.addEventListener('statechange', function () {
        if (worker.state !== 'activated') return;
        caches.keys().then(function (names) {
          if (names.some(function (n) { return n.startsWith('fingerfall-page-'); }) &&
              names.indexOf('fingerfall-page-' + build) < 0)
            say('A new version of the game has come: it is taken when the page is next loaded.', false);
        }).catch(function () {});
      });
    });
    // Shown again after a while away: the server may have a new version.
    document.addEventListener('visibilitychange', function () {
      if (!document.hidden) registration.update().catch(function () {});
    });
  }).catch(function () {});
}

// ---- What tests and measurements read ----

window.fingerfall = {
  // The 80x25 cells on screen: [character code, attribute] per cell, row by row.
  cells: function () {
    const at = Module._ff_web_cells();
    const raw = Module.HEAPU8.subarray(at, at + 4000);
    const rows = [];
    for (let r = 0; r < 25; ++r) {
      const row = [];
      for (let c = 0; c < 80; ++c) row.push([raw[(r * 80 + c) * 2], raw[(r * 80 + c) * 2 + 1]]);
      rows.push(row);
    }
    return rows;
  },
  // The same as 4000 bytes, character then attribute, row by row.
  cellBytes: function () {
    const at = Module._ff_web_cells();
    return Module.HEAPU8.slice(at, at + 4000);
  },
  awaitingKey: function () { return game.ready && Module._ff_web_awaiting_key() !== 0; },
  storedFile: function (name) {
    const bytes = storedFile(name);
    return bytes ? Array.from(bytes) : null;
  },
  ready: function () { return game.ready; },
  // The build this page's files are (pins.js).
  build: build,
  // The sound so far: the context's state and the blocks pulled, in all
  // and with something to hear.
  audio: audioState,
  gameClockMicros: gameClockMicros,
  whenDrawn: whenDrawn,
  // Called after each picture, once set.
  get onDraw() { return drawHook.onDraw; },
  set onDraw(listener) { drawHook.onDraw = listener; },
};

// ---- Start ----

// The paragraphs come from the server once, with the page, fetched while
// the game's code loads.
const paragraphs = {};
for (const name of paragraphFiles) {
  paragraphs[name] = fetchPinned(name);
  // Said when the game asks for it (preRun); a game that never starts
  // leaves no unhandled failure behind.
  paragraphs[name].catch(function () {});
}

Object.assign(Module, {
  canvas: canvas,
  arguments: programArguments(),
  ffPage: {
    gameClockMicros: gameClockMicros,
    hidden: function () { return document.hidden; },
    sleep: sleep,
    draw: draw,
    audioResume: audioResume,
    audioSuspend: audioSuspend,
    storeFiles: storeFiles,
    typeAhead: typeAhead,
    programEnded: programEnded,
    layoutKey: layoutKey,
  },
  preRun: [function () {
    Module.addRunDependency('stored files');
    restoreFiles()
      .catch(function (e) { say('The kept files could not be read: ' + e.message, true); })
      .finally(function () { Module.removeRunDependency('stored files'); });
    Module.addRunDependency('layout map');
    readLayoutMap().then(function () { Module.removeRunDependency('layout map'); });
    for (const name of paragraphFiles) {
      Module.addRunDependency(name);
      paragraphs[name]
        .then(function (data) { Module.FS.writeFile('/' + name, new Uint8Array(data)); })
        .catch(function (e) { paragraphsMissing[name] = e.message; })
        .finally(function () { Module.removeRunDependency(name); });
    }
  }],
  onRuntimeInitialized: function () {
    game.ready = true;
    canvas.focus();
  },
  // Emscripten's loader hands over what the game imports and takes the
  // instance back.
  instantiateWasm: function (imports, receiveInstance) {
    gameCode
      .then(function (code) { return WebAssembly.instantiate(code, imports); })
      .then(function (instance) { receiveInstance(instance); })
      .catch(function (e) {
        say(e.message === twoVersions ? twoVersions + '.' : 'The game could not start: ' + e.message, true);
      });
    return {};
  },
  print: function (t) { console.log(t); },
  printErr: function (t) { console.warn(t); },
});

const script = document.createElement('script');
script.src = 'fingerfall.js';
script.integrity = pins['fingerfall.js'];
// Without the game's code the canvas would stay black, with no word.
script.addEventListener('error', function () {
  ofAnotherBuild('fingerfall.js').then(function (given) {
      say(given ? twoVersions + '.' : 'The game could not be loaded: the page\'s server did not give fingerfall.js, ' +
          'the game\'s code. Reload the page to try again.', true);
    });
});
document.body.appendChild(script);
