#include "hosts/web/page_bridge.h"

#include <emscripten.h>

#include <string>

// The glue runs in the page's own module object: `Module.korv` holds its state. It is
// JavaScript, which the C++ formatter would take apart (=== is no C++ token); and since the
// preprocessor turns it into a string, it keeps to == and != for the same reason.
// clang-format off

EM_JS(void, korv_js_listen, (), {
    var canvas = Module.canvas || document.getElementById('screen');
    var page = Module.korv = Module.korv || {};
    page.wake = null;
    page.waitsForFrame = false;
    page.frameAsked = false;
    page.captureWanted = false;
    var wake = function() {
        if (page.wake) page.wake();
    };
    var locked = function() {
        return document.pointerLockElement == canvas;
    };
    // The key's code and text go through a buffer in the game's memory.
    var buffer = _korv_web_key_buffer();
    var flagsOf = function(e) {
        var state = function(name) {
            return e.getModifierState && e.getModifierState(name);
        };
        return (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
               (state('AltGraph') ? 8 : 0) | (state('NumLock') ? 16 : 0) | (e.shiftKey ? 32 : 0);
    };
    var onKey = function(e) {
        stringToUTF8(e.code || "", buffer, 32);
        stringToUTF8(e.key || "", buffer + 32, 64);
        var answer = _korv_web_key(e.type == 'keydown' ? 1 : 0, flagsOf(e));
        if (answer & 1) e.preventDefault();
        // Alt+Enter: the page's own fullscreen, which only a key's own event may ask for.
        if (answer & 2 && !e.repeat && Module.korvalidyToggleFullscreen)
            Module.korvalidyToggleFullscreen();
        // A key captures the mouse again after the browser let it go, except Escape, which
        // lets it go and may be the player leaving the fight.
        if (e.type == 'keydown' && e.code != 'Escape' && page.captureWanted && !locked())
            canvas.requestPointerLock();
        wake();
    };
    canvas.addEventListener('keydown', onKey);
    canvas.addEventListener('keyup', onKey);
    // The keys held then go up elsewhere, unseen by the game.
    canvas.addEventListener('blur', function() {
        _korv_web_blur();
        wake();
    });
    var buttonsOf = function(e) {
        return (e.buttons & 1 ? 1 : 0) | (e.buttons & 2 ? 2 : 0);
    };
    document.addEventListener('mousemove', function(e) {
        if (!locked()) return;
        _korv_web_mouse(e.movementX | 0, e.movementY | 0, buttonsOf(e));
        wake();
    });
    var onButton = function(e) {
        if (!locked()) {
            if (e.type == 'mousedown' && page.captureWanted) canvas.requestPointerLock();
            return;
        }
        e.preventDefault();
        _korv_web_mouse(0, 0, buttonsOf(e));
        wake();
    };
    document.addEventListener('mousedown', onButton);
    document.addEventListener('mouseup', onButton);
    canvas.addEventListener('contextmenu', function(e) {
        e.preventDefault();
    });
    document.addEventListener('pointerlockchange', function() {
        // A capture asked for just before the fight ended comes too late.
        if (locked() && !page.captureWanted) document.exitPointerLock();
        _korv_web_pointer_locked(locked() ? 1 : 0);
        wake();
    });
});

EM_JS(void, korv_js_wake, (), {
    var page = Module.korv = Module.korv || {};
    if (page.wake) page.wake();
});

EM_ASYNC_JS(void, korv_js_wait, (double ms, int untilFrame), {
    // A page peer waits for its host before the game's backend listens to the page.
    var page = Module.korv = Module.korv || {};
    await new Promise(function(resolve) {
        var timer = 0;
        var finish = function() {
            if (page.wake != finish) return;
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
            timer = setTimeout(finish, ms);
        } else {
            // A message comes back at once; a zero timeout would wait 4 ms once nested.
            var channel = page.channel || (page.channel = new MessageChannel());
            channel.port1.onmessage = finish;
            channel.port2.postMessage(0);
        }
    });
});

EM_JS(void, korv_js_request_frame, (), {
    var page = Module.korv;
    if (page.frameAsked) return;
    page.frameAsked = true;
    requestAnimationFrame(function() {
        page.frameAsked = false;
        _korv_web_frame();
        if (page.waitsForFrame && page.wake) page.wake();
    });
});

EM_JS(void, korv_js_put, (const void* rgba), {
    var page = Module.korv;
    var canvas = Module.canvas || document.getElementById('screen');
    if (!page.context) page.context = canvas.getContext('2d');
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4);
    page.context.putImageData(new ImageData(pixels, 640, 480), 0, 0);
    if (page.firstPresentMs == undefined) page.firstPresentMs = performance.now();
});

