// The screen as the player sees it at each window size and zoom, and what the
// page redraws: whole-number scales sharp, the PC's 4:3 picture where the
// window is tall enough (or square pixels, the player's choice, kept), below
// 1:1 a smooth reduction, zoomed in a larger screen, the whole page in the
// window at 1280x600, and only the changed cells' rectangle drawn again.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const b = require('./browser.js');

const EXIT = b.ascii('         EXIT         ');

// The page's parts, in CSS pixels, and whether it scrolls.
function layout(page) {
  return page.evaluate(() => {
    const box = (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.x, y: r.y, w: r.width, h: r.height, right: r.right, bottom: r.bottom };
    };
    const canvas = document.getElementById('screen');
    const parts = [canvas, document.getElementById('status'), document.getElementById('layout')]
      .concat(Array.from(document.querySelectorAll('a[href], button, select, h1, .help')))
      .filter((e) => e.offsetParent !== null);
    return {
      canvas: box(canvas),
      rendering: getComputedStyle(canvas).imageRendering,
      parts: parts.map((e) => ({ id: e.id || e.tagName, ...box(e) })),
      scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
    };
  });
}

// A window of width x height device pixels at a zoom: as the browser zooms,
// fewer CSS pixels each of more device pixels.
async function resize(page, width, height, zoom = 1) {
  await page.setViewport({ width: Math.round(width / zoom), height: Math.round(height / zoom), deviceScaleFactor: zoom });
  // The page fits the screen on the resize; a frame later it is drawn.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

async function shot(page, box) {
  const png = await page.screenshot({ clip: { x: box.x, y: box.y, width: box.w, height: box.h }, type: 'png' });
  return b.decodePng(Buffer.from(png));
}

// The raster reduced to w x h by area: each pixel of the reduction is the
// mean of the raster's pixels under it, weighted by how much of each it
// covers (a smooth reduction). Each pixel's edges are computed from its own
// index, never by adding a step to the last edge (which drifts past the
// raster's edge, 720.0000000000001 at 518 wide), and are clamped to the
// raster: the last pixel ends exactly at its edge whatever the size.
function areaReduction(rgba, w, h, sw = 720, sh = 400) {
  const out = new Float64Array(w * h * 3);
  const edge = (i, n, size) => Math.min(size, Math.max(0, (i * size) / n));
  for (let y = 0; y < h; ++y) {
    const y0 = edge(y, h, sh), y1 = edge(y + 1, h, sh);
    for (let x = 0; x < w; ++x) {
      const x0 = edge(x, w, sw), x1 = edge(x + 1, w, sw);
      const acc = [0, 0, 0];
      let covered = 0;
      for (let j = Math.floor(y0); j < Math.min(sh, Math.ceil(y1)); ++j) {
        const wy = Math.min(y1, j + 1) - Math.max(y0, j);
        for (let i = Math.floor(x0); i < Math.min(sw, Math.ceil(x1)); ++i) {
          const wx = Math.min(x1, i + 1) - Math.max(x0, i);
          for (let k = 0; k < 3; ++k) acc[k] += rgba[(j * sw + i) * 4 + k] * wx * wy;
          covered += wx * wy;
        }
      }
      for (let k = 0; k < 3; ++k) out[(y * w + x) * 3 + k] = acc[k] / covered;
    }
  }
  return out;
}
// The w x h pixels of a screenshot from (x, y).
function crop(image, x, y, w, h) {
  assert.ok(x + w <= image.width && y + h <= image.height, `${w}x${h} at ${x},${y} beyond a shot of ${image.width}x${image.height}`);
  const rgba = Buffer.alloc(w * h * 4);
  for (let j = 0; j < h; ++j) image.rgba.copy(rgba, j * w * 4, ((y + j) * image.width + x) * 4, ((y + j) * image.width + x + w) * 4);
  return { width: w, height: h, rgba };
}
// The raster with every pixel a square of m x m.
function enlarge(rgba, m) {
  const out = Buffer.alloc(720 * m * 400 * m * 4);
  for (let y = 0; y < 400 * m; ++y)
    for (let x = 0; x < 720 * m; ++x) rgba.copy(out, (y * 720 * m + x) * 4, ((Math.floor(y / m) * 720) + Math.floor(x / m)) * 4,
      ((Math.floor(y / m) * 720) + Math.floor(x / m)) * 4 + 4);
  return out;
}
// The raster reduced by dropping pixels: the one under each centre.
function nearestReduction(rgba, w, h) {
  const out = new Float64Array(w * h * 3);
  const under = (i, n, size) => Math.min(size - 1, Math.floor(((i + 0.5) * size) / n));
  for (let y = 0; y < h; ++y)
    for (let x = 0; x < w; ++x) {
      const i = under(y, h, 400) * 720 + under(x, w, 720);
      for (let k = 0; k < 3; ++k) out[(y * w + x) * 3 + k] = rgba[i * 4 + k];
    }
  return out;
}
// Mean absolute difference per channel of a screenshot from each of two
// reductions, over the pixels where those two differ (the glyphs' strokes
// and edges: elsewhere both are the same flat colour).
function differences(image, a, c) {
  let fromA = 0, fromC = 0, n = 0;
  for (let p = 0; p < image.width * image.height; ++p) {
    let apart = 0;
    for (let k = 0; k < 3; ++k) apart = Math.max(apart, Math.abs(a[p * 3 + k] - c[p * 3 + k]));
    if (apart < 32) continue;
    for (let k = 0; k < 3; ++k) {
      fromA += Math.abs(image.rgba[p * 4 + k] - a[p * 3 + k]);
      fromC += Math.abs(image.rgba[p * 4 + k] - c[p * 3 + k]);
    }
    ++n;
  }
  return { fromA: fromA / (3 * n), fromC: fromC / (3 * n), n };
}

test('the screen fits the window: whole-number scales sharp, a smooth reduction below 1:1', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    const grid = await b.waitForScreen(page, 25, 29, EXIT);
    const raster = b.referencePixels(grid);

    // The sizes a player's window has: the whole page in the window without
    // scrolling, the screen at the largest whole scale that fits, 4:3 (540
    // rows for each 400) where the window is tall enough for that at the
    // same scale.
    for (const [width, height, scale, rows] of [[1280, 600, 1, 540], [1366, 768, 1, 540], [1920, 1000, 2, 400],
      [1920, 1080, 2, 540], [2560, 1400, 3, 400]]) {
      await resize(page, width, height);
      const l = await layout(page);
      const where = `${width}x${height}: ${JSON.stringify(l)}`;
      assert.deepStrictEqual([l.canvas.w, l.canvas.h], [720 * scale, rows * scale], where);
      assert.strictEqual(l.rendering, 'pixelated', where);
      assert.deepStrictEqual(await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]), [720, 400], where);
      assert.ok(l.scroll[0] <= width && l.scroll[1] <= height, `the page scrolls at ${where}`);
      for (const p of l.parts) assert.ok(p.x >= 0 && p.y >= 0 && p.right <= width && p.bottom <= height, `${p.id} outside at ${where}`);
    }

    // At 2:1 every pixel of the raster is a sharp 2x2 square.
    await resize(page, 1920, 1000);
    const double = await shot(page, (await layout(page)).canvas);
    let differ = 0;
    for (let y = 0; y < 800; ++y)
      for (let x = 0; x < 1440; ++x) {
        const s = (y * 1440 + x) * 4, r = ((y >> 1) * 720 + (x >> 1)) * 4;
        if (double.rgba[s] !== raster[r] || double.rgba[s + 1] !== raster[r + 1] || double.rgba[s + 2] !== raster[r + 2]) ++differ;
      }
    assert.strictEqual(differ, 0, `${differ} pixels at 2:1 are not the raster's doubled`);

    // At 2:1 in 4:3 (1440x1080): every column doubled, and every row of the
    // picture one of the raster's, in order, each drawn two or three times
    // (nearest rows, as the PC's monitor and the desktop window show them).
    await resize(page, 1920, 1080);
    assert.strictEqual(await page.$eval('#square-pixels', (c) => c.checked), false);
    const tall = await shot(page, (await layout(page)).canvas);
    assert.deepStrictEqual([tall.width, tall.height], [1440, 1080]);
    const rowIs = (y, r) => {
      for (let x = 0; x < 1440; ++x) {
        const s = (y * 1440 + x) * 4, p = (r * 720 + (x >> 1)) * 4;
        if (tall.rgba[s] !== raster[p] || tall.rgba[s + 1] !== raster[p + 1] || tall.rgba[s + 2] !== raster[p + 2]) return false;
      }
      return true;
    };
    let unlike = 0;
    for (let y = 0; y < 1080; ++y) {
      // The raster's row under this row's centre (give or take one, for
      // where a browser rounds a centre that falls on a row's edge).
      const r = Math.floor(((y + 0.5) * 400) / 1080);
      if (![r, r - 1, r + 1].some((n) => n >= 0 && n < 400 && rowIs(y, n))) ++unlike;
    }
    assert.strictEqual(unlike, 0, `${unlike} rows of the 4:3 picture are not the raster's nearest row, doubled across`);

    // Square pixels, the player's choice: 1440x800 in the same window, and
    // kept for the next visit; unticked, 4:3 again.
    await page.click('#square-pixels');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.deepStrictEqual([(await layout(page)).canvas.w, (await layout(page)).canvas.h], [1440, 800]);
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => window.fingerfall && window.fingerfall.ready());
    await b.waitForScreen(page, 25, 29, EXIT);
    assert.strictEqual(await page.$eval('#square-pixels', (c) => c.checked), true);
    assert.deepStrictEqual([(await layout(page)).canvas.w, (await layout(page)).canvas.h], [1440, 800]);
    await page.click('#square-pixels');
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.deepStrictEqual([(await layout(page)).canvas.w, (await layout(page)).canvas.h], [1440, 1080]);
    await page.focus('#screen');

    // Below 1:1: the screen reduced smoothly, as the raster reduced by area,
    // and far from dropping pixels (which breaks strokes of the glyphs). A
    // window whose height limits the screen, and one whose width does: 548
    // wide less the page's padding gives the screen 518 pixels, a width at
    // which a reduction's steps add up past the raster's edge.
    for (const [width, height, wantWidth] of [[700, 560, null], [548, 1100, 518]]) {
      await resize(page, width, height);
      const l = await layout(page);
      const where = `${width}x${height}: ${JSON.stringify(l)}`;
      assert.ok(l.canvas.w < 720 && l.canvas.w >= 250, where);
      if (wantWidth) assert.strictEqual(l.canvas.w, wantWidth, where);
      // The controls and the status line in the window (the progress below
      // them may go on past its end).
      const status = l.parts.find((p) => p.id === 'status');
      assert.ok(l.scroll[0] <= width && status.bottom <= height, `the status line is outside at ${where}`);
      // Drawn whole on the resize, then in part as the menu's bar moves down
      // (only the rectangle of the two rows it leaves and reaches).
      for (const keys of [[], ['ArrowDown']]) {
        await b.press(page, keys);
        const now = await b.waitForScreen(page, 25, 29, EXIT);
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        const small = await shot(page, { x: l.canvas.x, y: l.canvas.y, w: Math.round(l.canvas.w), h: Math.round(l.canvas.h) });
        const want = b.referencePixels(now);
        const d = differences(small, areaReduction(want, small.width, small.height), nearestReduction(want, small.width, small.height));
        const what = `at ${small.width}x${small.height}${keys.length ? ' after ' + keys : ''}, over ${d.n} pixels of strokes: ` +
          `${d.fromA.toFixed(1)} a channel from a smooth reduction, ${d.fromC.toFixed(1)} from dropped pixels`;
        assert.ok(d.n > 1000 && d.fromA < 12 && d.fromA * 2 < d.fromC, what);
      }
    }
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});

