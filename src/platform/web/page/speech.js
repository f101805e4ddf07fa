// What the game's screen says, as text for a screen reader: the canvas is
// a picture, so the words of each screen (a banner, the pause, the
// results, the hall of fame) are put in a status region once they have
// stood for a moment, and a menu's bar moving says the item it reached.
// Read from the game's own screen buffer after its pictures, a few times a
// second at most; what moves without words (the bombs, the shots, the
// pause screen's dashes) says nothing.
import { Module, game } from './game.js';
import { whenDrawn } from './screen.js';

const region = document.getElementById('spoken');

// Rows 4 to 25: the panel's two rows above (its clock, the score) change on
// their own and are left to the panel.
const firstRow = 3, rows = 25, columns = 80;
let last = null;

function screen() {
  const at = Module._ff_web_cells();
  return Module.HEAPU8.slice(at + firstRow * columns * 2, at + rows * columns * 2);
}
// The words of one row's cells [from, to): letters, figures and the
// punctuation of text; the box and block glyphs read as spaces.
function words(cells, row, from, to) {
  let text = '';
  for (let c = from; c < to; ++c) {
    const code = cells[(row * columns + c) * 2];
    text += code > 32 && code < 127 ? String.fromCharCode(code) : ' ';
  }
  return text.replace(/\s+/g, ' ').trim();
}
function screenWords(cells) {
  const lines = [];
  for (let r = 0; r < rows - firstRow; ++r) {
    const line = words(cells, r, 0, columns);
    if (line) lines.push(line);
  }
  return lines.join('\n');
}
// The same characters with other colours: a menu's bar has moved. The item
// is the run of cells that took the colour fewest cells on screen have.
function barItem(was, now) {
  const count = new Map();
  for (let i = 1; i < now.length; i += 2) count.set(now[i], (count.get(now[i]) || 0) + 1);
  let best = null;
  for (let r = 0; r < rows - firstRow; ++r) {
    let from = -1, to = -1;
    for (let c = 0; c < columns; ++c) {
      const i = (r * columns + c) * 2 + 1;
      if (was[i] === now[i]) continue;
      if (from < 0) from = c;
      to = c + 1;
    }
    if (from < 0) continue;
    const colour = now[(r * columns + from) * 2 + 1];
    const text = words(now, r, from, to);
    if (text && (!best || count.get(colour) < best.rarity)) best = { text: text, rarity: count.get(colour) };
  }
  return best ? best.text : '';
}
function sameCharacters(a, b) {
  for (let i = 0; i < a.length; i += 2) if (a[i] !== b[i]) return false;
  return true;
}
function sameBytes(a, b) {
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

let said = '';
let pending = null;
function lookSoon() {
  if (pending === null) pending = setTimeout(look, 250);
}
function look() {
  pending = null;
  if (!game.ready || document.hidden) return;
  const now = screen();
  const text = screenWords(now);
  if (last && sameCharacters(last.cells, now) && !sameBytes(last.cells, now) && Module._ff_web_awaiting_key()) {
    const item = barItem(last.cells, now);
    if (item) region.textContent = item;
  }
  if (last && text === last.text && text !== said) {
    said = text;
    region.textContent = text;
  }
  // New words are said once they have stood until the next look.
  if (!last || text !== last.text) lookSoon();
  last = { cells: now, text: text };
}
whenDrawn(lookSoon);
