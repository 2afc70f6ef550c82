#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/backend.h"

namespace korv {

// The ranges are the option table's, which refuses anything outside them.
struct PageOptions {
    // Game mouse pixels per pixel of pointer motion in the duel, as in the window: 1-8.
    int mouseSpeed = 1;
    // How fast the duel's second pad moves the mouse (see PadMouse), as in the window: 1-16.
    int padSpeed = 4;
};

// The backend of the game in a web page: the picture in the canvas, input from its events,
// the browser's clock, and a turn for the browser whenever the game waits (and every frame's
// time while it does not).
std::unique_ptr<Backend> makePageBackend(const PageOptions& options);

// What the speed benchmark's build of the page watches of the backend (benchmarks/web/); the
// shipped page sets no watch.
class PageTurnWatch {
  public:
    // At the start of each turn; `idle` as Backend::turn has it.
    virtual void turned(bool idle) = 0;
    // After each picture put into the canvas.
    virtual void presented() = 0;

  protected:
    ~PageTurnWatch() = default;
};
// Sets the one watch (null for none), which outlives every backend.
void watchPageTurns(PageTurnWatch* watch);

// The files layer's change listener: saves the page's copy of the game's files to its storage.
void savePageFiles();

// What the page calls before it takes the session's journal in the middle of the session:
// the recorder marks the turn it has come to. Empty when nothing records.
void setPageJournalMark(std::function<void()> mark);

// Tells the page that the game ended with `status`: the last screen stays, with `message`
// (UTF-8, the error when there is one) and a way to start again.
void endPageRun(int status, std::string_view message);

}  // namespace korv