// The browser's zoom (Ctrl +): the same window's device pixels, fewer CSS
// pixels each of more of them. What the player sees is decided in device
// pixels: the canvas's own pixels, what it covers on the display, and what
// the window holds.
test('zoomed in, the screen grows as far as the window holds it', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(page, 25, 29, EXIT);
    const shown = () => page.evaluate(() => {
      const c = document.getElementById('screen');
      const r = c.getBoundingClientRect();
      const dpr = devicePixelRatio;
      // The controls and the status line (the progress below them may go
      // on past the window's end).
      const outside = [c, document.getElementById('status')]
        .concat(Array.from(document.querySelectorAll('.controls a, .controls button, .controls select, .controls label')))
        .filter((e) => e.offsetParent !== null || e === c)
        .map((e) => [e.id || e.tagName, e.getBoundingClientRect()])
        .filter(([, b]) => b.left < 0 || b.top < 0 || b.right > innerWidth || b.bottom > innerHeight)
        .map(([id]) => id);
      return { device: [r.width * dpr, r.height * dpr], backing: [c.width, c.height], at: [r.x, r.y, r.width, r.height],
        dpr, outside, scrollWidth: document.documentElement.scrollWidth, view: [innerWidth, innerHeight] };
    });
    // A 1366x768 window: 1:1 at 100 %, where the next whole scale does not fit.
    await resize(page, 1366, 768);
    const plain = await shown();
    assert.strictEqual(plain.device[0], 720, JSON.stringify(plain));
    // Zoomed to 150 %: larger than at 100 %, each of the canvas's pixels one
    // of the display's, and the controls still in the window.
    const zoom = 1.5;
    await resize(page, 1366, 768, zoom);
    const z = await shown();
    const where = `at 150 %: ${JSON.stringify(z)}`;
    assert.strictEqual(z.dpr, zoom);
    assert.ok(z.device[0] > 720 * 1.2, where);
    assert.deepStrictEqual(z.backing, z.device.map(Math.round), where);
    assert.deepStrictEqual(z.outside, [], `outside the window ${where}`);
    assert.ok(z.scrollWidth <= z.view[0], `the page scrolls sideways ${where}`);
    // Every glyph whole: the screen at 2:1 reduced smoothly into it, far
    // from a reduction that drops pixels. The canvas's own device pixels are
    // cut from a shot of the window.
    const image = crop(b.decodePng(Buffer.from(await page.screenshot({ type: 'png' }))),
      Math.round(z.at[0] * zoom), Math.round(z.at[1] * zoom), z.backing[0], z.backing[1]);
    const raster = b.referencePixels(await b.cells(page));
    const d = differences(image, areaReduction(enlarge(raster, 2), image.width, image.height, 1440, 800),
      nearestReduction(raster, image.width, image.height));
    assert.ok(d.n > 1000 && d.fromA < 25 && d.fromA < d.fromC * 0.75,
      `${where}: ${d.fromA.toFixed(1)} from a smooth reduction, ${d.fromC.toFixed(1)} from dropped pixels over ${d.n}`);
    // A window with room for a whole scale at the zoom: 2:1 sharp in 4:3,
    // as at 100 %.
    await resize(page, 1920, 1080, 1.5);
    const sharp = await shown();
    assert.deepStrictEqual([sharp.device.map(Math.round), sharp.backing], [[1440, 1080], [720, 400]], JSON.stringify(sharp));
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});

