// The lobby's open sessions in the page's online form (?lobby=HOST:PORT): asked over a
// WebSocket to the lobby's web port every few seconds while the form is open, each session
// joined or watched by its code with one click or key. The lobby's answer is read by the
// game's module (korv_web_lobby_read), which escapes every text from outside; the page puts
// it in as text, never as mark-up.
(function () {
  'use strict';

  var USUAL_LOBBY_WEB_PORT = 31869;
  // A list a few seconds old is fresh enough to pick from, and a lobby asked this seldom by
  // each page it lists for holds many pages.
  var REFRESH_MS = 3000;
  // The lobby answers in a round trip; beyond this it is not there.
  var ANSWER_MS = 4000;

  var query = new URLSearchParams(location.search);
  var given = (query.get('lobby') || '').trim();
  var online = document.getElementById('online');
  var section = document.getElementById('lobby');
  var statusLine = document.getElementById('lobby-status');
  var list = document.getElementById('lobby-sessions');
  if (!given || query.has('join') || query.has('watch')) return;

  var lobby = /:[0-9]+$/.test(given) ? given : given + ':' + USUAL_LOBBY_WEB_PORT;
  var timer = 0;
  var asking = null;
  var shown = [];  // the sessions listed now: {code, seat, peers, version}

  function fit() {
    window.korvalidyLayout.fit();
  }

  function say(text, trouble) {
    statusLine.textContent = text;
    statusLine.classList.toggle('trouble', !!trouble);
    fit();
  }

  function go(role, code) {
    location.search = '?lobby=' + encodeURIComponent(given) + '&' + role + '=' + code;
  }

  function button(label, title, role, code) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.title = title;
    b.dataset.role = role;
    b.addEventListener('click', function () { go(role, code); });
    return b;
  }

  function describe(s) {
    return s.code + ': ' + (s.seat === 'free' ? 'место свободно (seat free)'
        : 'место занято (seat taken)') + ', на связи ' + s.peers + ' (peers), версия ' +
        s.version + ' (version)';
  }

  // A session's row, kept while its session stays listed, so that the focus of a player who
  // went to its button with the keyboard stays there as the list refreshes.
  function row(s) {
    var item = document.createElement('li');
    item.dataset.code = s.code;
    item.appendChild(document.createElement('p'));
    var buttons = document.createElement('div');
    buttons.appendChild(button('Играть (join)', 'Играть в ' + s.code + ' (join ' + s.code + ')',
        'join', s.code));
    buttons.appendChild(button('Смотреть (watch)', 'Смотреть ' + s.code + ' (watch ' + s.code +
        ')', 'watch', s.code));
    item.appendChild(buttons);
    return item;
  }

  function showSessions(sessions) {
    var rows = {};
    Array.prototype.forEach.call(list.children, function (item) {
      rows[item.dataset.code] = item;
    });
    var next = list.firstChild;
    sessions.forEach(function (s) {
      var item = rows[s.code] || row(s);
      delete rows[s.code];
      item.firstChild.textContent = describe(s);
      var join = item.querySelector('button[data-role=join]');
      // The player's seat taken, the host would refuse a player.
      join.disabled = s.seat !== 'free';
      if (item !== next) list.insertBefore(item, next);
      else next = next.nextSibling;
    });
    Object.keys(rows).forEach(function (code) { rows[code].remove(); });
    shown = sessions;
  }

  // The module's reading of the lobby's bytes: its kind and its fields.
  function read(bytes) {
    var Module = window.Module;
    var room = Module._korv_web_lobby_room(bytes.length);
    if (!room) return { kind: 'unreadable', why: 'a message of ' + bytes.length + ' bytes' };
    Module.HEAPU8.set(bytes, room);
    var lines = Module.UTF8ToString(Module._korv_web_lobby_read()).split('\n');
    var head = lines[0].split('\t');
    if (head[0] !== 'sessions') return { kind: head[0], why: head[1] || '' };
    return {
      kind: 'sessions',
      sessions: lines.slice(1).map(function (line) {
        var f = line.split('\t');
        return { code: f[0], seat: f[1], peers: +f[2], version: f[3] };
      })
    };
  }

  function question() {
    var Module = window.Module;
    var at = Module._korv_web_lobby_ask();
    return Module.HEAPU8.slice(at, at + Module._korv_web_lobby_length());
  }

  function answered(answer) {
    var where = 'Лобби ' + lobby;
    if (answer.kind === 'sessions') {
      showSessions(answer.sessions);
      say(answer.sessions.length ? 'Открытые игры в лобби ' + lobby + ': ' +
          answer.sessions.length + ' (open sessions)' : 'В лобби ' + lobby +
          ' нет открытых игр (no open sessions)', false);
      return;
    }
    showSessions([]);
    if (answer.kind === 'refused') {
      say(where + ' отказало (the lobby refused): ' + answer.why, true);
    } else if (answer.kind === 'silent') {
      say(where + ' не отвечает (the lobby does not answer)', true);
    } else {
      say(where + ' прислало непонятное (the lobby sent what the page cannot read): ' +
          answer.why, true);
    }
  }

  function running() {
    return online.open && !online.hidden && window.korvalidy.state() === 'running';
  }

  // One question a connection: the lobby lets a connection that only looks go after a while,
  // and one closed at once costs it nothing.
  function ask() {
    timer = 0;
    if (asking || !running()) return;
    var socket;
    var done = false;
    var finish = function (answer) {
      if (done) return;
      done = true;
      clearTimeout(giveUp);
      asking = null;
      socket.onopen = socket.onmessage = socket.onerror = socket.onclose = null;
      try {
        socket.close(1000);
      } catch (e) {
        // Closed already.
      }
      answered(answer);
      if (running() && !timer) timer = setTimeout(ask, REFRESH_MS);
    };
    var giveUp = setTimeout(function () { finish({ kind: 'silent' }); }, ANSWER_MS);
    try {
      socket = new WebSocket('ws://' + lobby + '/', 'korvalidy');
    } catch (e) {
      socket = {};
      finish({ kind: 'unreadable', why: String(e.message || e) });
      return;
    }
    asking = socket;
    socket.binaryType = 'arraybuffer';
    socket.onopen = function () { socket.send(question()); };
    socket.onmessage = function (event) {
      finish(typeof event.data === 'string' ? { kind: 'unreadable', why: 'a text message' }
          : read(new Uint8Array(event.data)));
    };
    socket.onerror = socket.onclose = function () { finish({ kind: 'silent' }); };
  }

  online.addEventListener('toggle', function () {
    if (online.open && !timer) ask();
  });

  section.hidden = false;
  online.open = true;
  say('Спрашиваем лобби ' + lobby + '… (asking the lobby)', false);

  window.korvalidyLobby = {
    // Once the module runs: it reads the lobby's answers.
    start: ask,
    // What the list shows: its line and its sessions.
    status: function () { return statusLine.textContent; },
    sessions: function () { return shown.slice(); }
  };
})();
