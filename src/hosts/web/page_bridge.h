#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korv {

// The page's side of the web backend: the few things only JavaScript can do, each a call into
// the page's glue (page_bridge.js and page_input.js), which also listens to the canvas's events
// and hands them to the backend's exported entry points.

// Installs the canvas's key, mouse and pointer lock listeners.
void pageListen();
// Hands the browser its turn: back after `ms` milliseconds, or at once when input arrives;
// `ms` 0 is a bare yield (the page's other tasks run, then the game goes on); `untilFrame`
// waits instead for the next animation frame, which presents the picture.
void pageWait(double ms, bool untilFrame);
// Ends a pageWait at once (something the game waits for has come), when one is waiting.
void pageWake();
// Asks for one animation frame, which calls korv_web_frame.
void pageRequestFrame();
// Puts rows [top, bottom) of 640x480 RGBA pixels into the canvas (every row when the canvas
// lost its content meanwhile).
void pagePut(const std::uint32_t* rgba, int top, int bottom);
// Locks the pointer to the canvas (at the next click or key when the browser wants a
// gesture first), or releases it.
void pageLockPointer(bool lock);
// The local time of day in seconds, and the page's clock in milliseconds at that moment.
double pageSecondsSinceMidnight(double* nowMs);
// The page's monotonic clock in milliseconds.
double pageNowMs();
// Saves the game's files (/data) to the page's storage; changes during a save are saved by
// another one after it.
void pageSaveFiles();
// Writes the Gamepad API's pads into `out` as PagePads reads them (page_pads.h).
void pagePollPads(float* out);
// The name (the API's id) of the pad the last poll saw at browser place `index`.
std::string pagePadName(int index);
// Shows `text` (UTF-8) on the page's line under the picture for a few seconds.
void pageNote(std::string_view text);
// Shows the online session's state (UTF-8) beside the picture: the role, the round trip, who
// is in.
void pageShowSession(std::string_view status);
// Tells the page's script what the session's overlay says (UTF-8 lines; empty: nothing),
// which the backend draws into the canvas itself.
void pageShowOverlay(std::string_view text, bool trouble);
// The game ended with `status`; `message` (UTF-8) is the error, empty for none.
void pageEnded(int status, std::string_view message);

}  // namespace korv
