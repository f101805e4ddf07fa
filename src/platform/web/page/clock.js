// The game's clock, held while the page is hidden, and its sleeps.

let hiddenSince = document.hidden ? performance.now() : null;
let heldMs = 0;
let sleeper = null;

export function gameClockMicros() {
  const now = performance.now();
  const held = heldMs + (hiddenSince === null ? 0 : now - hiddenSince);
  return (now - held) * 1000;
}

// The page hidden or shown again: the clock stops or goes on.
export function holdClock(hidden) {
  const now = performance.now();
  if (hidden) {
    if (hiddenSince === null) hiddenSince = now;
  } else {
    if (hiddenSince !== null) heldMs += now - hiddenSince;
    hiddenSince = null;
  }
}

// A sleep of the game: a timer, rounded up (one that fired a fraction of
// a millisecond early would cost a second one).
export function sleep(ms, wakeOnKey, wakeUp) {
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

export function wakeSleeper(forKey) {
  if (sleeper && (!forKey || sleeper.wakeOnKey)) sleeper.wake();
}
