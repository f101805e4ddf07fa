// The game's screen on the canvas: its pixels drawn as the game changes
// them, at the largest size the window allows.

export const canvas = document.getElementById('screen');
// Desynchronized: the canvas's pictures go to the display on their own,
// not with a new frame of the whole page, which on a machine without a
// graphics card cost as much again for every step of a bomb.
const context = canvas.getContext('2d', { alpha: false, desynchronized: true });

// The rectangle (x, y, w, h) of the screen's pixels changed: the canvas
// reads it in place from the game's memory (seen anew when the memory has
// grown, which moves it). At a size that is no whole scale it goes to a
// 720x400 canvas that is not shown, from there (above 1:1) to one of the
// next whole scale, every pixel a square of pixels, and from that, reduced,
// to the one that is.
let screenImage = null;
const source = document.createElement('canvas');
source.width = 720;
source.height = 400;
const sourceContext = source.getContext('2d', { alpha: false });
let reduced = false;
const enlarged = document.createElement('canvas');
const enlargedContext = enlarged.getContext('2d', { alpha: false });
let enlargement = 1;
// Told after each picture: what the game writes (its files, its layout)
// it writes on its way to a picture, so a part of the page that shows
// them looks again then, and never polls an idle game.
const drawListeners = [];
export function whenDrawn(listener) {
  drawListeners.push(listener);
}
// One more, set and unset by measurements (the page's `onDraw`).
export const drawHook = { onDraw: null };
export function draw(pixels, x, y, w, h) {
  if (!screenImage || screenImage.data.buffer !== pixels.buffer || screenImage.data.byteOffset !== pixels.byteOffset)
    screenImage = new ImageData(new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, 720 * 400 * 4), 720, 400);
  if (!reduced) {
    context.putImageData(screenImage, 0, 0, x, y, w, h);
  } else {
    sourceContext.putImageData(screenImage, 0, 0, x, y, w, h);
    drawReduced(x, y, w, h);
  }
  for (const listener of drawListeners) listener();
  if (drawHook.onDraw) drawHook.onDraw();
}

