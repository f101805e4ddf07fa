// The game's sound on the browser's audio thread: plays the blocks the page
// renders (page.js) and asks for the next whenever it holds less than two,
// so that the page's thread, busy with a bomb's step, is never waited for.
// Nothing to play: silence, and the sound catches up from where it stands.
'use strict';

class FingerfallSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.block = options.processorOptions.block;
    this.queue = [];
    this.at = 0;        // samples of queue[0] already played
    this.held = 0;      // samples queued, less those played
    this.asked = 0;     // blocks asked for and not yet come
    this.port.onmessage = (event) => {
      this.queue.push(event.data);
      this.held += event.data.length;
      this.asked -= 1;
    };
    this.ask();
  }

  ask() {
    while (this.held + this.asked * this.block < 2 * this.block) {
      this.asked += 1;
      this.port.postMessage(0);
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let i = 0;
    while (i < out.length && this.queue.length) {
      const block = this.queue[0];
      const n = Math.min(out.length - i, block.length - this.at);
      out.set(block.subarray(this.at, this.at + n), i);
      i += n;
      this.at += n;
      this.held -= n;
      if (this.at === block.length) {
        this.queue.shift();
        this.at = 0;
      }
    }
    out.fill(0, i);
    this.ask();
    return true;
  }
}

registerProcessor('fingerfall-sound', FingerfallSound);