// Every rectangle the page hands the canvas, in canvas pixels.
async function recordDraws(page) {
  await page.evaluate(() => {
    window.__rects = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, x, y, w, h) {
      window.__rects.push([x, y, w, h]);
      return put.apply(this, arguments);
    };
  });
}
const takeDraws = (page) => page.evaluate(() => window.__rects.splice(0));

test('a present draws only the rectangle of the cells that changed, and nothing when none did', async () => {
  const server = await b.serve(b.pageDir);
  const { browser, close } = await b.launch();
  try {
    const { page, errors } = await b.openGame(browser, server.url);
    await b.waitForScreen(page, 25, 29, EXIT);
    await recordDraws(page);
    // The menu standing: the game wakes when the panel's minute changes, and
    // nothing is drawn but that change of its clock (rows 1 and 2).
    await new Promise((r) => setTimeout(r, 2500));
    for (const [x, y, w, h] of await takeDraws(page)) assert.ok(y + h <= 2 * 16, `drawn ${[x, y, w, h]} at the idle menu`);
    // The menu's bar moves down one item: rows 20 and 21 of the menu's middle column.
    await b.press(page, ['ArrowDown']);
    await b.waitForCells(page, (g) => g[20][34][1] !== g[19][34][1], 'the bar on PLAY');
    await new Promise((r) => setTimeout(r, 300));
    let rects = await takeDraws(page);
    assert.ok(rects.length >= 1, 'nothing drawn');
    for (const [x, y, w, h] of rects) assert.ok(y >= 19 * 16 && y + h <= 21 * 16 && w < 720, `drawn ${[x, y, w, h]}`);
    // A game, then its pause screen: the two sweeping lines of rows 5 and 7
    // change every frame, and nothing else is drawn.
    await b.press(page, ['Enter']);
    await b.waitForCells(page, (g) => g.slice(3, 19).some((row) => row.some(([c]) => c === 254)), 'a bomb');
    await b.press(page, ['Escape']);
    await b.waitForCells(page, (g) => b.showsAt(g, 6, 15, b.ascii('The game has been halted.')), 'the pause screen');
    await new Promise((r) => setTimeout(r, 200));
    await takeDraws(page);
    await new Promise((r) => setTimeout(r, 1000));
    rects = await takeDraws(page);
    assert.ok(rects.length >= 30, `${rects.length} draws in a second of the pause screen`);
    for (const [x, y, w, h] of rects) assert.ok(y >= 4 * 16 && y + h <= 7 * 16, `drawn ${[x, y, w, h]} in the pause screen`);
    assert.deepStrictEqual(errors, []);
  } finally {
    await close();
    server.stop();
  }
});
