// The page around the game: where the canvas goes, the touch controls' view, loading every file with
// its progress, the downloads the game offers, and the offline copy (sw.js).
'use strict';
var stage = document.getElementById('stage');
var canvas = document.getElementById('canvas');
var statusLine = document.getElementById('status');
var tools = document.getElementById('tools');

// Sizes of the touch controls in millimetres, turned into CSS pixels as a phone's are: a CSS pixel
// there is about 1/160 inch whatever the device's pixel ratio (which only says how many of the
// screen's pixels make one). On a desktop screen the controls come out larger, never smaller.
var CSS_PX_PER_MM = 160 / 25.4;
var STICK_MM = 26, BUTTON_MM = 15, PAUSE_MM = 10, MENU_MM = 12, MARGIN_MM = 4;

// The place of the picture and the controls in a view of width x height CSS pixels. Without touch
// controls the picture is the largest 4:3 rectangle, centred. With them, upright, the picture is at
// the top and the controls below it; on its side, the picture fills the height and the controls
// lie over its edges.
function layOut(width, height, touch) {
  var mm = CSS_PX_PER_MM;
  var stick = STICK_MM * mm, button = BUTTON_MM * mm, pause = PAUSE_MM * mm, margin = MARGIN_MM * mm;
  var pw = Math.min(width, height * 4 / 3), ph;
  var portrait = height > width;
  if (touch && portrait) pw = Math.min(width, Math.max(0, height - stick - 2 * margin) * 4 / 3);
  ph = pw * 3 / 4;
  var picture = {x: (width - pw) / 2, y: touch && portrait ? 0 : (height - ph) / 2, w: pw, h: ph};
  var layout = {picture: picture, portrait: portrait};
  if (!touch) return layout;
  // Upright, the controls are centred in the space below the picture; on its side, at the bottom.
  var below = portrait ? picture.y + ph : 0;
  var row = portrait ? below + (height - below) / 2 : height - margin - stick / 2;
  layout.stick = {x: margin + stick / 2, y: row, d: stick};
  layout.fire = {x: width - margin - button / 2, y: row + button * 0.35, d: button};
  layout.switch = {x: width - margin - button * 1.6, y: row - button * 0.75, d: button};
  layout.pause = {x: width - margin - pause / 2, y: portrait ? below + margin + pause / 2 : margin + pause / 2, d: pause};
  // A paused game's End game and Options, side by side at the top middle of the controls' space.
  var menu = MENU_MM * mm, menuY = below + margin + menu / 2;
  layout.end = {x: width / 2 - menu * 0.65, y: menuY, d: menu};
  layout.options = {x: width / 2 + menu * 0.65, y: menuY, d: menu};
  return layout;
}

function place(element, c) {
  element.style.left = (c.x - c.d / 2) + 'px';
  element.style.top = (c.y - c.d / 2) + 'px';
  element.style.width = element.style.height = c.d + 'px';
}

// The canvas holds as many pixels as the screen shows for it, so that the game's own scaling
// (whole multiples or sharp) is what the player sees; the game reads this size for its window.
function arrange() {
  var touch = stage.classList.contains('touch');
  var layout = layOut(stage.clientWidth, stage.clientHeight, touch);
  var p = layout.picture, ratio = window.devicePixelRatio || 1;
  canvas.style.left = p.x + 'px';
  canvas.style.top = p.y + 'px';
  canvas.style.width = p.w + 'px';
  canvas.style.height = p.h + 'px';
  Module.vxCanvasWidth = Math.max(1, Math.round(p.w * ratio));
  Module.vxCanvasHeight = Math.max(1, Math.round(p.h * ratio));
  if (touch) Object.keys(pads).forEach(function(name) { place(pads[name], layout[name]); });
  // The page's own buttons go where they cover neither the picture nor the controls: upright, at the
  // bottom below the controls; on its side, down the top left edge.
  tools.style.flexDirection = touch && !layout.portrait ? 'column' : 'row';
  tools.style.top = touch && layout.portrait ? 'auto' : '8px';
  tools.style.bottom = touch && layout.portrait ? '8px' : 'auto';
  Module.vxLayout = layout;
}

// The touch controls: each finger on a control is handed to the game (src/platform/web/touch_input.cpp)
// with where it is, the stick's in its radii from the centre; the game turns them into its control word.
var TOUCH_DOWN = 0, TOUCH_MOVE = 1, TOUCH_UP = 2;
var pads = {stick: document.getElementById('stick'), fire: document.getElementById('fire'),
            switch: document.getElementById('switch'), pause: document.getElementById('pause'),
            end: document.getElementById('end'), options: document.getElementById('options')};