// The screen at a whole number of device pixels for each of its own (1:1,
// 2:1, ...), as large as fits, every pixel sharp. Where the window is tall
// enough for it at that scale, the picture is the PC's 4:3, as its monitor
// showed the 720x400 mode and as the desktop window shows it: whole columns
// across, each row drawn two or three times down (nearest rows: 400 of
// them in 540 for each step of scale), unless the player keeps the square
// picture. In a window too small
// for 1:1 the canvas has the device pixels it covers, and the screen is
// reduced into it smoothly (a mipmap, as a photograph is reduced), so that
// no stroke of a glyph is dropped: the browser's own reduction of a canvas
// takes the nearest few pixels and loses some, and nearest-neighbour
// merges 0 with 8 and R with A. In a wide window the rest of the page is a
// column beside the screen, in a narrow one it is below: whichever shows
// the screen larger. Either way the controls and the status line stay in
// the window.
const sideMinPx = 260;
const squareKey = 'fingerfall:page:square-pixels';
const squareChoice = document.getElementById('square-pixels');
function storedSquare() {
  try {
    return localStorage.getItem(squareKey) === '1';
  } catch (e) {
    return false;
  }
}
squareChoice.checked = storedSquare();
squareChoice.addEventListener('change', function () {
  try {
    if (squareChoice.checked) localStorage.setItem(squareKey, '1');
    else localStorage.removeItem(squareKey);
  } catch (e) {
    // Not kept (storage refused): this visit shows it all the same.
  }
  fitScreen();
});
window.addEventListener('storage', function (e) {
  if (e.key !== squareKey) return;
  squareChoice.checked = storedSquare();
  fitScreen();
});
function drawReduced(x, y, w, h) {
  let from = source, m = 1;
  if (enlargement > 1) {
    m = enlargement;
    enlargedContext.drawImage(source, x, y, w, h, x * m, y * m, w * m, h * m);
    from = enlarged;
  }
  const sx = canvas.width / 720, sy = canvas.height / 400;
  // The filter reaches a few pixels beyond the rectangle: it reads them,
  // and only the rectangle is written, as a whole redraw would write it.
  const e = Math.ceil(4 / Math.min(sx, sy));
  const x0 = Math.max(0, x - e), y0 = Math.max(0, y - e), x1 = Math.min(720, x + w + e), y1 = Math.min(400, y + h + e);
  const dx = Math.floor(x * sx), dy = Math.floor(y * sy);
  context.save();
  context.beginPath();
  context.rect(dx, dy, Math.ceil((x + w) * sx) - dx, Math.ceil((y + h) * sy) - dy);
  context.clip();
  context.drawImage(from, x0 * m, y0 * m, (x1 - x0) * m, (y1 - y0) * m, x0 * sx, y0 * sy, (x1 - x0) * sx, (y1 - y0) * sy);
  context.restore();
}
function fitScreen() {
  const body = document.body;
  const dpr = window.devicePixelRatio || 1;
  const viewW = document.documentElement.clientWidth, viewH = document.documentElement.clientHeight;
  const style = getComputedStyle(body);
  const padW = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
  // The height the page's other parts take above and below the screen, as
  // far as the status line: the progress below it may go on past the
  // window's end (a long history would otherwise shrink the screen).
  body.classList.remove('wide');
  const statusLine = document.getElementById('status');
  const others = statusLine.getBoundingClientRect().bottom - body.getBoundingClientRect().top +
    parseFloat(getComputedStyle(statusLine).marginBottom) + parseFloat(style.paddingBottom) - canvas.offsetHeight;
  body.classList.add('wide');
  const gap = parseFloat(getComputedStyle(body).columnGap) || 0;
  // The scale of a picture 720 x `tall` device pixels at 1:1 in w x h CSS
  // pixels, stacked with the rest of the page or beside it.
  const scale = function (w, h, tall) { return Math.max(0, Math.min((w * dpr) / 720, (h * dpr) / tall)); };
  const fits = function (tall) {
    return { stacked: scale(viewW - padW, viewH - others, tall), beside: scale(viewW - padW - gap - sideMinPx, viewH, tall) };
  };
  // The largest whole scale either way; at the same scale the column
  // beside, which keeps more of the page in the window.
  const wholeFit = function (f) {
    const w = Math.max(Math.floor(f.stacked), Math.floor(f.beside));
    return { whole: w, wide: Math.floor(f.beside) >= w };
  };
  const square = fits(400);
  const best = Math.max(square.stacked, square.beside);
  const sharp = wholeFit(square);
  // Device pixels: whole multiples of 720x400 from 1:1 up, below it the
  // largest that fits at the screen's proportions (never under a tenth).
  // Zoomed in (Ctrl +), the page's 720 CSS pixels are more device pixels
  // than the whole scale that fits: the screen then grows with the zoom as
  // everything else on the page does, as far as it fits, the next whole
  // scale reduced smoothly into it.
  const whole = sharp.whole;
  const k = whole >= 1 && whole >= Math.min(best, dpr) ? whole : Math.max(Math.min(best, Math.max(dpr, 1)), 0.1);
  const tall = k >= 1 && k === whole && !squareChoice.checked && wholeFit(fits(540)).whole >= k ? wholeFit(fits(540)) : null;
  const wide = tall ? tall.wide : k === whole ? sharp.wide : square.beside > square.stacked;
  const width = Math.floor(720 * k), height = tall ? 540 * k : Math.round((width * 400) / 720);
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
  const smooth = k !== whole;
  const backing = smooth ? [width, height] : [720, 400];
  if (canvas.width === backing[0] && canvas.height === backing[1]) return;
  // A new size clears the canvas and its context's settings: the whole
  // screen is drawn again.
  canvas.width = backing[0];
  canvas.height = backing[1];
  reduced = smooth;
  enlargement = smooth && k > 1 ? Math.ceil(k) : 1;
  if (enlargement > 1 && enlarged.width !== 720 * enlargement) {
    enlarged.width = 720 * enlargement;
    enlarged.height = 400 * enlargement;
  }
  enlargedContext.imageSmoothingEnabled = false;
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
// The browser's zoom (or a window moved to another display) changes the
// device pixels of a CSS pixel, with or without a resize: each change is
// seen by a query for the ratio of the moment, asked anew after it.
function watchPixelRatio() {
  if (!window.matchMedia) return;
  const query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
  query.addEventListener('change', function () {
    fitScreen();
    watchPixelRatio();
  }, { once: true });
}
watchPixelRatio();
// Anything else that changes the page's height (a message, a control
// shown or hidden) fits it again; the fit itself leaves the sizes as they
// were when nothing changed, so this ends there.
new ResizeObserver(fitScreen).observe(document.body);

