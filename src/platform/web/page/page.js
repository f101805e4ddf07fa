// The page around the game: loads it, gives it the canvas, the keys, the
// sound and the storage, and offers the data files for download and upload.
// The game's calls into this file come through library.js (Module.ffPage).
'use strict';

(function () {
  // The program's arguments, decided here and nowhere else: each `arg`
  // parameter of the page's address is one argument, in order
  // (index.html?arg=--help).
  function programArguments() {
    return new URLSearchParams(location.search).getAll('arg');
  }

  // The paragraph files the build puts beside the page.
  const paragraphFiles = ['FF-P0.TYP', 'FF-P1.TYP', 'FF-P2.TYP', 'FF-P3.TYP', 'FF-P4.TYP',
    'FF-P5.TYP', 'FF-P6.TYP', 'FF-P7.TYP', 'FF-P8.TYP', 'FF-P9.TYP'];
  // The files the game writes (options and hall of fame) and the browser keeps.
  const keptFile = /^FF-(C|H[0-9])\.TYP$/;
  const storagePrefix = 'fingerfall:file:';

  // The game's code is compiled from here on, on the browser's own threads,
  // while the rest of the page and emscripten's loader are set up on this
  // one; emscripten's loader would ask for it only once it has run itself.
  // A server that does not call the file application/wasm gets it compiled
  // from its bytes instead.
  const gameCode = (function () {
    const wasm = 'fingerfall.wasm';
    const fromBytes = function () {
      return fetch(wasm, { credentials: 'same-origin' })
        .then(function (r) {
          if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
          return r.arrayBuffer();
        })
        .then(function (bytes) { return WebAssembly.compile(bytes); });
    };
    if (!WebAssembly.compileStreaming) return fromBytes();
    return WebAssembly.compileStreaming(fetch(wasm, { credentials: 'same-origin' })).catch(fromBytes);
  })();

  const canvas = document.getElementById('screen');
  const statusLine = document.getElementById('status');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(720, 400);

  let ready = false;
  // The note that the game has ended stays until the next run starts; any
  // other message stays until the next one.
  let endedNote = false;
  let sleeper = null;
  let audio = null;
  let hiddenSince = document.hidden ? performance.now() : null;
  let heldMs = 0;

  function say(text, isError) {
    endedNote = false;
    statusLine.textContent = text;
    statusLine.className = isError ? 'error' : '';
  }

  // ---- Storage: the exact bytes of each file, as Base64 text ----

  function bytesToBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  function base64ToBytes(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }
  function storedFile(name) {
    try {
      const text = localStorage.getItem(storagePrefix + name);
      return text === null ? null : base64ToBytes(text);
    } catch (e) {
      return null;
    }
  }
  function storedNames() {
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
  let storageWarned = false;
  function storeFiles() {
    const FS = Module.FS;
    for (const name of FS.readdir('/')) {
      if (!keptFile.test(name)) continue;
      const bytes = FS.readFile('/' + name);
      try {
        localStorage.setItem(storagePrefix + name, bytesToBase64(bytes));
      } catch (e) {
        if (!storageWarned) say('The browser refused to keep ' + name + ': ' + e.message, true);
        storageWarned = true;
      }
    }
  }
  // Before the game starts: the kept files into its directory.
  function restoreFiles() {
    for (const name of storedNames()) {
      const bytes = storedFile(name);
      if (bytes) Module.FS.writeFile('/' + name, bytes);
    }
  }

  // ---- The clock, held while the page is hidden ----

  function gameClockMicros() {
    const now = performance.now();
    const held = heldMs + (hiddenSince === null ? 0 : now - hiddenSince);
    return (now - held) * 1000;
  }

  // A sleep of the game. Waiting for a key can end a little late; any other
  // sleep times a frame or a bomb's step, so it ends on time: a timer to
  // within 2 ms of the end, then the page's own message queue, which browsers
  // do not hold back as they hold back timers, for the rest.
  const precision = new MessageChannel();
  precision.port1.onmessage = function () {
    if (sleeper && sleeper.precise) sleeper.wake();
  };
  function sleep(ms, wakeOnKey, wakeUp) {
    const s = {
      wakeOnKey: wakeOnKey,
      precise: false,
      timer: 0,
      done: false,
      wake: function () {
        if (this.done) return;
        this.done = true;
        clearTimeout(this.timer);
        if (sleeper === this) sleeper = null;
        wakeUp();
      },
    };
    sleeper = s;
    if (ms < 0) return;  // until the page is shown again
    if (wakeOnKey) {
      // Rounded up: a timer that fired a fraction of a millisecond early
      // would cost a second one.
      s.timer = setTimeout(function () { s.wake(); }, Math.ceil(ms));
    } else if (ms > 2) {
      s.timer = setTimeout(function () { s.wake(); }, Math.floor(ms - 2));
    } else {
      s.precise = true;
      precision.port2.postMessage(0);
    }
  }

  function wakeSleeper(forKey) {
    if (sleeper && (!forKey || sleeper.wakeOnKey)) sleeper.wake();
  }

  document.addEventListener('visibilitychange', function () {
    const now = performance.now();
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = now;
      if (ready) save();
      if (audio && audio.node) audio.context.suspend();
    } else {
      if (hiddenSince !== null) heldMs += now - hiddenSince;
      hiddenSince = null;
      if (audio && audio.node) audio.context.resume();
    }
    wakeSleeper(false);
  });
  window.addEventListener('pagehide', function () {
    if (ready) save();
  });

  // ---- The screen ----

  // The rectangle (x, y, w, h) of the screen's pixels changed.
  function draw(pixels, x, y, w, h) {
    for (let line = y; line < y + h; ++line) {
      const at = (line * 720 + x) * 4;
      image.data.set(pixels.subarray(at, at + w * 4), at);
    }
    context.putImageData(image, 0, 0, x, y, w, h);
    showLayout();
    if (api.onDraw) api.onDraw();
  }

  // ---- Sound: the game's renderer pulled by Web Audio ----

  // The context is closed while the game is quiet (a suspended one still
  // costs the tab about as much again as the idle game) and made anew for
  // the next sound, which the player's first key allows from then on.
  const audioBlock = 1024;
  let audioAllowed = false;
  function openAudio() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    const ctx = new Context();
    // A script processor runs on the page's own thread, where the game's
    // renderer lives; it needs no second file and no shared memory, so the
    // page works from any static server.
    const node = ctx.createScriptProcessor(audioBlock, 0, 1);
    const stats = audio ? audio.stats : { blocks: 0, soundingBlocks: 0 };
    node.onaudioprocess = function (event) {
      const out = event.outputBuffer.getChannelData(0);
      const at = Module._ff_web_render_audio(out.length) >> 2;
      out.set(Module.HEAPF32.subarray(at, at + out.length));
      stats.blocks += 1;
      if (out.some(function (v) { return v !== 0; })) stats.soundingBlocks += 1;
    };
    node.connect(ctx.destination);
    if (document.hidden) ctx.suspend();
    audio = { context: ctx, node: node, stats: stats };
    Module._ff_web_audio_started(ctx.sampleRate, audioBlock);
  }
  function closeAudio() {
    if (!audio || !audio.node) return;
    audio.node.disconnect();
    audio.node.onaudioprocess = null;
    audio.context.close();
    audio.node = null;
  }
  function startAudio() {
    if (audioAllowed || !ready) return;
    audioAllowed = true;
    openAudio();
  }
  function audioResume() {
    if (audioAllowed && !(audio && audio.node)) openAudio();
  }
  function audioSuspend() {
    closeAudio();
  }

  // ---- Keys ----

  const encoder = new TextEncoder();
  // Writes texts into the game's scratch memory; returns their addresses.
  function scratch(texts) {
    const encoded = texts.map(function (t) { return typeof t === 'string' ? encoder.encode(t) : t; });
    let size = 0;
    for (const e of encoded) size += e.length + 1;
    const base = Module._ff_web_scratch(size);
    const addresses = [];
    let at = base;
    for (const e of encoded) {
      Module.HEAPU8.set(e, at);
      Module.HEAPU8[at + e.length] = 0;
      addresses.push(at);
      at += e.length + 1;
    }
    return addresses;
  }

  canvas.addEventListener('keydown', function (event) {
    // Keys typed while the page is hidden never reach the game.
    if (!ready || document.hidden) return;
    startAudio();
    const modifiers = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.shiftKey ? 4 : 0) |
      (event.metaKey ? 8 : 0) | (event.getModifierState && event.getModifierState('AltGraph') ? 16 : 0);
    const at = scratch([event.key, event.code]);
    const result = Module._ff_web_key(at[0], at[1], modifiers);
    if (result & 1) event.preventDefault();
    if (result & 2) wakeSleeper(true);
  });
  // Typing elsewhere on the page does not reach the game: say so while the
  // game does not have the focus.
  const focusHint = 'Click the game (or Tab to it) to type.';
  canvas.addEventListener('blur', function () {
    if (ready && !statusLine.textContent) say(focusHint, false);
  });
  canvas.addEventListener('focus', function () {
    if (statusLine.textContent === focusHint) say('', false);
  });
  canvas.addEventListener('pointerdown', function () {
    canvas.focus();
    startAudio();
  });

  // ---- The files under the canvas ----

  function text(address) {
    return Module.UTF8ToString(address);
  }

  function save() {
    const problem = text(Module._ff_web_save());
    if (problem) say(problem, true);
  }

  function download(hall) {
    if (!ready) return;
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
  loader.addEventListener('change', async function () {
    const files = Array.from(loader.files);
    loader.value = '';
    if (!ready || files.length === 0) return;
    const contents = [];
    for (const file of files) contents.push(new Uint8Array(await file.arrayBuffer()));
    // All are checked before any is taken: a bad one refuses them all.
    for (let i = 0; i < files.length; ++i) {
      const at = scratch([contents[i]])[0];
      const problem = text(Module._ff_web_check_file(at, contents[i].length));
      if (problem) {
        say(files[i].name + ' was not loaded: ' + problem + ' Nothing was changed.', true);
        canvas.focus();
        return;
      }
    }
    for (let i = 0; i < files.length; ++i) {
      const at = scratch([contents[i]])[0];
      Module._ff_web_load_file(at, contents[i].length);
    }
    say(files.map(function (f) { return f.name; }).join(' and ') + ' loaded: the game starts again with ' +
      (files.length > 1 ? 'them.' : 'it.'), false);
    canvas.focus();
    wakeSleeper(false);
  });

  // ---- The player's keyboard layout ----

  // What each key types on the player's keyboard, by KeyboardEvent.code, as
  // the browser's layout map tells it (where it has one), so that a first
  // run starts on the layout the player has. Read once, before the game
  // starts; a browser that takes long to answer is not waited for.
  let layoutMap = null;
  function readLayoutMap() {
    const keyboard = navigator.keyboard;
    if (!keyboard || typeof keyboard.getLayoutMap !== 'function') return Promise.resolve();
    let asked;
    try {
      asked = keyboard.getLayoutMap();
    } catch (e) {
      return Promise.resolve();
    }
    const late = new Promise(function (resolve) { setTimeout(resolve, 1000); });
    return Promise.race([Promise.resolve(asked).then(function (map) { layoutMap = map; }), late])
      .catch(function () {});
  }
  function layoutKey(code) {
    const key = layoutMap && layoutMap.get(code);
    return typeof key === 'string' ? key : '';
  }

  // ---- The keyboard layout under the canvas ----

  // It shows the layout being played, and choosing one restarts the game on
  // it, as `fingerfall --layout` does.
  const layoutChoice = document.getElementById('layout');
  function showLayout() {
    if (!ready || document.activeElement === layoutChoice) return;
    const number = Module._ff_web_layout();
    if (number >= 0 && layoutChoice.selectedIndex !== number) layoutChoice.selectedIndex = number;
  }
  layoutChoice.addEventListener('change', function () {
    if (!ready) return;
    Module._ff_web_choose_layout(layoutChoice.selectedIndex);
    canvas.focus();
    wakeSleeper(false);
  });

  function programEnded(status, message) {
    if (status < 0) {
      if (endedNote) say('', false);
      return;
    }
    const why = message ? message + '. ' : '';
    say(why + 'The game has ended. Press a key on the game to play again (M: in monochrome).', status !== 0);
    endedNote = true;
  }

  // ---- What tests and measurements read ----

  const api = {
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
    awaitingKey: function () { return ready && Module._ff_web_awaiting_key() !== 0; },
    storedFile: function (name) {
      const bytes = storedFile(name);
      return bytes ? Array.from(bytes) : null;
    },
    ready: function () { return ready; },
    // The sound so far: the context's state and the blocks pulled, in all
    // and with something to hear.
    audio: function () {
      return audio ? { state: audio.node ? audio.context.state : 'closed', sampleRate: audio.context.sampleRate,
        blocks: audio.stats.blocks, soundingBlocks: audio.stats.soundingBlocks } : null;
    },
    gameClockMicros: gameClockMicros,
    onDraw: null,
  };
  window.fingerfall = api;

  // ---- Start ----

  // The paragraphs come from the server once, with the page, fetched while
  // the game's code loads.
  const paragraphs = {};
  for (const name of paragraphFiles) {
    paragraphs[name] = fetch(name).then(function (r) {
      if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    });
  }

  window.Module = {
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
      programEnded: programEnded,
      layoutKey: layoutKey,
    },
    preRun: [function () {
      restoreFiles();
      Module.addRunDependency('layout map');
      readLayoutMap().then(function () { Module.removeRunDependency('layout map'); });
      for (const name of paragraphFiles) {
        Module.addRunDependency(name);
        paragraphs[name]
          .then(function (data) { Module.FS.writeFile('/' + name, new Uint8Array(data)); })
          .catch(function (e) { say('Could not fetch ' + name + ': ' + e.message, true); })
          .finally(function () { Module.removeRunDependency(name); });
      }
    }],
    onRuntimeInitialized: function () {
      ready = true;
      canvas.focus();
    },
    // Emscripten's loader hands over what the game imports and takes the
    // instance back.
    instantiateWasm: function (imports, receiveInstance) {
      gameCode
        .then(function (code) { return WebAssembly.instantiate(code, imports); })
        .then(function (instance) { receiveInstance(instance); })
        .catch(function (e) { say('The game could not start: ' + e.message, true); });
      return {};
    },
    print: function (t) { console.log(t); },
    printErr: function (t) { console.warn(t); },
  };

  const script = document.createElement('script');
  script.src = 'fingerfall.js';
  document.body.appendChild(script);
})();