var knob = document.getElementById('knob');
function handTouch(control, phase, x, y) {
  if (Module._vx_touch && Module.calledRun) Module._vx_touch(control, phase, x, y);
}
Object.keys(pads).forEach(function(name) {
  var pad = pads[name], control = +pad.dataset.control, finger = null;
  function at(t) {
    var r = pad.getBoundingClientRect(), radius = r.width / 2;
    return [(t.clientX - r.left - radius) / radius, (t.clientY - r.top - radius) / radius];
  }
  function showKnob(xy) {
    if (control !== 0) return;
    var d = Math.min(1, Math.hypot(xy[0], xy[1]) || 1);
    var scale = d / (Math.hypot(xy[0], xy[1]) || 1);
    knob.style.left = (30 + 30 * xy[0] * scale) + '%';
    knob.style.top = (30 + 30 * xy[1] * scale) + '%';
  }
  function listen(type, phase) {
    pad.addEventListener(type, function(e) {
      e.preventDefault();
      for (var i = 0; i < e.changedTouches.length; ++i) {
        var t = e.changedTouches[i];
        if (phase === TOUCH_DOWN && finger === null) finger = t.identifier;
        if (t.identifier !== finger) continue;
        var xy = at(t);
        handTouch(control, phase, xy[0], xy[1]);
        if (phase === TOUCH_UP) {
          finger = null;
          xy = [0, 0];
        }
        pad.classList.toggle('held', finger !== null);
        showKnob(xy);
      }
    }, {passive: false});
  }
  listen('touchstart', TOUCH_DOWN);
  listen('touchmove', TOUCH_MOVE);
  listen('touchend', TOUCH_UP);
  listen('touchcancel', TOUCH_UP);
});

// Shown at the first touch, gone when a key or a pad is used, back at the next touch.
function showTouchControls(on) {
  if (stage.classList.contains('touch') === on) return;
  stage.classList.toggle('touch', on);
  arrange();
  if (typeof showTools === 'function') showTools();
}
window.addEventListener('touchstart', function() { showTouchControls(true); }, {capture: true, passive: true});
// A screen whose main pointer is a finger starts with them.
if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) stage.classList.add('touch');
window.addEventListener('keydown', function() { showTouchControls(false); }, true);
function watchPads() {
  // The game says when its paused controls (End game, Options) are wanted.
  stage.classList.toggle('paused', !!(Module._vx_touch_menu && Module.calledRun && Module._vx_touch_menu()));
  var list = navigator.getGamepads ? navigator.getGamepads() : [];
  for (var i = 0; i < list.length; ++i) {
    var pad = list[i];
    if (!pad) continue;
    var used = pad.buttons.some(function(b) { return b.pressed; }) ||
               pad.axes.some(function(a) { return Math.abs(a) > 0.5; });
    if (used) showTouchControls(false);
  }
  requestAnimationFrame(watchPads);
}
requestAnimationFrame(watchPads);

// Without touch controls the page's buttons may lie over the picture (a window of 4:3 leaves no edge
// free): they show while the pointer moves and go a few seconds after it stops.
var toolsTimer = 0;
function showTools() {
  tools.style.opacity = '';
  tools.style.pointerEvents = '';
  clearTimeout(toolsTimer);
  toolsTimer = setTimeout(function() {
    if (stage.classList.contains('touch') || document.getElementById('side').classList.contains('open')) return;
    tools.style.opacity = '0';
    tools.style.pointerEvents = 'none';
  }, 3000);
}
window.addEventListener('mousemove', showTools, true);
showTools();

window.addEventListener('resize', arrange);
window.addEventListener('orientationchange', arrange);
document.addEventListener('fullscreenchange', arrange);

// Files the game hands to the player: a screenshot goes at once, a replay goes to the list of kept ones.
function download(name, data) {
  var type = /\.png$/.test(name) ? 'image/png' : 'application/octet-stream';
  var url = URL.createObjectURL(new Blob([data], {type: type}));
  var a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
}
function offerFile(path, atOnce) {
  if (atOnce) download(path.substring(path.lastIndexOf('/') + 1), Module.FS.readFile(path));
  else if (window.vxReplays) window.vxReplays.refresh(path);
}

function showStatus(text, share) {
  statusLine.textContent = text;
  if (share === undefined) return;
  var bar = document.createElement('div'), fill = document.createElement('div');
  bar.id = 'bar';
  fill.style.width = (100 * Math.min(1, share)) + '%';
  bar.appendChild(fill);
  statusLine.appendChild(bar);
}

