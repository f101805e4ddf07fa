// The keys typed on the canvas go to the game; the focus gone pauses it.
import { Module, game, scratch } from './game.js';
import { say, shown } from './status.js';
import { canvas } from './screen.js';
import { startAudio } from './audio.js';
import { wakeSleeper } from './clock.js';

// A touch screen alone (no mouse or trackpad, none of a keyboard's keys
// typed yet) is taken for a device without a keyboard.
const keyboardNote = document.getElementById('keyboard-note');
function keyboardSeen() {
  keyboardNote.hidden = true;
}
if (window.matchMedia && matchMedia('(any-pointer: coarse)').matches && !matchMedia('(any-pointer: fine)').matches)
  keyboardNote.hidden = false;

// Keys typed before the game's first screen, as a terminal's type-ahead:
// M plays in monochrome, Space skips the title.
export const early = { monochrome: false, space: false };
canvas.addEventListener('keydown', function (event) {
  // Tab and Shift-Tab move the focus on through the page, as everywhere:
  // the game never reads Tab.
  if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) return;
  keyboardSeen();
  if (!game.ready) {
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
export function focusLost() {
  if (!game.ready) return;
  Module._ff_web_focus_lost();
  wakeSleeper(true);
}
canvas.addEventListener('blur', function () {
  focusLost();
  if (game.ready && !shown()) say(focusHint, false);
});
window.addEventListener('blur', focusLost);
canvas.addEventListener('focus', function () {
  if (shown() === focusHint) say('', false);
});
canvas.addEventListener('pointerdown', function () {
  canvas.focus();
  startAudio();
});


// Done with a control: the focus back on the game, which looks again.
export function backToGame() {
  canvas.focus();
  wakeSleeper(false);
}