EM_JS(void, korv_js_lock_pointer, (int lock), {
    var page = Module.korv;
    var canvas = Module.canvas || document.getElementById('screen');
    page.captureWanted = !!lock;
    if (lock) {
        // Without a recent gesture the browser refuses; the next click or key asks again.
        if (document.pointerLockElement != canvas) {
            try {
                var asked = canvas.requestPointerLock();
                if (asked && asked.catch) asked.catch(function(){});
            } catch (e) {
            }
        }
    } else if (document.pointerLockElement == canvas) {
        document.exitPointerLock();
    }
});

EM_JS(double, korv_js_time_of_day, (double* nowMs), {
    var now = performance.now();
    var d = new Date();
    HEAPF64[nowMs >> 3] = now;
    return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() + d.getMilliseconds() / 1000;
});

EM_JS(double, korv_js_now, (), { return performance.now(); });

EM_JS(void, korv_js_save_files, (), {
    var page = Module.korv;
    if (page.saving) {
        page.saveAgain = true;
        return;
    }
    page.saving = true;
    FS.syncfs(false, function done(error) {
        if (error) console.warn("korvalidy: saving the files failed: " + error);
        if (page.saveAgain) {
            page.saveAgain = false;
            FS.syncfs(false, done);
            return;
        }
        page.saving = false;
        if (page.onSaved) page.onSaved();
    });
});

// The first four of navigator.getGamepads(), as PagePads reads them: for each, 1 and the
// values of buttons 0-16 and axes 0-3 when a pad is there, else 0. A browser gives its pads
// only after one of them was touched while the page was shown.
EM_JS(void, korv_js_poll_pads, (float* out), {
    var page = Module.korv;
    page.padNames = page.padNames || [];
    var pads = [];
    try {
        pads = navigator.getGamepads ? navigator.getGamepads() : [];
    } catch (e) {
    }
    for (var i = 0; i < 4; ++i) {
        var base = (out >> 2) + i * 22;
        var pad = pads && pads[i];
        if (!pad || pad.connected == false) {
            HEAPF32[base] = 0;
            continue;
        }
        HEAPF32[base] = 1;
        page.padNames[i] = pad.id || "";
        for (var b = 0; b < 17; ++b) {
            var button = pad.buttons[b];
            var value = 0;
            if (typeof button == "number") value = button;
            else if (button) value = Math.max(button.value || 0, button.pressed ? 1 : 0);
            HEAPF32[base + 1 + b] = value;
        }
        for (var a = 0; a < 4; ++a) HEAPF32[base + 18 + a] = (pad.axes && pad.axes[a]) || 0;
    }
});

EM_JS(void, korv_js_pad_name, (int index, char* out, int size), {
    var names = Module.korv.padNames || [];
    stringToUTF8(names[index] || "", out, size);
});

EM_JS(void, korv_js_note, (const char* text), {
    if (Module.korvalidyNote) Module.korvalidyNote(UTF8ToString(text));
});

EM_JS(void, korv_js_session, (const char* status), {
    if (Module.korvalidySession) Module.korvalidySession(UTF8ToString(status));
});

EM_JS(void, korv_js_ended, (int status, const char* message), {
    var text = UTF8ToString(message);
    if (Module.korvalidyEnded) Module.korvalidyEnded(status, text);
});

// clang-format on

namespace korv {

void pageListen() {
    korv_js_listen();
}
void pageWait(double ms, bool untilFrame) {
    korv_js_wait(ms, untilFrame ? 1 : 0);
}
void pageWake() {
    korv_js_wake();
}
void pageRequestFrame() {
    korv_js_request_frame();
}
void pagePut(const std::uint32_t* rgba) {
    korv_js_put(rgba);
}
void pageLockPointer(bool lock) {
    korv_js_lock_pointer(lock ? 1 : 0);
}
double pageSecondsSinceMidnight(double* nowMs) {
    return korv_js_time_of_day(nowMs);
}
double pageNowMs() {
    return korv_js_now();
}
void pageSaveFiles() {
    korv_js_save_files();
}
void pagePollPads(float* out) {
    korv_js_poll_pads(out);
}
std::string pagePadName(int index) {
    char name[128] = {};
    korv_js_pad_name(index, name, sizeof name);
    return name;
}
void pageNote(std::string_view text) {
    const std::string copy(text);
    korv_js_note(copy.c_str());
}
void pageShowSession(std::string_view status) {
    const std::string text(status);
    korv_js_session(text.c_str());
}
void pageEnded(int status, std::string_view message) {
    const std::string text(message);
    korv_js_ended(status, text.c_str());
}

}  // namespace korv