var Module = {
  canvas: canvas,
  vxStage: stage,
  arguments: [],
  print: function(text) { console.log(text); },
  printErr: function(text) { console.warn(text); },
  // Emscripten's own lines only count the pack; the page's loader says more.
  setStatus: function(text) { if (!text) showStatus(''); },
  offerFile: offerFile,
  preRun: [],
  onRuntimeInitialized: function() {
    showStatus('');
    keepOfflineCopy();
  },
  onExit: function(code) { showStatus('The game has ended. Reload the page to play again.'); },
  onAbort: function(what) { showStatus('The game stopped: ' + what); }
};
// The game takes its keys (F12, Tab, the arrows) while it has the focus.
canvas.addEventListener('mousedown', function() { canvas.focus(); });
window.addEventListener('load', function() { canvas.focus(); });
window.addEventListener('error', function(e) { showStatus('The game stopped: ' + e.message); });
// SDL closes its audio context when a game ends; until a key, click or touch lets the page play sound
// (a pad's buttons do not) the context's resume is still pending, and closing it rejects that resume.
window.addEventListener('unhandledrejection', function(e) {
  if (e.reason && e.reason.name === 'InvalidStateError' && /AudioContext/.test(e.reason.message)) e.preventDefault();
});
arrange();

// Every file of the game is fetched here, counted in bytes against the sizes the build wrote in
// build.json (as they are, whatever the server's compression), and handed to emscripten's code.
function fetchCounted(name, size, progress) {
  return fetch(name).then(function(response) {
    if (!response.ok) throw new Error(name + ': ' + response.status + ' ' + response.statusText);
    if (!response.body || !response.body.getReader) {
      return response.arrayBuffer().then(function(b) { progress(b.byteLength); return b; });
    }
    var reader = response.body.getReader(), parts = [], got = 0;
    return (function pump() {
      return reader.read().then(function(r) {
        if (r.done) {
          var all = new Uint8Array(got), at = 0;
          parts.forEach(function(p) { all.set(p, at); at += p.length; });
          return all.buffer;
        }
        parts.push(r.value);
        got += r.value.length;
        progress(r.value.length);
        return pump();
      });
    })();
  });
}

// The game is built for WebAssembly's 128-bit vectors: a browser without them could not even compile
// it, so it is told so first. (The smallest module that uses them: one function making a vector.)
var SIMD_PROBE = [0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15,
                  253, 98, 11];

function browserRunsGame() {
  return typeof WebAssembly === 'object' && WebAssembly.validate(new Uint8Array(SIMD_PROBE));
}

function loadGame() {
  if (!browserRunsGame()) {
    showStatus('This browser cannot run the game: it lacks WebAssembly SIMD (Chrome and Edge 91, Firefox 89 ' +
               'and Safari 16.4 have it, and every later version)');
    return;
  }
  fetch('build.json').then(function(r) {
    if (!r.ok) throw new Error('build.json: ' + r.status);
    return r.json();
  }).then(function(build) {
    var wanted = ['vexmire.js', 'vexmire.wasm', 'vexmire.data'];
    var sizes = {}, total = 0, loaded = 0;
    build.files.forEach(function(f) { sizes[f.name] = f.size; });
    wanted.forEach(function(n) { total += sizes[n] || 0; });
    var say = function() {
      showStatus('Loading ' + loaded.toLocaleString('en') + ' of ' + total.toLocaleString('en') + ' bytes',
                 total ? loaded / total : 0);
    };
    say();
    Module.vxBuild = build.version;
    return Promise.all(wanted.map(function(n) {
      return fetchCounted(n, sizes[n], function(bytes) { loaded += bytes; say(); });
    })).then(function(files) {
      Module.vxLoadedBytes = loaded;
      Module.wasmBinary = files[1];
      var pack = files[2];
      Module.getPreloadedPackage = function() { return pack; };
      showStatus('Starting…');
      var script = document.createElement('script');
      script.textContent = new TextDecoder().decode(files[0]);
      document.body.appendChild(script);
    });
  }).catch(function(e) {
    showStatus('The game could not be loaded: ' + e.message);
  });
}

if (window.vxBeforeStart) window.vxBeforeStart();
loadGame();

// The offline copy: sw.js keeps every file of this build and serves them when there is no network.
// Registered once the game runs, so that its copying never slows the first visit's loading; it then
// takes the files from the browser's cache, asking the server only whether they are still the same.
function keepOfflineCopy() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  navigator.serviceWorker.register('sw.js').catch(function(e) { console.warn('vexmire: no offline copy: ' + e.message); });
}
