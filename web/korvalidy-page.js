// The page around the game: the module's settings (arguments from the query string, the game's
// files in the browser's storage), the canvas's scale beside the page's lines, fullscreen (the
// button and Alt+Enter), the end of a run, and window.korvalidy for looking at the game from
// outside.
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

  // A reload would scroll back to where the page was; a restart starts at its top.
  if ('scrollRestoration' in history) history.scrollRestoration = 'manual';

  // Below scale 1 the picture shrinks to what the lines leave, down to this fraction; a
  // viewport smaller still scrolls rather than show a picture too small to play.
  var SMALLEST_SHRINK = 0.25;

  // The canvas at `scale` device pixels per game pixel, and the page's lines as wide as the
  // canvas, at least 640 CSS pixels where the viewport has them: beside a large picture they
  // take fewer rows, and below scale 1 they keep the height they have at scale 1.
  function setScale(scale, ratio, viewportWidth) {
    var width = WIDTH * scale / ratio;
    canvas.style.width = width + 'px';
    canvas.style.height = HEIGHT * scale / ratio + 'px';
    canvas.classList.toggle('shrunk', scale < 1);
    var lines = Math.min(Math.max(width, WIDTH), viewportWidth);
    document.documentElement.style.setProperty('--lines-width', lines + 'px');
  }

  // The page's height: the body holds its lines' margins (see the style sheet).
  function pageHeight() {
    return document.body.getBoundingClientRect().height;
  }

  // The largest whole factor at which the picture and the page's lines fit the viewport
  // together: every game pixel stays a square of whole screen pixels, also where a CSS pixel
  // is not one (a high-density screen, a zoomed page). In fullscreen the stage is alone.
  // A viewport too small for scale 1 shrinks the picture, smoothed, since dropping whole
  // rows of pixels would lose the game's one-pixel lines.
  function fitCanvas() {
    var full = document.fullscreenElement === stage;
    var root = document.documentElement;
    var width = full ? stage.clientWidth : root.clientWidth;
    var height = full ? stage.clientHeight : window.innerHeight;
    var ratio = window.devicePixelRatio || 1;
    var most = Math.min(width * ratio / WIDTH, height * ratio / HEIGHT);
    for (var k = Math.floor(most); k >= 1; --k) {
      setScale(k, ratio, width);
      if (full || pageHeight() <= height) return;
    }
    // The lines' height does not change below scale 1: the lines keep their width there.
    setScale(1, ratio, width);
    var linesHeight = full ? 0 : pageHeight() - HEIGHT / ratio;
    var shrink = Math.min(most, (height - linesHeight) * ratio / HEIGHT, 1);
    setScale(Math.max(shrink, SMALLEST_SHRINK), ratio, width);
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

  // A page joins or watches a session through the host's WebSocket port (--web-port), the
  // usual one when the address names none.
  var USUAL_WEB_PORT = 31867;
  function withPort(address) {
    return /:[0-9]+$/.test(address) ? address : address + ':' + USUAL_WEB_PORT;
  }
  function programArguments() {
    var query = new URLSearchParams(location.search);
    var args = query.getAll('arg');
    ['join', 'watch'].forEach(function (role) {
      var address = query.get(role);
      if (address) args.push('--' + role, withPort(address.trim()));
    });
    return args;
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
    if (message && status === 0) {
      // A peer's session ended as it should: the host ended it.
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
    endedText.textContent = lines.join('\n');
    endedBox.classList.toggle('error', status !== 0);
    endedBox.hidden = false;
    // The ended line takes the room: starting again (the button) shows the form once more.
    // A session's line would show what no longer is.
    document.getElementById('online').hidden = true;
    sessionStatus.hidden = true;
    setStatus('');
  }

  // A reload starts the game afresh, once the last change of its files is saved, with the
  // top of the page in view (see the scroll restoration above).
  function restart() {
    var page = Module.korv;
    if (page && page.saving) {
      page.onSaved = restart;
      return;
    }
    location.reload();
  }

  var Module = window.Module = {
    canvas: canvas,
    arguments: programArguments(),
    preRun: [mountData],
    print: function (text) {
      output.push(text);
      console.log(text);
    },
    printErr: function (text) {
      output.push(text);
      console.warn(text);
    },
    setStatus: function (text) {
      if (state === 'loading') setStatus(text ? 'Загрузка… ' + text : '');
    },
    onRuntimeInitialized: function () {
      state = 'running';
      setStatus(storageNote);
    },
    onAbort: function (what) {
      showEnd(1, 'internal error: ' + what);
    },
    // Called by the game's backend when the game ends (the exit entry, an error, bad options).
    korvalidyEnded: showEnd,
    // Called by a page peer's backend: its role, round trip and who is in.
    korvalidySession: showSession,
    // Called by the game's backend at Alt+Enter, inside the key's event.
    korvalidyToggleFullscreen: toggleFullscreen
  };

  function heapBytes(pointer, length) {
    return new Uint8ClampedArray(Module.HEAPU8.buffer.slice(pointer, pointer + length));
  }

  window.korvalidy = {
    state: function () { return state; },
    exitStatus: function () { return exitStatus; },
    // The online session's line (a page peer's role and round trip), and the end line.
    session: function () { return sessionStatus.hidden ? '' : sessionStatus.textContent; },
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
    stats: function () {
      if (state === 'loading') return { turns: 0, presents: 0, longestBusy: { turns: 0, ms: 0 } };
      return {
        turns: Module._korv_web_turns(),
        presents: Module._korv_web_presents(),
        // The longest run of turns with no idle one among them, and how long it took.
        longestBusy: {
          turns: Module._korv_web_longest_busy_turns(),
          ms: Module._korv_web_longest_busy_ms()
        }
      };
    },
    firstPresentMs: function () {
      var page = Module.korv;
      return page && page.firstPresentMs !== undefined ? page.firstPresentMs : null;
    },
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
    if (address) location.search = '?' + role + '=' + encodeURIComponent(address);
  });
  (function () {
    var query = new URLSearchParams(location.search);
    var address = query.get('join') || query.get('watch');
    if (address) document.getElementById('session-host').value = address;
  })();

  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.getElementById('restart').addEventListener('click', restart);
  document.addEventListener('fullscreenchange', function () {
    fitCanvas();
    canvas.focus();
  });
  stage.addEventListener('mousedown', function () { canvas.focus(); });
  window.addEventListener('resize', fitCanvas);
  fitCanvas();
  canvas.focus();
})();
