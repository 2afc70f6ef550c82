#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/net/protocol/link_to_host.h"
#include "hosts/net/protocol/net_messages.h"

namespace korv::test {

// A host as a peer's link sees it: the events it plays, one a take(), in order (the first
// usually Connected, then its messages), and after them `last` for ever. What the peer sends
// goes to `sent`, if given.
class ScriptedLink final : public LinkToHost {
  public:
    struct Step {
        Event event;
        std::string message;
    };
    static Step connected() { return {Event::Connected, {}}; }
    static Step message(const NetMessage& m) { return {Event::Message, encodeMessage(m)}; }
    static Step closed() { return {Event::Closed, {}}; }
    // Connected, then a welcome into `role` with `backlog` bytes of journal to come.
    static std::vector<Step> welcome(NetRole role, std::uint64_t backlog = 0) {
        return {connected(), message(Welcome{role, backlog})};
    }

    explicit ScriptedLink(std::vector<Step> steps, Event last = Event::None,
                          std::function<void(std::string_view)> sent = {})
        : steps_(std::move(steps)), last_(last), sent_(std::move(sent)) {}

    Event take(std::chrono::milliseconds, std::string& message) override {
        if (next_ == steps_.size()) return last_;
        const Step& step = steps_[next_++];
        message = step.message;
        return step.event;
    }
    void send(std::string_view bytes) override {
        if (sent_) sent_(bytes);
    }
    void leave(const Departure&) override {}

  private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    Event last_;
    std::function<void(std::string_view)> sent_;
};

}  // namespace korv::test
