// The replays the page keeps (the game's replay folder in the browser's storage): listed newest
// first with their date and score, each to download, delete or watch; a replay file dropped on the
// page or picked with the file button is watched too.
'use strict';
(function() {
  var list = document.getElementById('replay-list');
  var side = document.getElementById('side');
  var WATCH_KEY = 'vexmire-watch';   // the replay to watch over the reload that starts it
  var WATCHED = '/tmp/watched';      // where it is put for the game's --play

  // "2027-01-03_14-05-09_score-1234_cut.vxr": the date and time, the score, whether it was cut short.
  function describe(name) {
    var m = /^(\d{4})-(\d\d)-(\d\d)_(\d\d)-(\d\d)-(\d\d)_score-(-?\d+)(_cut)?/.exec(name);
    if (!m) return null;
    return {date: m[1] + '-' + m[2] + '-' + m[3] + ' ' + m[4] + ':' + m[5], score: +m[7], cut: !!m[8]};
  }

  function folder() { return Module.vxReplayFolder; }

  function kept() {
    var FS = Module.FS, dir = folder(), out = [];
    if (!FS || !dir) return out;
    var names;
    try { names = FS.readdir(dir); } catch (e) { return out; }
    names.forEach(function(name) {
      var about = /\.vxr$/.test(name) && describe(name);
      if (!about) return;
      about.name = name;
      about.modified = FS.stat(dir + '/' + name).mtime.getTime();
      out.push(about);
    });
    out.sort(function(a, b) { return b.modified - a.modified || (a.name < b.name ? 1 : -1); });
    return out;
  }

  function button(text, action) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.addEventListener('click', action);
    return b;
  }

  function refresh() {
    var replays = kept();
    list.textContent = '';
    var title = document.createElement('div');
    title.textContent = replays.length ? 'Kept replays, newest first' : 'No replays kept yet';
    list.appendChild(title);
    var table = document.createElement('table');
    replays.forEach(function(r) {
      var row = table.insertRow();
      row.className = 'replay';
      row.dataset.name = r.name;
      row.insertCell().textContent = r.date;
      row.insertCell().textContent = 'score ' + r.score + (r.cut ? ', cut short' : '');
      var path = folder() + '/' + r.name;
      row.insertCell().appendChild(button('Download', function() { download(r.name, Module.FS.readFile(path)); }));
      row.insertCell().appendChild(button('Watch', function() { watch(r.name, Module.FS.readFile(path)); }));
      row.insertCell().appendChild(button('Delete', function() {
        Module.FS.unlink(path);
        if (Module.vxSaveFolders) Module.vxSaveFolders();
        refresh();
      }));
    });
    list.appendChild(table);
  }

  // The game plays a replay given with --play from its start, so the page starts anew with it.
  function watch(name, bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
    try {
      sessionStorage.setItem(WATCH_KEY, JSON.stringify({name: name, data: btoa(text)}));
    } catch (e) {
      showStatus('The replay cannot be watched: ' + e.message);
      return;
    }
    location.search = '?watch=' + encodeURIComponent(name);
  }

  // Before the game starts: a replay to watch goes where the game reads it.
  window.vxBeforeStart = function() {
    if (!/[?&]watch=/.test(location.search)) return;
    var wanted = null;
    try { wanted = JSON.parse(sessionStorage.getItem(WATCH_KEY) || 'null'); } catch (e) { wanted = null; }
    if (!wanted || !wanted.data) return;
    var raw = atob(wanted.data), bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
    var name = String(wanted.name).replace(/[^A-Za-z0-9._-]/g, '_').slice(0, 120) || 'replay.vxr';
    Module.arguments = ['--play', WATCHED + '/' + name];
    Module.preRun.push(function() {
      Module.FS.mkdirTree(WATCHED);
      Module.FS.writeFile(WATCHED + '/' + name, bytes);
    });
    Module.vxWatching = name;
    document.title = 'Vexmire: ' + name;
  };

  // What a dropped or picked file is for, by its name's ending; other kinds of files add theirs.
  window.vxDropHandlers = window.vxDropHandlers || {};
  window.vxDropHandlers['.vxr'] = function(file, bytes) { watch(file.name, bytes); };
  function take(file) {
    var ending = (/\.[^.]*$/.exec(file.name.toLowerCase()) || [''])[0];
    var handler = window.vxDropHandlers[ending];
    if (!handler) {
      showStatus('The page does not know what to do with ' + file.name);
      return;
    }
    file.arrayBuffer().then(function(b) { handler(file, new Uint8Array(b)); });
  }
  var stageElement = document.getElementById('stage');
  stageElement.addEventListener('dragover', function(e) {
    e.preventDefault();
    stageElement.classList.add('dropping');
  });
  stageElement.addEventListener('dragleave', function() { stageElement.classList.remove('dropping'); });
  stageElement.addEventListener('drop', function(e) {
    e.preventDefault();
    stageElement.classList.remove('dropping');
    if (e.dataTransfer && e.dataTransfer.files.length) take(e.dataTransfer.files[0]);
  });
  document.getElementById('replay-file').addEventListener('change', function(e) {
    if (e.target.files.length) take(e.target.files[0]);
  });
  document.getElementById('replays-button').addEventListener('click', function() {
    refresh();
    side.classList.toggle('open');
  });
  // The Help (which the Information box points to) is in the same panel, below the replays.
  document.getElementById('help-button').addEventListener('click', function() {
    refresh();
    side.classList.add('open');
    document.getElementById('help').scrollIntoView();
  });
  document.getElementById('replays-close').addEventListener('click', function() {
    side.classList.remove('open');
    Module.canvas.focus();
  });

  window.vxReplays = {refresh: refresh, kept: kept, watch: watch};
})();
