// The game's code as the page's parts reach it. `Module` is emscripten's
// object: fingerfall.js, a classic script, finds it as the page's one global
// and fills in the game's memory, its files and its calls.

export const Module = (window.Module = {});

// True once the game's code runs (its calls may be made).
export const game = { ready: false };

const encoder = new TextEncoder();

// Writes texts (or bytes) into the game's scratch memory, each followed by a
// zero byte; returns their addresses.
export function scratch(texts) {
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

// The game's answer at `address`, a zero-ended text.
export function text(address) {
  return Module.UTF8ToString(address);
}

// What would end the game being played asks first; true to go on.
export function mayEndGame(what) {
  if (!Module._ff_web_game_in_progress()) return true;
  return window.confirm(what + ' ends the game you are playing. Go on?');
}
