// What the game's backend asks of the page (page_bridge.cpp declares these functions): its
// turns to the browser, the picture, the clock, the storage and the page's lines. A JavaScript
// library of the link (web_link.cmake): it runs in the module's scope, beside HEAPU8, FS,
// UTF8ToString and the exports.
mergeInto(LibraryManager.library, {
  // The glue's state lives in the module object, where the page's script looks too (whether
  // a save is under way). Whichever call comes first makes it: a page peer waits for its host
  // before the game's backend listens to the page.
  $korvPage: function () {
    return Module.korv || (Module.korv = {});
  },
  $korvCanvas: function () {
    return Module.canvas || document.getElementById('screen');
  },
  // Ends the wait in progress, when there is one.
  $korvWake__deps: ['$korvPage'],
  $korvWake: function () {
    var page = korvPage();
    if (page.wake) page.wake();
  },

  korv_js_wake__deps: ['$korvWake'],
  korv_js_wake__sig: 'v',
  korv_js_wake: function () {
    korvWake();
  },

  // The one function that waits: Asyncify unwinds the game's stack here and rewinds it once
  // the promise is kept, which it can only because web_link.cmake names this function in
  // ASYNCIFY_IMPORTS (its callers are instrumented for that). The promise puts the game's
  // going on after the listener, or the call into the game, that woke it has returned.
  korv_js_wait__deps: ['$Asyncify', '$korvPage'],
  korv_js_wait__sig: 'vdi',
  korv_js_wait: function (ms, untilFrame) {
    var page = korvPage();
    return Asyncify.handleAsync(function () {
      return new Promise(function (resolve) {
        var timer = 0;
        var finish = function () {
          if (page.wake !== finish) return;
          page.wake = null;
          page.waitsForFrame = false;
          if (timer) clearTimeout(timer);
          resolve();
        };
        page.wake = finish;
        if (untilFrame && !document.hidden) {
          // A page the browser does not draw (hidden, or a headless one without frames)
          // gets no frame: the game goes on after a while all the same.
          page.waitsForFrame = true;
          timer = setTimeout(finish, 100);
        } else if (ms > 0) {
          // The browser counts whole milliseconds and drops the rest: a sleep cut short would
          // wake once more just before the step it waits for.
          timer = setTimeout(finish, Math.ceil(ms));
        } else {
          // A message comes back at once; a zero timeout would wait 4 ms once nested.
          var channel = page.channel || (page.channel = new MessageChannel());
          channel.port1.onmessage = finish;
          channel.port2.postMessage(0);
        }
      });
    });
  },

  korv_js_request_frame__deps: ['$korvPage'],
  korv_js_request_frame__sig: 'v',
  korv_js_request_frame: function () {
    var page = korvPage();
    if (page.frameAsked) return;
    page.frameAsked = true;
    requestAnimationFrame(function () {
      page.frameAsked = false;
      _korv_web_frame();
      if (page.waitsForFrame && page.wake) page.wake();
    });
  },

  // Only rows [top, bottom) of the picture, which are all that changed: the rest of the
  // canvas holds them already, unless the browser dropped its content (a lost context).
  korv_js_put__deps: ['$korvPage', '$korvCanvas'],
  korv_js_put__sig: 'viii',
  korv_js_put: function (rgba, top, bottom) {
    var page = korvPage();
    if (!page.context) {
      var canvas = korvCanvas();
      page.context = canvas.getContext('2d');
      page.putAll = true;
      canvas.addEventListener('contextrestored', function () {
        page.putAll = true;
      });
    }
    if (page.putAll) {
      page.putAll = false;
      top = 0;
      bottom = 480;
    }
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4);
    page.context.putImageData(new ImageData(pixels, 640, 480), 0, 0, 0, top, 640, bottom - top);
  },

  korv_js_time_of_day__sig: 'di',
  korv_js_time_of_day: function (nowMs) {
    var now = performance.now();
    var d = new Date();
    HEAPF64[nowMs >> 3] = now;
    return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() +
        d.getMilliseconds() / 1000;
  },

  korv_js_now__sig: 'd',
  korv_js_now: function () {
    return performance.now();
  },

  korv_js_save_files__deps: ['$FS', '$korvPage'],
  korv_js_save_files__sig: 'v',
  korv_js_save_files: function () {
    var page = korvPage();
    if (page.saving) {
      page.saveAgain = true;
      return;
    }
    page.saving = true;
    FS.syncfs(false, function done(error) {
      if (error) console.warn('korvalidy: saving the files failed: ' + error);
      if (page.saveAgain) {
        page.saveAgain = false;
        FS.syncfs(false, done);
        return;
      }
      page.saving = false;
      if (page.onSaved) page.onSaved();
    });
  },

  korv_js_note__sig: 'vi',
  korv_js_note: function (text) {
    if (Module.korvalidyNote) Module.korvalidyNote(UTF8ToString(text));
  },

  korv_js_session__sig: 'vi',
  korv_js_session: function (status) {
    if (Module.korvalidySession) Module.korvalidySession(UTF8ToString(status));
  },

  korv_js_overlay__sig: 'vii',
  korv_js_overlay: function (text, trouble) {
    if (Module.korvalidyOverlay) Module.korvalidyOverlay(UTF8ToString(text), trouble !== 0);
  },

  korv_js_ended__sig: 'vii',
  korv_js_ended: function (status, message) {
    var text = UTF8ToString(message);
    if (Module.korvalidyEnded) Module.korvalidyEnded(status, text);
  }
});
