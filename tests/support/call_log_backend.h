#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace korv::test {

// A backend that only writes down the calls that reach it, one word each ("clock", "turn",
// "capture", "asked", "watch", "status", "note", "invitation", "overlay", "fatal", "limit",
// "sleep"), for the layers above it.
class CallLogBackend : public Backend, private DrawWatch {
  public:
    std::vector<std::string> calls;
    std::string said;  // what the last status, note or fatal error said

    DrawWatch* watch() { return this; }

    double secondsSinceMidnight() override {
        calls.push_back("clock");
        return 1234.5;
    }
    void turn(HostView&, bool) override { calls.push_back("turn"); }
    void setMouseCaptured(bool) override { calls.push_back("capture"); }
    void setTopPlayerAsked(bool) override { calls.push_back("asked"); }
    DrawWatch* drawWatch() override {
        calls.push_back("watch");
        return this;
    }
    void showSessionStatus(std::string_view status) override {
        calls.push_back("status");
        said = status;
    }
    void showSessionNote(std::string_view note) override {
        calls.push_back("note");
        said = note;
    }
    void showSessionInvitation(const SessionInvitation& invitation) override {
        calls.push_back("invitation");
        said = invitation.addresses.empty() ? std::string() : invitation.addresses.front();
    }
    void showSessionOverlay(const SessionOverlay& overlay) override {
        calls.push_back("overlay");
        said = overlay.lines.empty() ? std::string() : overlay.lines.front();
    }
    void showFatalError(HostView&, std::string_view message) override {
        calls.push_back("fatal");
        said = message;
    }
    bool limitIdleSleep(std::chrono::microseconds) override {
        calls.push_back("limit");
        return true;
    }
    void sleepFor(std::chrono::nanoseconds) override { calls.push_back("sleep"); }

  private:
    void drawn(const Framebuffer&) override {}
};

// One of the calls a layer may pass on, made with a word the log can show.
struct BackendCall {
    const char* name;  // as CallLogBackend writes it
    void (*make)(Backend& backend, HostView& view);
};

inline const BackendCall kBackendCalls[] = {
    {"clock", [](Backend& b, HostView&) { b.secondsSinceMidnight(); }},
    {"turn", [](Backend& b, HostView& v) { b.turn(v, true); }},
    {"capture", [](Backend& b, HostView&) { b.setMouseCaptured(true); }},
    {"asked", [](Backend& b, HostView&) { b.setTopPlayerAsked(true); }},
    {"watch", [](Backend& b, HostView&) { b.drawWatch(); }},
    {"status", [](Backend& b, HostView&) { b.showSessionStatus("status from above"); }},
    {"note", [](Backend& b, HostView&) { b.showSessionNote("note from above"); }},
    {"invitation",
     [](Backend& b, HostView&) {
         b.showSessionInvitation(SessionInvitation{{"10.0.0.1:31866"}, {}, "", ""});
     }},
    {"overlay",
     [](Backend& b, HostView&) {
         b.showSessionOverlay(SessionOverlay{SessionOverlay::Tone::Calm, {"overlay from above"}});
     }},
    {"fatal", [](Backend& b, HostView& v) { b.showFatalError(v, "fatal from above"); }},
    {"limit", [](Backend& b, HostView&) { b.limitIdleSleep(std::chrono::microseconds(1)); }},
    {"sleep", [](Backend& b, HostView&) { b.sleepFor(std::chrono::nanoseconds(1)); }},
};

}  // namespace korv::test
