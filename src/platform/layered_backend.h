#pragma once

#include <chrono>
#include <string_view>

#include "platform/backend.h"

namespace korv {

// A backend that sits on another one (a journal's recorder or replay, an online session's
// host or peer): it passes every call on to the backend below, so that a layer overrides only
// the calls it changes, and a call it must keep from the backend below stays an override of
// its own that says why.
//
// A layer may stand over nothing (a replay without a window): every call it does not override
// then answers as a backend of nothing does, with Backend's own defaults (no turn, no capture,
// no draw watch, nothing shown, a sleep on this thread). Such a layer keeps its own clock.
class LayeredBackend : public Backend {
  public:
    double secondsSinceMidnight() override;
    void turn(HostView& view, bool idle) override;
    void setMouseCaptured(bool captured) override;
    void setTopPlayerAsked(bool asked) override;
    void betweenFightFrames() override;
    DrawWatch* drawWatch() override;
    void showSessionStatus(std::string_view status) override;
    void showSessionNote(std::string_view note) override;
    void showSessionInvitation(const SessionInvitation& invitation) override;
    void showSessionOverlay(const SessionOverlay& overlay) override;
    void showFatalError(HostView& view, std::string_view message) override;
    bool limitIdleSleep(std::chrono::microseconds longest) override;
    void sleepFor(std::chrono::nanoseconds duration) override;

  protected:
    explicit LayeredBackend(Backend& below) : below_(&below) {}
    // `below` may be null: the layer stands over nothing.
    explicit LayeredBackend(Backend* below) : below_(below) {}

    // The backend below; null only for a layer over nothing.
    Backend* below() const { return below_; }

  private:
    Backend* below_;
};

}  // namespace korv
