// The page's input for the game's backend (page_bridge.cpp declares these functions): the
// canvas's key, mouse and pointer lock events, handed to the backend's exported entry points
// (web_backend.cpp), and the gamepads, which the backend polls. A JavaScript library of the
// link (web_link.cmake): it runs in the module's scope, beside HEAPF32, stringToUTF8 and the
// exports.
mergeInto(LibraryManager.library, {
  korv_js_listen__deps: ['$korvPage', '$korvCanvas', '$korvWake'],
  korv_js_listen__sig: 'v',
  korv_js_listen: function () {
    var canvas = korvCanvas();
    var page = korvPage();
    page.wake = null;
    page.waitsForFrame = false;
    page.frameAsked = false;
    page.captureWanted = false;
    var locked = function () {
      return document.pointerLockElement === canvas;
    };
    // The key's code and text go through a buffer in the game's memory.
    var buffer = _korv_web_key_buffer();
    var flagsOf = function (e) {
      var state = function (name) {
        return e.getModifierState && e.getModifierState(name);
      };
      return (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
          (state('AltGraph') ? 8 : 0) | (state('NumLock') ? 16 : 0) | (e.shiftKey ? 32 : 0);
    };
    var onKey = function (e) {
      stringToUTF8(e.code || '', buffer, 32);
      stringToUTF8(e.key || '', buffer + 32, 64);
      var answer = _korv_web_key(e.type === 'keydown' ? 1 : 0, flagsOf(e));
      if (answer & 1) e.preventDefault();
      // Alt+Enter: the page's own fullscreen, which only a key's own event may ask for.
      if (answer & 2 && !e.repeat && Module.korvalidyToggleFullscreen) {
        Module.korvalidyToggleFullscreen();
      }
      // A key captures the mouse again after the browser let it go, except Escape, which
      // lets it go and may be the player leaving the fight.
      if (e.type === 'keydown' && e.code !== 'Escape' && page.captureWanted && !locked()) {
        canvas.requestPointerLock();
      }
      korvWake();
    };
    canvas.addEventListener('keydown', onKey);
    canvas.addEventListener('keyup', onKey);
    // The keys held then go up elsewhere, unseen by the game.
    canvas.addEventListener('blur', function () {
      _korv_web_blur();
      korvWake();
    });
    var buttonsOf = function (e) {
      return (e.buttons & 1 ? 1 : 0) | (e.buttons & 2 ? 2 : 0);
    };
    document.addEventListener('mousemove', function (e) {
      if (!locked()) return;
      _korv_web_mouse(e.movementX | 0, e.movementY | 0, buttonsOf(e));
      korvWake();
    });
    var onButton = function (e) {
      if (!locked()) {
        if (e.type === 'mousedown' && page.captureWanted) canvas.requestPointerLock();
        return;
      }
      e.preventDefault();
      _korv_web_mouse(0, 0, buttonsOf(e));
      korvWake();
    };
    document.addEventListener('mousedown', onButton);
    document.addEventListener('mouseup', onButton);
    canvas.addEventListener('contextmenu', function (e) {
      e.preventDefault();
    });
    document.addEventListener('pointerlockchange', function () {
      // A capture asked for just before the fight ended comes too late.
      if (locked() && !page.captureWanted) document.exitPointerLock();
      _korv_web_pointer_locked(locked() ? 1 : 0);
      korvWake();
    });
  },

  korv_js_lock_pointer__deps: ['$korvPage', '$korvCanvas'],
  korv_js_lock_pointer__sig: 'vi',
  korv_js_lock_pointer: function (lock) {
    var canvas = korvCanvas();
    korvPage().captureWanted = !!lock;
    if (lock) {
      // Without a recent gesture the browser refuses; the next click or key asks again.
      if (document.pointerLockElement !== canvas) {
        try {
          var asked = canvas.requestPointerLock();
          if (asked && asked.catch) asked.catch(function () {});
        } catch (e) {
        }
      }
    } else if (document.pointerLockElement === canvas) {
      document.exitPointerLock();
    }
  },

  // The first four of navigator.getGamepads(), as PagePads reads them: for each, 1 and the
  // values of buttons 0-16 and axes 0-3 when a pad is there, else 0. A browser gives its
  // pads only after one of them was touched while the page was shown. The first look at the
  // Gamepad API (a call, or a listener for its events) starts the browser's polling of the
  // pads, a thread busy for as long as the page stays open, pad or no pad: so the API is
  // left alone until the player turns the pads on (Module.korvalidyPads, the page's bar).
  korv_js_poll_pads__deps: ['$korvPage', '$korvWake'],
  korv_js_poll_pads__sig: 'vi',
  korv_js_poll_pads: function (out) {
    var page = korvPage();
    page.padNames = page.padNames || [];
    var pads = [];
    if (Module.korvalidyPads) {
      // A pad that comes wakes a game asleep in a menu, which polls the pads only then.
      if (!page.padListeners) {
        page.padListeners = true;
        window.addEventListener('gamepadconnected', korvWake);
        window.addEventListener('gamepaddisconnected', korvWake);
      }
      try {
        pads = navigator.getGamepads ? navigator.getGamepads() : [];
      } catch (e) {
      }
    }
    for (var i = 0; i < 4; ++i) {
      var base = (out >> 2) + i * 22;
      var pad = pads && pads[i];
      if (!pad || pad.connected === false) {
        HEAPF32[base] = 0;
        continue;
      }
      HEAPF32[base] = 1;
      page.padNames[i] = pad.id || '';
      for (var b = 0; b < 17; ++b) {
        var button = pad.buttons[b];
        var value = 0;
        if (typeof button === 'number') value = button;
        else if (button) value = Math.max(button.value || 0, button.pressed ? 1 : 0);
        HEAPF32[base + 1 + b] = value;
      }
      for (var a = 0; a < 4; ++a) HEAPF32[base + 18 + a] = (pad.axes && pad.axes[a]) || 0;
    }
  },

  korv_js_pad_name__deps: ['$korvPage'],
  korv_js_pad_name__sig: 'viii',
  korv_js_pad_name: function (index, out, size) {
    var names = korvPage().padNames || [];
    stringToUTF8(names[index] || '', out, size);
  }
});
