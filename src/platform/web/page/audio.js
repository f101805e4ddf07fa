// The game's sound: its renderer, played by an audio worklet.
import { Module, game } from './game.js';
import { say } from './status.js';

let audio = null;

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
export function quietly(promise) {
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
export function startAudio() {
  if (audioAllowed || !game.ready) return;
  audioAllowed = true;
  openAudio();
}
export function audioResume() {
  if (audioAllowed && !(audio && audio.open)) openAudio();
}
export function audioSuspend() {
  closeAudio();
}


// The page hidden or shown again: a context open is held, or goes on.
export function holdAudio(hidden) {
  if (audio && audio.open) quietly(hidden ? audio.context.suspend() : audio.context.resume());
}

// The sound so far: the context's state and the blocks pulled, in all and
// with something to hear.
export function audioState() {
  return audio ? { state: audio.open ? audio.context.state : 'closed', sampleRate: audio.context.sampleRate,
    blocks: audio.stats.blocks, soundingBlocks: audio.stats.soundingBlocks } : null;
}
