// The keyboard layout: the player's own, as the browser tells it, and the
// chooser and the monochrome control under the canvas.
import { Module, game, text, mayEndGame } from './game.js';
import { storedFile } from './storage.js';
import { whenDrawn } from './screen.js';
import { backToGame } from './keys.js';
import { wakeSleeper } from './clock.js';

// What each key types on the player's keyboard, by KeyboardEvent.code, as
// the browser's layout map tells it (where it has one), so that a first
// run starts on the layout the player has. Read once, before the game
// starts; a browser that takes long to answer is not waited for.
let layoutMap = null;
export function readLayoutMap() {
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
export function layoutKey(code) {
  const key = layoutMap && layoutMap.get(code);
  return typeof key === 'string' ? key : '';
}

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
  for (const line of text(Module._ff_web_layouts()).split('\n')) {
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
// What the controls last showed: the game's calls and the list are looked
// at again only when the game plays something else (a picture comes 60
// times a second at the pause screen).
let shownNumber = null, shownMono = null;
function showLayout() {
  if (!game.ready) return;
  const number = Module._ff_web_layout();
  const mono = Module._ff_web_monochrome();
  if (number === shownNumber && mono === shownMono && !monochromeRestart) return;
  fillLayouts();
  const option = layoutOption(number);
  if (document.activeElement !== layoutChoice) {
    if (option && !option.selected) option.selected = true;
    shownNumber = number;
  }
  if (mono >= 0 && !monochromeRestart) {
    monochrome = mono === 1;
    shownMono = mono;
  }
  if (monochromeChoice.checked !== monochrome) monochromeChoice.checked = monochrome;
}
// A new layout is taken when the player commits to it: a click in the open
// list, Enter, or leaving the list. Arrowing through the closed list (which
// changes its value at each step) only shows the titles: a restart at each
// step would end the game being played and take the keys to the canvas
// half-way through the list.
let arrowing = false;
function commitLayout(backToTheGame) {
  arrowing = false;
  if (!game.ready) return;
  const number = chosenNumber();
  if (number < 0 || number === Module._ff_web_layout()) {
    if (backToTheGame) backToGame();
    return;
  }
  if (!mayEndGame('A new layout')) {
    const option = layoutOption(Module._ff_web_layout());
    if (option) option.selected = true;
  } else {
    Module._ff_web_choose_layout(number);
  }
  if (backToTheGame) backToGame();
  else wakeSleeper(false);
}
const listKeys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown'];
layoutChoice.addEventListener('keydown', function (event) {
  if (event.key === 'Enter') {
    event.preventDefault();
    commitLayout(true);
  } else if (event.altKey || event.key === ' ' || event.key === 'F4') {
    // The list opens: what is picked in it is a commit.
    arrowing = false;
  } else if (listKeys.includes(event.key)) {
    arrowing = true;
  } else if (event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey && event.key !== ' ') {
    // Typing a title's first letters moves through the closed list too.
    arrowing = true;
  }
});
layoutChoice.addEventListener('mousedown', function () { arrowing = false; });
layoutChoice.addEventListener('change', function () {
  if (!arrowing) commitLayout(true);
});
// Tab or a click elsewhere after arrowing: the layout shown is the choice;
// the focus goes where the player sent it.
layoutChoice.addEventListener('blur', function () {
  if (arrowing) commitLayout(false);
  shownNumber = null;
});
monochromeChoice.addEventListener('change', function () {
  if (!game.ready) return;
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

// A layout's title, as the chooser shows it.
export function layoutName(number) {
  const option = layoutOption(number);
  return option ? option.textContent : 'layout ' + number;
}
// The game shows what it plays after each picture.
whenDrawn(showLayout);

// A run starts: whether it plays in monochrome.
export function monochromeRun() {
  monochromeRestart = false;
  return monochrome;
}
