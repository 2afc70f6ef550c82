/*
 * Runs the screen services on a headless backend with a virtual clock, so a test can schedule
 * input first and then call a service that waits for it. On delivery the scripted input gets the
 * current time and runs the actions that have fallen due on the host's keyboard or mouse. The
 * fixture ties both to a scratch directory that lasts for one test.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hosts/headless/headless_backend.h"
#include "platform/screen_services.h"

namespace korv::test {

// Presses keys at given moments of the virtual clock.
class TimedInput : public InputSource {
  public:
    void at(double seconds, std::function<void(HostView&)> action) {
        events_.push_back({seconds, std::move(action)});
    }
    // Types each CP866 character of `text` one turn apart, from `seconds` on.
    void typeAt(double seconds, std::string_view text) {
        for (const char c : text) {
            at(seconds, [c](HostView& v) { v.keyboard.type(c); });
            seconds += HeadlessBackend::kTurnSeconds;
        }
    }
    void deliver(double now, HostView& view) override {
        now_ = now;
        // Due events run in the order they were added, not by time. An action must not add events
        // itself, since growing the vector would invalidate this loop.
        for (auto& e : events_)
            if (e.action && e.at <= now - start_) {
                auto action = std::move(e.action);
                // A moved-from std::function has no specified state, so it is emptied explicitly;
                // empty marks the event as done.
                e.action = nullptr;
                action(view);
            }
    }
    void startAt(double start) { start_ = start; }
    // Measured at the latest delivery, not read from the clock.
    double elapsed() const { return now_ - start_; }

  private:
    struct Event {
        double at;
        std::function<void(HostView&)> action;
    };
    std::vector<Event> events_;
    double start_ = 0;
    double now_ = 0;
};

// Services on a headless backend, in a scratch directory of their own. Times given to
// `input` count from the start of the test.
class ServicesTest : public ::testing::Test {
  protected:
    ServicesTest() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              ("korv_platform_" + std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        input.startAt(HeadlessBackend::kDefaultStart);
        backend.setInput(&input);
        services = std::make_unique<ScreenServices>(backend, dir);
        services->setMode();
    }
    ~ServicesTest() override {
        // The services go first, so they are no longer using the directory when it is deleted.
        services.reset();
        std::filesystem::remove_all(dir);
    }
    ScreenServices& s() { return *services; }
    // Trailing blanks are cut, so a printed blank at the end can't be told from an empty cell.
    std::string row(int r) const {
        std::string text;
        for (int c = 1; c <= 80; ++c) text += services->textGrid().cell(r, c);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    // Members are destroyed in reverse order: the backend goes before the input it was given a
    // pointer to.
    std::filesystem::path dir;
    TimedInput input;
    HeadlessBackend backend;
    std::unique_ptr<ScreenServices> services;
};

}  // namespace korv::test
