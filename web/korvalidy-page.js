// The page around the game: the module's settings (arguments from the query string, the game's
// files in the browser's storage), the page's lines, fullscreen (the button and Alt+Enter), the session's journal and replays, the end of a run, and
// window.korvalidy for looking at the game from outside.
(function () {
  'use strict';

  var WIDTH = 640;
  var HEIGHT = 480;
  var canvas = document.getElementById('screen');
  var stage = document.getElementById('stage');
  var statusLine = document.getElementById('status');
  var endedBox = document.getElementById('ended');
  var endedText = document.getElementById('ended-text');
  var sessionForm = document.getElementById('session');
  var sessionStatus = document.getElementById('session-status');
  var state = 'loading';
  var exitStatus = null;
  var output = [];  // what the program printed: help, version, messages
  var storageNote = '';
  var query = new URLSearchParams(location.search);
  // The journal this page replays (its name), once it is there; null while the page plays.
  var replayName = null;
  var replayWanted = query.has('replay') || query.has('replay-file');

  // A reload would scroll back to where the page was; a restart starts at its top.
  if ('scrollRestoration' in history) history.scrollRestoration = 'manual';

  // The picture and the panel fit the viewport again (korvalidy-layout.js): the panel's lines
  // change the room it needs.
  var layout = window.korvalidyLayout;
  function fitCanvas() {
    layout.fit();
  }

  // The game's own files live in /data, kept in IndexedDB for this address: read back before
  // the game starts, saved by the game's backend after each change.
  function mountData() {
    var FS = Module.FS;
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    Module.addRunDependency('korvalidy-data');
    FS.syncfs(true, function (error) {
      if (error) {
        storageNote = 'Браузер не даёт хранилища: настройки и сохранения не сохранятся. ' +
            '(No browser storage: settings and saved games will not be kept.)';
        console.warn('korvalidy: the browser storage could not be read: ' + error);
      }
      Module.removeRunDependency('korvalidy-data');
    });
  }

  // The lines change the room the picture has.
  function setStatus(text) {
    statusLine.textContent = text;
    fitCanvas();
  }

  // A note (a gamepad that came or went) stands on the status line for a few seconds, as the
  // window shows it in its title.
  var NOTE_MS = 4000;
  var noteTimer = 0;
  function showNote(text) {
    if (state !== 'running') return;
    setStatus(text);
    clearTimeout(noteTimer);
    noteTimer = setTimeout(function () {
      if (state === 'running') setStatus(storageNote);
    }, NOTE_MS);
  }
  // A page joins or watches a session through the host's WebSocket port (--web-port), the
  // usual one when the address names none; or, with ?lobby=, the session of a code through
  // the lobby's WebSocket port.
  var USUAL_WEB_PORT = 31867;
  var USUAL_LOBBY_WEB_PORT = 31869;
  function withPort(address, port) {
    return /:[0-9]+$/.test(address) ? address : address + ':' + port;
  }
  function programArguments() {
    var query = new URLSearchParams(location.search);
    var args = query.getAll('arg');
    var lobby = (query.get('lobby') || '').trim();
    ['join', 'watch'].forEach(function (role) {
      var address = query.get(role);
      if (!address) return;
      args.push('--' + role, lobby ? address.trim() : withPort(address.trim(), USUAL_WEB_PORT));
      if (lobby) args.push('--lobby', withPort(lobby, USUAL_LOBBY_WEB_PORT));
    });
    return args;
  }
  // What the game draws over its picture in the canvas while a page peer's session has
  // something to say (connecting, catching up, waiting for the host, its end); also read
  // out to a screen reader.
  var overlayText = '';
  var canvasLabel = canvas.getAttribute('aria-label');
  function showOverlay(text) {
    overlayText = text;
    canvas.setAttribute('aria-label', text ? canvasLabel + ': ' + text.replace(/\n/g, '. ')
        : canvasLabel);
  }
  function showSession(text) {
    sessionStatus.textContent = text;
    sessionStatus.hidden = !text;
    fitCanvas();
  }

  function showEnd(status, message) {
    state = 'ended';
    exitStatus = status;
    if (document.pointerLockElement) document.exitPointerLock();
    // Full screen shows the stage alone: the ended line and its button would stay hidden.
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    var lines = [];
    if (replayWanted && status !== 2) {
      lines = replayEndLines(status, message);
    } else if (message && status === 0) {
      // A peer's session ended as it should: the host ended it (the program's words, Russian
      // with the English after it).
      lines.push('Игра окончена: ' + message);
    } else if (message && status === 2) {
      lines.push('Игра не запущена: неверные параметры (bad options):', message);
    } else if (message) {
      lines.push('Игра остановлена из-за ошибки (the game stopped on an error):', message);
    } else if (status === 0) {
      lines.push('Игра окончена. (The game has ended.)');
      if (output.length) lines.push(output.join('\n'));
    } else {
      lines.push('Игра окончена с кодом ' + status + '. (The game ended with status ' +
          status + '.)');
    }
    if (storageNote) lines.push(storageNote);
    offerJournalOrSayWhyNot();
    endedText.textContent = lines.join('\n');
    endedBox.classList.toggle('error', status !== 0);
    endedBox.hidden = false;
    document.body.classList.remove('loading');
    layout.hold(true);
    // The ended line takes the room: starting again (the button) shows the form once more.
    // A session's line would show what no longer is.
    document.getElementById('online').hidden = true;
    sessionStatus.hidden = true;
    setStatus('');
  }

  // How a replay ended, as a window's replay says it on its terminal.
  function replayEndLines(status, message) {
    var name = replayName === null ? '' : ' «' + replayName + '»';
    if (status === 0 && !message) {
      return ['Воспроизведение окончено: журнал' + name + ' проигран до конца. (The replay ' +
          'has ended: the journal played to its end.)'];
    }
    if (status === 3 && !message) {
      return ['Журнал' + name + ' оборван: он воспроизведён до места обрыва. (The journal was ' +
          'cut short; it played up to the cut.)', output.join('\n')];
    }
    return ['Воспроизведение остановлено (the replay stopped):', message ||
        'status ' + status];
  }

  // Goes on once the last change of the game's files is saved.
  function whenSaved(go) {
    var page = Module.korv;
    if (page && page.saving) {
      page.onSaved = go;
      return;
    }
    go();
  }

  // A reload starts the game afresh, once the last change of its files is saved, with the
  // top of the page in view (see the scroll restoration above).
  function restart() {
    whenSaved(function () { location.reload(); });
  }

  // --- The journal --------------------------------------------------------------------------

  // The game writes the journal of every session it plays here (a replay writes none); the
  // page offers it for download at any time, a journal cut short until the game has ended.
  var JOURNAL_FILE = '/journal/session.journal';
  var REPLAY_DIRECTORY = '/replay';
  var startedAt = new Date();

  function journalBytes() {
    // A session still running marks the turn it has come to first.
    if (state === 'running') Module._korv_web_journal_now();
    try {
      return Module.FS.readFile(JOURNAL_FILE);
    } catch (e) {
      return null;
    }
  }

  // A run that recorded nothing (it never started, or the host never let the peer in) has no
  // journal: its button says so rather than do nothing.
  function offerJournalOrSayWhyNot() {
    var button = document.getElementById('journal-save');
    if (replayWanted || journalBytes()) return;
    button.disabled = true;
    button.title = 'Журнала нет: эта игра ничего не записала (no journal: nothing of this ' +
        'game was recorded)';
  }

  function twoDigits(n) {
    return (n < 10 ? '0' : '') + n;
  }

  function saveJournal() {
    var bytes = journalBytes();
    if (!bytes) return;
    var d = startedAt;
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
    link.download = 'korvalidy-' + d.getFullYear() + '-' + twoDigits(d.getMonth() + 1) + '-' +
        twoDigits(d.getDate()) + '-' + twoDigits(d.getHours()) + twoDigits(d.getMinutes()) +
        '.journal';
    document.body.appendChild(link);
    link.click();
    link.remove();
    // The download has taken its copy by then.
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
  }

  // A journal picked or dropped waits in the page's storage for the page that replays it: a
  // page's game cannot start again without a reload, and the file itself does not survive one.
  var PICKED = { database: 'korvalidy-replay', store: 'journals', key: 'picked' };

  function pickedStore(mode, use) {
    return new Promise(function (resolve, reject) {
      var open = indexedDB.open(PICKED.database, 1);
      open.onupgradeneeded = function () { open.result.createObjectStore(PICKED.store); };
      open.onerror = function () { reject(open.error); };
      open.onsuccess = function () {
        var db = open.result;
        var transaction = db.transaction(PICKED.store, mode);
        var request = use(transaction.objectStore(PICKED.store));
        transaction.oncomplete = function () {
          db.close();
          resolve(request.result);
        };
        transaction.onerror = transaction.onabort = function () {
          db.close();
          reject(transaction.error || request.error);
        };
      };
    });
  }

  function replayFile(file) {
    if (!file) return;
    file.arrayBuffer().then(function (buffer) {
      var journal = { name: file.name, bytes: new Uint8Array(buffer) };
      return pickedStore('readwrite', function (store) {
        return store.put(journal, PICKED.key);
      });
    }).then(function () {
      whenSaved(function () {
        location.href = location.pathname + '?replay-file=' + encodeURIComponent(file.name);
      });
    }, function (error) {
      setStatus('Журнал не открыт (the journal could not be opened): ' + error);
    });
  }

  function fetchJournal(address) {
    var url;
    try {
      url = new URL(address, location.href);
    } catch (e) {
      return Promise.reject(new Error('?replay=' + address + ' is no address'));
    }
    // The page fetches only what its own site serves.
    if (url.origin !== location.origin) {
      return Promise.reject(new Error('?replay= takes a journal from the page\'s own site, ' +
          location.origin + ', not from ' + url.origin));
    }
    var failed = function (why) {
      throw new Error('replay: cannot fetch the journal ' + url.href + ': ' + why);
    };
    return fetch(url.href, { credentials: 'same-origin' }).then(function (response) {
      if (!response.ok) failed(response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }, function (error) {
      failed(error.message);
    }).then(function (buffer) {
      return { name: decodeURIComponent(url.pathname.split('/').pop()) || 'journal',
        bytes: new Uint8Array(buffer) };
    });
  }

  function pickedJournal(name) {
    return pickedStore('readonly', function (store) {
      return store.get(PICKED.key);
    }).then(function (journal) {
      if (!journal || journal.name !== name) {
        throw new Error('replay: the journal ' + name + ' picked for this page is no longer ' +
            'in its storage; pick it again');
      }
      return journal;
    });
  }

  // Before the game starts: the journal to replay, fetched or taken from the storage, becomes
  // a file of the game's and the program's --replay. Without one the game does not start.
  function loadReplay() {
    if (!replayWanted) return;
    Module.addRunDependency('korvalidy-replay');
    var address = query.get('replay');
    var loaded = address !== null ? fetchJournal(address) : pickedJournal(query.get('replay-file'));
    loaded.then(function (journal) {
      var FS = Module.FS;
      // Its name shows in the game's messages; the path keeps to plain characters.
      var path = REPLAY_DIRECTORY + '/' + journal.name.replace(/[^A-Za-z0-9._-]/g, '_');
      FS.mkdir(REPLAY_DIRECTORY);
      FS.writeFile(path, journal.bytes);
      Module.arguments.push('--replay', path);
      replayName = journal.name;
      Module.removeRunDependency('korvalidy-replay');
    }).catch(function (error) {
      showEnd(1, String(error.message || error));
    });
  }

  var Module = window.Module = {
    canvas: canvas,
    arguments: programArguments(),
    preRun: [mountData, loadReplay],
    print: function (text) {
      output.push(text);
      console.log(text);
    },
    printErr: function (text) {
      output.push(text);
      console.warn(text);
    },
    // Emscripten says how the download goes in English ("Downloading data... (3/8)"): the
    // page says it in Russian.
    setStatus: function (text) {
      if (state !== 'loading') return;
      var part = /^Downloading data\.\.\. \(([0-9]+)\/([0-9]+)\)/.exec(text || '');
      var share = part && +part[2] > 0 ? ' ' + Math.floor(100 * part[1] / part[2]) + ' %' : '';
      setStatus(text ? 'Загрузка…' + share : '');
    },
    onRuntimeInitialized: function () {
      state = 'running';
      document.body.classList.remove('loading');
      layout.hold(false);
      document.getElementById('journal-save').disabled = replayWanted;
      var note = replayName === null ? '' : 'Повтор журнала «' + replayName +
          '», клавиши не действуют (a replay: keys do nothing).';
      setStatus([note, storageNote].filter(Boolean).join(' '));
      if (window.korvalidyLobby) window.korvalidyLobby.start();
    },
    onAbort: function (what) {
      showEnd(1, 'internal error: ' + what);
    },
    // Called by the game's backend when the game ends (the exit entry, an error, bad options).
    korvalidyEnded: showEnd,
    // Called by a page peer's backend: its role, round trip and who is in.
    korvalidySession: showSession,
    // Called by a page peer's backend: what its session says over the picture.
    korvalidyOverlay: showOverlay,
    // Called by the game's backend at Alt+Enter, inside the key's event.
    korvalidyToggleFullscreen: toggleFullscreen,
    // Called by the game's backend when a gamepad comes or goes.
    korvalidyNote: showNote
  };

  // The Gamepad API keeps a polling thread of the browser busy from the page's first look at
  // it (even a listener for its events) until the page closes, with no pad at all: the game
  // looks only once the player turns the pads on (the choice on the panel), which the browser
  // remembers for the next visit (as does ?pads=on in the address).
  var PADS_KEY = 'korvalidy-pads';
  function storedPads() {
    try {
      return localStorage.getItem(PADS_KEY) === 'on';
    } catch (e) {
      return false;
    }
  }
  Module.korvalidyPads = query.get('pads') === 'on' || storedPads();
  // A choice beside "whole scales only", as that one looks.
  function offerPads() {
    var box = document.createElement('input');
    box.id = 'gamepads';
    box.type = 'checkbox';
    box.checked = Module.korvalidyPads;
    box.style.margin = '0';
    box.style.accentColor = '#5555ff';
    var label = document.createElement('label');
    label.id = 'gamepads-choice';
    label.title = 'Геймпады: страница смотрит на них, только когда это включено (gamepads: ' +
        'the page looks for them only while this is on)';
    label.style.cssText = 'display: flex; align-items: center; gap: 6px; cursor: pointer';
    label.append(box, ' Геймпады (gamepads)');
    box.addEventListener('change', function () {
      Module.korvalidyPads = box.checked;
      try {
        localStorage.setItem(PADS_KEY, box.checked ? 'on' : 'off');
      } catch (e) {
      }
    });
    document.getElementById('whole-scales-choice').after(label);
  }

  // The program is built with WebAssembly's SIMD (web_link.cmake). A browser without it
  // could not compile the module: the page says so rather than show a blank picture. The
  // probe is the smallest module that uses it (one i8x16.popcnt).
  var SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2,
    1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);
  var hasSimd = typeof WebAssembly === 'object' && WebAssembly.validate(SIMD_PROBE);
  if (!hasSimd) {
    // Left pending for good: nothing is compiled, nothing runs.
    Module.instantiateWasm = function () {
      setTimeout(function () {
        state = 'ended';
        exitStatus = 1;
        endedText.textContent = 'Игра не запущена: этот браузер не умеет WebAssembly SIMD, ' +
            'без которого она не идёт; обновите браузер (the game cannot start: this ' +
            'browser lacks WebAssembly SIMD; please update it).';
        endedBox.classList.add('error');
        endedBox.hidden = false;
        document.getElementById('restart').hidden = true;
        document.body.classList.remove('loading');
        layout.hold(true);
        setStatus('');
      });
      return {};
    };
  }

  function heapBytes(pointer, length) {
    return new Uint8ClampedArray(Module.HEAPU8.buffer.slice(pointer, pointer + length));
  }

  window.korvalidy = {
    state: function () { return state; },
    exitStatus: function () { return exitStatus; },
    // The online session's line (a page peer's role and round trip), and the end line.
    session: function () { return sessionStatus.hidden ? '' : sessionStatus.textContent; },
    // The lobby's list in the online form (?lobby=): its line and its sessions.
    lobby: function () {
      var lobby = window.korvalidyLobby;
      return lobby ? { status: lobby.status(), sessions: lobby.sessions() } : null;
    },
    // What a page peer's session says over the picture now, lines joined by '\n'.
    overlay: function () { return overlayText; },
    endLine: function () { return endedBox.hidden ? '' : endedText.textContent; },
    text: function () {
      return state === 'loading' ? '' : Module.UTF8ToString(Module._korv_web_text());
    },
    picture: function () {
      if (state === 'loading') return new Uint8ClampedArray(WIDTH * HEIGHT * 4);
      return heapBytes(Module._korv_web_picture(), WIDTH * HEIGHT * 4);
    },
    readFile: function (name) {
      try {
        return Module.FS.readFile('/data/' + name);
      } catch (e) {
        return null;
      }
    },
    // The journal of the page's session as recorded so far, null when there is none.
    journal: function () { return state === 'loading' ? null : journalBytes(); },
    // The name of the journal the page replays, null while it plays.
    replaying: function () { return replayName; },
    // True when every change of the game's files has reached the browser's storage.
    saved: function () { return !(Module.korv && Module.korv.saving); },
    restart: restart
  };

  // A save takes a few milliseconds; closing the page in the middle of one would lose it.
  window.addEventListener('beforeunload', function (event) {
    if (!window.korvalidy.saved()) event.preventDefault();
  });

  // The button and Alt+Enter (through the game's backend, as in the window).
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
    canvas.focus();
  }

  // The form starts the page afresh as a peer of the session it names.
  sessionForm.addEventListener('submit', function (event) {
    event.preventDefault();
    var address = document.getElementById('session-host').value.trim();
    var role = event.submitter && event.submitter.value === 'watch' ? 'watch' : 'join';
    // Beside a lobby, what has neither a dot nor a colon is a session's code.
    var lobby = new URLSearchParams(location.search).get('lobby');
    var byCode = lobby && !/[.:]/.test(address);
    if (address) {
      location.search = (byCode ? '?lobby=' + encodeURIComponent(lobby) + '&' : '?') + role +
          '=' + encodeURIComponent(address);
    }
  });
  (function () {
    var query = new URLSearchParams(location.search);
    var address = query.get('join') || query.get('watch');
    if (address) document.getElementById('session-host').value = address;
  })();

  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  offerPads();
  document.getElementById('restart').addEventListener('click', restart);
  var journalSave = document.getElementById('journal-save');
  var journalFile = document.getElementById('journal-file');
  journalSave.disabled = true;  // until the game runs
  journalSave.addEventListener('click', saveJournal);
  document.getElementById('journal-replay').addEventListener('click', function () {
    journalFile.click();
  });
  journalFile.addEventListener('change', function () { replayFile(journalFile.files[0]); });
  // A file dropped anywhere on the page is a journal to replay.
  var carriesFiles = function (event) {
    return event.dataTransfer && Array.prototype.indexOf.call(event.dataTransfer.types,
        'Files') >= 0;
  };
  document.addEventListener('dragover', function (event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', function (event) {
    if (!event.relatedTarget) document.body.classList.remove('dropping');
  });
  document.addEventListener('drop', function (event) {
    document.body.classList.remove('dropping');
    if (!carriesFiles(event)) return;
    event.preventDefault();
    replayFile(event.dataTransfer.files[0]);
  });
  document.addEventListener('fullscreenchange', function () { canvas.focus(); });
  // The panel stays open while the page loads, its status line in view.
  layout.hold(true);
  canvas.focus();
})();
