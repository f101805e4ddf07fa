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
    'FF-P5.TYP', 'FF-P6.TYP', 'FF-P7.TYP', 'FF-P8.TYP', 'FF-P9.TYP',
    'FF-P16.TYP', 'FF-P17.TYP', 'FF-P18.TYP', 'FF-P19.TYP', 'FF-P20.TYP',
    'FF-P21.TYP', 'FF-P22.TYP', 'FF-P23.TYP', 'FF-P24.TYP',
    'FF-P25.TYP', 'FF-P26.TYP', 'FF-P27.TYP'];
  // The files the game writes (options and hall of fame) and the browser keeps.
  const keptFile = /^FF-(C|H[0-9]{1,2})\.TYP$/;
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
  // Desynchronized: the canvas's pictures go to the display on their own,
  // not with a new frame of the whole page, which on a machine without a
  // graphics card cost as much again for every step of a bomb.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  // Keys typed while the game loads are its type-ahead.
  canvas.focus();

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
  // The progress chart (progress.js) keeps the history file the same way.
  window.fingerfallStorage = { prefix: storagePrefix, bytesToBase64: bytesToBase64, base64ToBytes: base64ToBytes };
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
  function storedText(name) {
    try {
      return localStorage.getItem(storagePrefix + name);
    } catch (e) {
      return null;
    }
  }
  // What the storage holds now into the game's directory, for the files
  // another tab wrote since this one last looked: the game's next save of
  // the hall of fame merges with them, and its next run reads them.
  function takeStoredFiles() {
    for (const name of storedNames()) {
      const text = storedText(name);
      if (text === null || text === known[name]) continue;
      known[name] = text;
      Module.FS.writeFile('/' + name, base64ToBytes(text));
    }
  }
  // The game has saved into its directory: what it changed goes to the
  // storage.
  function storeFiles() {
    const FS = Module.FS;
    for (const name of FS.readdir('/')) {
      if (!keptFile.test(name)) continue;
      let mine = bytesToBase64(FS.readFile('/' + name));
      const loaded = loadedNames.delete(name);
      if (mine === known[name]) continue;
      const stored = storedText(name);
      if (loaded) {
        // The player's own file, as loaded.
      } else if (name === optionsName && base[name] === mine) {
        // Unchanged by this tab: the stored ones stand, and the next run reads them.
        if (stored !== null) {
          FS.writeFile('/' + name, base64ToBytes(stored));
          known[name] = stored;
        }
        continue;
      } else if (stored !== null && stored !== known[name] && name !== optionsName) {
        // Another tab stored this hall of fame after this one last looked
        // (its storage event is still on its way): merged with it.
        FS.writeFile('/' + name, base64ToBytes(stored));
        known[name] = stored;
        const problem = text(Module._ff_web_merge_hall());
        if (problem) say(problem, true);
        mine = bytesToBase64(FS.readFile('/' + name));
        if (mine === stored) continue;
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
  }
  window.addEventListener('storage', function (event) {
    if (!ready || (event.key !== null && !event.key.startsWith(storagePrefix))) return;
    takeStoredFiles();
  });
  // Before the game starts: the kept files into its directory.
  function restoreFiles() {
    for (const name of storedNames()) {
      const text = storedText(name);
      if (text === null) continue;
      known[name] = text;
      Module.FS.writeFile('/' + name, base64ToBytes(text));
    }
    runStarts();
  }
  // A run of the game reads the options as they are now.
  function runStarts() {
    const options = readFile(optionsName);
    base[optionsName] = options ? bytesToBase64(options) : undefined;
  }

  // ---- The clock, held while the page is hidden ----

  function gameClockMicros() {
    const now = performance.now();
    const held = heldMs + (hiddenSince === null ? 0 : now - hiddenSince);
    return (now - held) * 1000;
  }

  // A sleep of the game: a timer, rounded up (one that fired a fraction of
  // a millisecond early would cost a second one).
  function sleep(ms, wakeOnKey, wakeUp) {
    const s = {
      wakeOnKey: wakeOnKey,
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
    s.timer = setTimeout(function () { s.wake(); }, Math.ceil(ms));
  }

  function wakeSleeper(forKey) {
    if (sleeper && (!forKey || sleeper.wakeOnKey)) sleeper.wake();
  }

  document.addEventListener('visibilitychange', function () {
    const now = performance.now();
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = now;
      if (ready) save();
      if (audio && audio.open) quietly(audio.context.suspend());
    } else {
      if (hiddenSince !== null) heldMs += now - hiddenSince;
      hiddenSince = null;
      if (audio && audio.open) quietly(audio.context.resume());
    }
    wakeSleeper(false);
  });
  window.addEventListener('pagehide', function () {
    if (ready) save();
  });

  // ---- The screen ----

  // The rectangle (x, y, w, h) of the screen's pixels changed: the canvas
  // reads it in place from the game's memory (seen anew when the memory has
  // grown, which moves it). Below 1:1 it goes to a 720x400 canvas that is
  // not shown, and from there, reduced, to the one that is.
  let screenImage = null;
  const source = document.createElement('canvas');
  source.width = 720;
  source.height = 400;
  const sourceContext = source.getContext('2d', { alpha: false });
  let reduced = false;
  // Told after each picture: what the game writes (its files, its layout)
  // it writes on its way to a picture, so a part of the page that shows
  // them looks again then, and never polls an idle game.
  const drawListeners = [];
  function draw(pixels, x, y, w, h) {
    if (!screenImage || screenImage.data.buffer !== pixels.buffer || screenImage.data.byteOffset !== pixels.byteOffset)
      screenImage = new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, 720 * 400 * 4), 720, 400);
    if (!reduced) {
      context.putImageData(screenImage, 0, 0, x, y, w, h);
    } else {
      sourceContext.putImageData(screenImage, 0, 0, x, y, w, h);
      drawReduced(x, y, w, h);
    }
    showLayout();
    for (const listener of drawListeners) listener();
    if (api.onDraw) api.onDraw();
  }

  // The screen at a whole number of device pixels for each of its own (1:1,
  // 2:1, ...), as large as fits, every pixel sharp. In a window too small
  // for 1:1 the canvas has the device pixels it covers, and the screen is
  // reduced into it smoothly (a mipmap, as a photograph is reduced), so that
  // no stroke of a glyph is dropped: the browser's own reduction of a canvas
  // takes the nearest few pixels and loses some, and nearest-neighbour
  // merges 0 with 8 and R with A. In a wide window the rest of the page is a
  // column beside the screen, in a narrow one it is below: whichever shows
  // the screen larger. Either way the controls and the status line stay in
  // the window.
  const sideMinPx = 260;
  function drawReduced(x, y, w, h) {
    const sx = canvas.width / 720, sy = canvas.height / 400;
    // The filter reaches a few pixels beyond the rectangle: it reads them,
    // and only the rectangle is written, as a whole redraw would write it.
    const m = Math.ceil(4 / Math.min(sx, sy));
    const x0 = Math.max(0, x - m), y0 = Math.max(0, y - m), x1 = Math.min(720, x + w + m), y1 = Math.min(400, y + h + m);
    const dx = Math.floor(x * sx), dy = Math.floor(y * sy);
    context.save();
    context.beginPath();
    context.rect(dx, dy, Math.ceil((x + w) * sx) - dx, Math.ceil((y + h) * sy) - dy);
    context.clip();
    context.drawImage(source, x0, y0, x1 - x0, y1 - y0, x0 * sx, y0 * sy, (x1 - x0) * sx, (y1 - y0) * sy);
    context.restore();
  }
  function fitScreen() {
    const body = document.body;
    const dpr = window.devicePixelRatio || 1;
    const viewW = document.documentElement.clientWidth, viewH = document.documentElement.clientHeight;
    const style = getComputedStyle(body);
    const padW = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    const padH = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
    // The height the page's other parts take above and below the screen.
    body.classList.remove('wide');
    const others = body.offsetHeight - canvas.offsetHeight;
    body.classList.add('wide');
    const gap = parseFloat(getComputedStyle(body).columnGap) || 0;
    const scale = function (w, h) { return Math.max(0, Math.min((w * dpr) / 720, (h * dpr) / 400)); };
    const stacked = scale(viewW - padW, viewH - others);
    const beside = scale(viewW - padW - gap - sideMinPx, viewH - padH);
    const wide = beside > stacked;
    const fit = wide ? beside : stacked;
    // Device pixels: whole multiples of 720x400 from 1:1 up, below it the
    // largest that fits at the screen's proportions (never under a tenth).
    const k = fit >= 1 ? Math.floor(fit) : Math.max(fit, 0.1);
    const width = Math.floor(720 * k), height = Math.round((width * 400) / 720);
    body.classList.toggle('wide', wide);
    body.style.setProperty('--screen-width', width / dpr + 'px');
    body.style.setProperty('--screen-height', height / dpr + 'px');
    // Its place in whole device pixels too (the text above it may end
    // between two), or every sharp pixel would straddle two of the display's.
    body.style.setProperty('--screen-left', '0px');
    body.style.setProperty('--screen-top', '0px');
    const at = canvas.getBoundingClientRect();
    const snap = function (v) { return (Math.ceil(v * dpr - 0.01) - v * dpr) / dpr + 'px'; };
    body.style.setProperty('--screen-left', snap(at.left + window.scrollX));
    body.style.setProperty('--screen-top', snap(at.top + window.scrollY));
    const backing = k < 1 ? [width, height] : [720, 400];
    if (canvas.width === backing[0] && canvas.height === backing[1]) return;
    // A new size clears the canvas and its context's settings: the whole
    // screen is drawn again.
    canvas.width = backing[0];
    canvas.height = backing[1];
    reduced = k < 1;
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    if (!screenImage) return;
    if (reduced) {
      sourceContext.putImageData(screenImage, 0, 0);
      drawReduced(0, 0, 720, 400);
    } else {
      context.putImageData(screenImage, 0, 0);
    }
  }
  fitScreen();
  window.addEventListener('resize', fitScreen);
  // Anything else that changes the page's height (a message, a control
  // shown or hidden) fits it again; the fit itself leaves the sizes as they
  // were when nothing changed, so this ends there.
  new ResizeObserver(fitScreen).observe(document.body);

  // ---- Sound: the game's renderer, played by an audio worklet ----

  // The context is closed while the game is quiet (a suspended one still
  // costs the tab about as much again as the idle game) and made anew for
  // the next sound, which the player's first key allows from then on. The
  // worklet (sound.js) runs on the browser's audio thread and asks for a
  // block whenever it holds less than two; the game's renderer, on this
  // thread, answers between two of the game's steps.
  const audioBlock = 1024;
  let audioAllowed = false;
  let audioFailed = false;
  // A promise whose failure needs no word (a context closed meanwhile).
  function quietly(promise) {
    if (promise && promise.catch) promise.catch(function () {});
  }
  function openAudio() {
    const Context = window.AudioContext;
    if (!Context || audioFailed) return;
    const ctx = new Context();
    const stats = audio ? audio.stats : { blocks: 0, soundingBlocks: 0 };
    const opened = { context: ctx, node: null, stats: stats, open: true };
    audio = opened;
    if (document.hidden) quietly(ctx.suspend());
    Module._ff_web_audio_started(ctx.sampleRate, audioBlock);
    const render = function () {
      const at = Module._ff_web_render_audio(audioBlock) >> 2;
      const out = Module.HEAPF32.slice(at, at + audioBlock);
      stats.blocks += 1;
      if (out.some(function (v) { return v !== 0; })) stats.soundingBlocks += 1;
      return out;
    };
    if (!ctx.audioWorklet) {
      // Browsers offer worklets to secure pages only (https:, or this
      // machine's own address): a page served over plain http from another
      // machine plays through the older script processor, on this thread.
      const node = ctx.createScriptProcessor(audioBlock, 0, 1);
      node.onaudioprocess = function (event) { event.outputBuffer.getChannelData(0).set(render()); };
      node.connect(ctx.destination);
      opened.node = { port: node, disconnect: function () { node.onaudioprocess = null; node.disconnect(); } };
      return;
    }
    ctx.audioWorklet.addModule('sound.js').then(function () {
      if (!opened.open) return;
      const node = new AudioWorkletNode(ctx, 'fingerfall-sound',
        { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1], processorOptions: { block: audioBlock } });
      node.port.onmessage = function () {
        if (!opened.open) return;
        const out = render();
        node.port.postMessage(out, [out.buffer]);
      };
      node.connect(ctx.destination);
      opened.node = node;
    }).catch(function (e) {
      if (!opened.open) return;
      audioFailed = true;
      closeAudio();
      say('The sound could not start: ' + e.message, true);
    });
  }
  function closeAudio() {
    if (!audio || !audio.open) return;
    audio.open = false;
    if (audio.node) {
      audio.node.port.onmessage = null;
      audio.node.disconnect();
      audio.node = null;
    }
    quietly(audio.context.close());
  }
  function startAudio() {
    if (audioAllowed || !ready) return;
    audioAllowed = true;
    openAudio();
  }
  function audioResume() {
    if (audioAllowed && !(audio && audio.open)) openAudio();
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

  // Keys typed before the game's first screen, as a terminal's type-ahead:
  // M plays in monochrome, Space skips the title.
  const early = { monochrome: false, space: false };
  canvas.addEventListener('keydown', function (event) {
    // Tab and Shift-Tab move the focus on through the page, as everywhere:
    // the game never reads Tab.
    if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) return;
    keyboardSeen();
    if (!ready) {
      if (event.key === ' ') early.space = true;
      if (event.key === 'm' || event.key === 'M') early.monochrome = true;
      if (event.key === ' ') event.preventDefault();
      return;
    }
    // Keys typed while the page is hidden never reach the game.
    if (document.hidden) return;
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
  const focusHint = 'The game pauses while it does not have the focus: click it (or Tab to it) to type.';
  // The focus gone (a click beside the game, another tab or window): a game
  // being played pauses, as Esc pauses it, and its pause screen waits for a
  // key when the player is back.
  function focusLost() {
    if (!ready) return;
    Module._ff_web_focus_lost();
    wakeSleeper(true);
  }
  canvas.addEventListener('blur', function () {
    focusLost();
    if (ready && !statusLine.textContent) say(focusHint, false);
  });
  window.addEventListener('blur', focusLost);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) focusLost();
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
    takeStoredFiles();
    const problem = text(Module._ff_web_save());
    if (problem) say(problem, true);
  }

  // What would end the game being played asks first; true to go on.
  function mayEndGame(what) {
    if (!Module._ff_web_game_in_progress()) return true;
    return window.confirm(what + ' ends the game you are playing. Go on?');
  }
  // Closing or reloading the tab ends the game being played too: the
  // browser asks first, as it does for a form not yet sent.
  window.addEventListener('beforeunload', function (e) {
    if (!ready || !Module._ff_web_game_in_progress()) return;
    e.preventDefault();
    e.returnValue = '';
  });
  function backToGame() {
    canvas.focus();
    wakeSleeper(false);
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
  document.getElementById('load-button').addEventListener('click', function () {
    if (ready) loader.click();
  });
  function layoutName(number) {
    const option = layoutOption(number);
    return option ? option.textContent : 'layout ' + number;
  }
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
  loader.addEventListener('change', function () {
    const files = Array.from(loader.files);
    loader.value = '';
    if (ready && files.length) load(files).catch(function (e) { say('The files were not loaded: ' + e.message, true); });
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

  // ---- The keyboard layout and the monochrome control under the canvas ----

  // They show what is being played; choosing a layout restarts the game on
  // it, as `fingerfall --layout` does, and monochrome restarts it with M
  // typed first, as in the terminal. The game keeps both in its options.
  const layoutChoice = document.getElementById('layout');
  const monochromeChoice = document.getElementById('monochrome');
  let monochrome = storedMonochrome();
  let monochromeRestart = false;
  monochromeChoice.checked = monochrome;
  // The options' second record is the display: 0 monochrome.
  function storedMonochrome() {
    const options = storedFile('FF-C.TYP');
    return options !== null && options.length === 10 && options[2] === 0 && options[3] === 0;
  }
  // The chooser's options are the game's own layouts, which it lists once
  // its code runs: each its name as the value, its title as the text.
  function fillLayouts() {
    if (layoutChoice.options.length > 0) return;
    for (const line of Module.UTF8ToString(Module._ff_web_layouts()).split('\n')) {
      const [number, name, title] = line.split('\t');
      if (!name) continue;
      const option = document.createElement('option');
      option.value = name;
      option.dataset.number = number;
      option.textContent = title;
      layoutChoice.appendChild(option);
    }
  }
  function layoutOption(number) {
    return Array.from(layoutChoice.options).find(function (o) { return Number(o.dataset.number) === number; });
  }
  function chosenNumber() {
    const option = layoutChoice.options[layoutChoice.selectedIndex];
    return option ? Number(option.dataset.number) : -1;
  }
  function showLayout() {
    if (!ready) return;
    fillLayouts();
    const number = Module._ff_web_layout();
    const option = layoutOption(number);
    if (document.activeElement !== layoutChoice && option && !option.selected) option.selected = true;
    const mono = Module._ff_web_monochrome();
    if (mono >= 0 && !monochromeRestart) monochrome = mono === 1;
    if (monochromeChoice.checked !== monochrome) monochromeChoice.checked = monochrome;
  }
  layoutChoice.addEventListener('change', function () {
    if (!ready) return;
    if (!mayEndGame('A new layout')) {
      const option = layoutOption(Module._ff_web_layout());
      if (option) option.selected = true;
      backToGame();
      return;
    }
    Module._ff_web_choose_layout(chosenNumber());
    backToGame();
  });
  monochromeChoice.addEventListener('change', function () {
    if (!ready) return;
    if (!mayEndGame(monochromeChoice.checked ? 'Monochrome' : 'Colour')) {
      monochromeChoice.checked = monochrome;
      backToGame();
      return;
    }
    monochrome = monochromeChoice.checked;
    monochromeRestart = true;
    Module._ff_web_restart();
    backToGame();
  });

  // The keys the page types ahead of each run (bit 0 M, bit 1 Space).
  let runs = 0;
  function typeAhead() {
    if (runs > 0) runStarts();
    runs += 1;
    monochromeRestart = false;
    const keys = (monochrome || early.monochrome ? 1 : 0) | (early.space ? 2 : 0);
    early.monochrome = early.space = false;
    return keys;
  }

  function programEnded(status, message) {
    if (status < 0) {
      if (endedNote) say('', false);
      return;
    }
    if (runs === 0) {
      // The address's arguments were refused before the game started.
      canvas.hidden = true;
      document.getElementById('refused-text').textContent = message;
      document.getElementById('refused').hidden = false;
      document.getElementById('refused-back').focus();
      return;
    }
    const why = message ? message + '. ' : '';
    say(why + 'The game has ended. Press a key on the game to play again (M: in monochrome).', status !== 0);
    endedNote = true;
  }

  // ---- Full screen, and a device without a keyboard ----

  const fullScreen = document.getElementById('full-screen');
  if (!document.fullscreenEnabled) fullScreen.hidden = true;
  fullScreen.addEventListener('click', function () {
    const done = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
    done.catch(function (e) { say('Full screen was refused: ' + e.message, true); }).finally(function () { canvas.focus(); });
  });
  document.addEventListener('fullscreenchange', function () {
    fullScreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });
  // A touch screen alone (no mouse or trackpad, none of a keyboard's keys
  // typed yet) is taken for a device without a keyboard.
  const keyboardNote = document.getElementById('keyboard-note');
  function keyboardSeen() {
    keyboardNote.hidden = true;
  }
  if (window.matchMedia && matchMedia('(any-pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches)
    keyboardNote.hidden = false;

  // Installed, and a reload plays without the network: sw.js keeps the
  // page's files.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    // Refused (a private window, storage turned off): the page still plays
    // online, as it did before.
    navigator.serviceWorker.register('sw.js').catch(function () {});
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
      return audio ? { state: audio.open ? audio.context.state : 'closed', sampleRate: audio.context.sampleRate,
        blocks: audio.stats.blocks, soundingBlocks: audio.stats.soundingBlocks } : null;
    },
    gameClockMicros: gameClockMicros,
    whenDrawn: function (listener) { drawListeners.push(listener); },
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
    // Said when the game asks for it (preRun); a game that never starts
    // leaves no unhandled failure behind.
    paragraphs[name].catch(function () {});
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
      typeAhead: typeAhead,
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
