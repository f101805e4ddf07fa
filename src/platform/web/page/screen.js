// The game's screen on the canvas: its pixels drawn as the game changes
// them, at the largest size the window allows.

export const canvas = document.getElementById('screen');
// Desynchronized: the canvas's pictures go to the display on their own,
// not with a new frame of the whole page, which on a machine without a
// graphics card cost as much again for every step of a bomb.
const context = canvas.getContext('2d', { alpha: false, desynchronized: true });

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

