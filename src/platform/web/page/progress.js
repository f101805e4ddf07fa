// The player's progress below the canvas: each key's response over the games
// and the race speed, drawn as SVG from the history the game writes at every
// response chart (fingerfall-history-LAYOUT.tsv, the desktop game's file),
// with a link that downloads it.
//
// The game writes the file into its own directory, which lasts as long as
// the tab; this file keeps it in the browser's storage as the page keeps its
// other files (the exact bytes, as Base64), merging the lines of this tab's
// games into what is stored, so that two tabs playing at once both keep
// every game.
'use strict';

(function () {
  // The page's own storage of its files (page.js), which this file shares.
  const storage = window.fingerfallStorage;
  const storagePrefix = storage.prefix;
  const historyFile = /^fingerfall-history-[a-z-]+\.tsv$/;
  const keptGames = 5000;
  const shownGames = 60;
  const svgNS = 'http://www.w3.org/2000/svg';

  // ---- The history's text: stored, live, merged ----

  const decoder = new TextDecoder();
  const encoder = new TextEncoder();

  function storedText(name) {
    try {
      const text = localStorage.getItem(storagePrefix + name);
      return text === null ? null : decoder.decode(storage.base64ToBytes(text));
    } catch (e) {
      return null;
    }
  }

  function linesOf(text) {
    return text.split('\n').map(function (l) { return l.replace(/\r$/, ''); }).filter(function (l) { return l !== ''; });
  }
  const isHeader = function (line) { return line.startsWith('date\t'); };

  // What is stored, with the lines of the live file it does not have yet
  // added at the end, the last 5000 games kept.
  function merged(kept, live) {
    const liveLines = linesOf(live);
    let lines = kept === null ? [] : linesOf(kept);
    if (lines.length === 0 || !isHeader(lines[0])) {
      if (liveLines.length === 0 || !isHeader(liveLines[0])) return live;
      lines = [liveLines[0]].concat(lines);
    }
    const have = new Set(lines);
    for (const line of liveLines) {
      if (isHeader(line) || have.has(line)) continue;
      lines.push(line);
      have.add(line);
    }
    if (lines.length > keptGames + 1) lines = [lines[0]].concat(lines.slice(lines.length - keptGames));
    return lines.join('\n') + '\n';
  }

  let problem = '';
  const seen = {};
  // Takes the games this tab has written into storage; true when anything
  // changed.
  function sync() {
    const FS = window.Module && window.Module.FS;
    if (!FS || !(window.fingerfall && window.fingerfall.ready())) return false;
    let changed = false;
    let names = [];
    try {
      names = FS.readdir('/');
    } catch (e) {
      return false;
    }
    for (const name of names) {
      if (!historyFile.test(name)) continue;
      const st = FS.stat('/' + name);
      const mark = st.size + ':' + (st.mtime && st.mtime.getTime ? st.mtime.getTime() : st.mtime);
      if (seen[name] === mark) continue;
      seen[name] = mark;
      let live;
      try {
        live = decoder.decode(FS.readFile('/' + name));
      } catch (e) {
        continue;
      }
      const kept = storedText(name);
      const text = merged(kept, live);
      if (text === kept) continue;
      try {
        localStorage.setItem(storagePrefix + name, storage.bytesToBase64(encoder.encode(text)));
        problem = '';
      } catch (e) {
        problem = 'The browser refused to keep ' + name + ': ' + e.message;
      }
      changed = true;
    }
    return changed;
  }

  // ---- The history read ----

  // The game's own reader (the one fingerfall --progress uses), through the
  // game's code, so that the page and the terminal read every line alike;
  // null until the game's code is running.
  function parse(text) {
    const Module = window.Module;
    if (!(window.fingerfall && window.fingerfall.ready()) || !Module._ff_web_read_history) return null;
    const bytes = encoder.encode(text || '');
    const at = Module._ff_web_scratch(bytes.length);
    Module.HEAPU8.set(bytes, at);
    return JSON.parse(Module.UTF8ToString(Module._ff_web_read_history(at, bytes.length)));
  }

  // ---- Drawing ----

  function svg(tag, attributes, parent) {
    const e = document.createElementNS(svgNS, tag);
    for (const name in attributes) e.setAttribute(name, attributes[name]);
    if (parent) parent.appendChild(e);
    return e;
  }
  function titled(e, text) {
    svg('title', {}, e).textContent = text;
    return e;
  }
  function label(parent, x, y, text, anchor) {
    const t = svg('text', { x: x, y: y, 'text-anchor': anchor || 'start' }, parent);
    t.textContent = text;
    return t;
  }

  function duration(seconds) {
    if (seconds < 60) return seconds + ' s';
    const minutes = Math.round(seconds / 60);
    return minutes < 60 ? minutes + ' min' : Math.floor(minutes / 60) + ' h ' + (minutes % 60) + ' min';
  }
  const plural = function (n, one, many) { return n + ' ' + (n === 1 ? one : many); };

  // The best race of each game that had one, over the games.
  function raceChart(games) {
    const points = [];
    games.forEach(function (g) {
      if (g.races.length > 0) points.push({ game: g, wpm: Math.max.apply(null, g.races) });
    });
    const shown = points.slice(-shownGames);
    const width = 720, height = 130, left = 40, top = 12, bottom = 22;
    const chart = svg('svg', { id: 'race-chart', viewBox: '0 0 ' + width + ' ' + height, role: 'img' });
    titled(chart, 'Race WPM, the best race of each game');
    if (shown.length === 0) {
      label(chart, left, height / 2, 'No bonus race yet: every fourth level ends in one.');
      return chart;
    }
    const best = Math.max(10, Math.max.apply(null, shown.map(function (p) { return p.wpm; })));
    const x = function (i) { return left + (shown.length === 1 ? 0 : i * (width - left - 10) / (shown.length - 1)); };
    const y = function (v) { return top + (height - top - bottom) * (1 - v / best); };
    svg('line', { x1: left, y1: y(0), x2: width - 10, y2: y(0), class: 'axis' }, chart);
    label(chart, left - 6, y(best) + 4, String(best), 'end');
    label(chart, left - 6, y(0) + 4, '0', 'end');
    label(chart, left, height - 4, 'Race WPM, the best race of each game with one (' +
      plural(points.length, 'game', 'games') + ')');
    svg('polyline', {
      class: 'wpm',
      points: shown.map(function (p, i) { return x(i).toFixed(1) + ',' + y(p.wpm).toFixed(1); }).join(' '),
    }, chart);
    shown.forEach(function (p, i) {
      const dot = svg('circle', { cx: x(i).toFixed(1), cy: y(p.wpm).toFixed(1), r: 3, class: 'wpm', 'data-wpm': p.wpm }, chart);
      titled(dot, p.game.date + ' ' + p.game.time + ': ' + p.wpm + ' WPM');
    });
    return chart;
  }

  // Each key's bar on the response chart over the games: a row for each key
  // played, in the learning order, a cell for each game, green for a full
  // bar (Better) to red for none (Worse); the latest figure and the trend
  // of the last 10 games at the right.
  function keyChart(history) {
    const games = history.games.slice(-shownGames);
    const keys = history.keys.filter(function (k) {
      return games.some(function (g) { return g.responses[k] !== undefined; });
    });
    const cell = 10, left = 28, right = 110, top = 18;
    const width = Math.max(720, left + games.length * cell + right);
    const height = top + keys.length * (cell + 2) + 6;
    const chart = svg('svg', { id: 'key-chart', viewBox: '0 0 ' + width + ' ' + height, role: 'img' });
    titled(chart, 'Response per key over the games: its bar on the chart, 0 (worse) to 10 (better)');
    label(chart, left, 12, 'Response per key over the last ' + plural(games.length, 'game', 'games') +
      ': red is Worse, green Better');
    keys.forEach(function (key, row) {
      const y = top + row * (cell + 2);
      label(chart, left - 8, y + cell - 1, key, 'end').setAttribute('class', 'key');
      const figures = [];
      games.forEach(function (g, i) {
        const v = g.responses[key];
        if (v === undefined) return;
        figures.push(v);
        const r = svg('rect', {
          x: left + i * cell, y: y, width: cell - 1, height: cell, fill: 'hsl(' + v * 12 + ', 75%, 45%)',
          'data-key': key, 'data-game': i, 'data-value': v,
        }, chart);
        titled(r, key + ', ' + g.date + ' ' + g.time + ': ' + v + ' of 10');
      });
      // The trend as --progress gives it: the newer half of the key's last 10
      // games against the older half.
      const recent = history.games.map(function (g) { return g.responses[key]; })
        .filter(function (v) { return v !== undefined; }).slice(-10);
      const mean = function (a) { return a.reduce(function (s, v) { return s + v; }, 0) / a.length; };
      let trend = '';
      if (recent.length >= 2) {
        const half = Math.floor(recent.length / 2);
        const change = mean(recent.slice(half)) - mean(recent.slice(0, half));
        trend = change >= 0.5 ? '↑ faster' : change <= -0.5 ? '↓ slower' : '→ steady';
      }
      const t = label(chart, left + games.length * cell + 8, y + cell - 1, recent[recent.length - 1] + '  ' + trend);
      t.setAttribute('class', 'trend');
      t.setAttribute('data-key', key);
    });
    return chart;
  }

  const styles = document.createElement('style');
  styles.textContent =
    '#progress { margin: 0.6em 0; }' +
    '#progress h2 { font-size: 1em; font-weight: normal; color: #5ff; margin: 0.2em 0; }' +
    '#progress svg { display: block; width: 100%; height: auto; margin: 0.3em 0; font: 10px sans-serif; }' +
    '#progress svg text { fill: #aaa; } #progress svg text.key { fill: #fff; font-family: monospace; }' +
    '#progress .axis { stroke: #555; } #progress polyline.wpm { fill: none; stroke: #5ff; stroke-width: 2; }' +
    '#progress circle.wpm { fill: #5ff; } #progress a { color: #5ff; }';
  document.head.appendChild(styles);

  const section = document.createElement('section');
  section.id = 'progress';
  section.setAttribute('aria-label', 'Your progress');
  const files = document.querySelector('.files');
  if (files && files.parentNode) files.parentNode.insertBefore(section, files.nextSibling);
  else document.body.appendChild(section);

  function currentLayout() {
    const running = window.fingerfall && window.fingerfall.ready();
    const number = running ? window.Module._ff_web_layout() : -1;
    // The chooser's options are the game's layouts, named as --layout names
    // them (and the history files after them).
    const choice = document.getElementById('layout');
    const option = choice && Array.from(choice.options).find(function (o) { return Number(o.dataset.number) === number; });
    if (option) return option.value;
    return choice && choice.value ? choice.value : 'us';
  }

  let shownKey = null;
  let linkUrl = null;
  function render() {
    const layout = currentLayout();
    const name = 'fingerfall-history-' + layout + '.tsv';
    const text = storedText(name);
    const key = layout + '\n' + (text || '') + '\n' + problem;
    if (key === shownKey) return;
    const history = parse(text);
    if (history === null) return;  // drawn once the game's code runs
    shownKey = key;
    section.textContent = '';
    const heading = document.createElement('h2');
    heading.textContent = 'Your progress on the ' + layout + ' layout';
    section.appendChild(heading);
    const summary = document.createElement('p');
    summary.className = 'summary';
    if (history.games.length === 0) {
      summary.textContent = 'No games yet: each game you finish adds its response chart here.';
    } else {
      const seconds = history.games.reduce(function (s, g) { return s + g.seconds; }, 0);
      summary.textContent = plural(history.games.length, 'game', 'games') + ', ' + duration(seconds) + ' played' +
        (history.damaged ? ' (' + plural(history.damaged, 'damaged line', 'damaged lines') + ' skipped)' : '') + '.' +
        (history.skipped ? ' ' + plural(history.skipped, 'older line', 'older lines') + ' not read: a history keeps its last ' +
          keptGames + ' games.' : '');
    }
    section.appendChild(summary);
    if (problem) {
      const warning = document.createElement('p');
      warning.className = 'error';
      warning.style.color = '#f55';
      warning.textContent = problem;
      section.appendChild(warning);
    }
    if (history.games.length > 0) {
      section.appendChild(keyChart(history));
      section.appendChild(raceChart(history.games));
    }
    if (text !== null) {
      const link = document.createElement('a');
      link.id = 'download-history';
      link.download = name;
      if (linkUrl) URL.revokeObjectURL(linkUrl);
      linkUrl = URL.createObjectURL(new Blob([encoder.encode(text)], { type: 'text/tab-separated-values' }));
      link.href = linkUrl;
      link.textContent = 'Download the history (' + name + ')';
      section.appendChild(link);
    }
  }

  function refresh() {
    sync();
    render();
  }
  // A game adds its line at its chart, and changes its layout at a start,
  // each followed by a picture: the page looks again within a second of
  // one, and not at all while the game shows nothing new (an idle menu).
  // Another tab's games come through the storage event.
  let pending = null;
  window.fingerfall.whenDrawn(function () {
    if (pending !== null) return;
    pending = setTimeout(function () {
      pending = null;
      if (!document.hidden) refresh();
    }, 1000);
  });
  window.addEventListener('storage', function (e) {
    if (e.key && e.key.startsWith(storagePrefix)) render();
  });
  document.addEventListener('visibilitychange', function () { if (document.hidden) sync(); });
  window.addEventListener('pagehide', sync);
  window.fingerfallProgress = { refresh: refresh };
  refresh();
})();
