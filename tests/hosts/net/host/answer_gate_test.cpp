// The one key a peer may type into the host's game: the answer to the question asked now,
// once, and nothing at any other time; what is turned away is said once in all.

#include "hosts/net/host/answer_gate.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korv {
namespace {

struct Step {
    enum Kind { Ask, StopAsking, Offer } kind;
    AnswerKey answer{};
};

struct Case {
    const char* what;
    std::vector<Step> steps;
    std::optional<char> taken;  // by the game after the steps
    const char* said;           // the one line said, "" for none
};

constexpr Step kAsk{Step::Ask};
constexpr Step kStop{Step::StopAsking};
constexpr Step offer(std::uint16_t question, char key) {
    return {Step::Offer, AnswerKey{question, key}};
}

TEST(AnswerGate, LetsInOnlyTheAnswerToTheQuestionAskedNow) {
    const char* nothingAsked =
        "ignored an answer key from peer: the top player is asked nothing now (said once; "
        "later ones go unsaid)";
    const Case cases[] = {
        {"the first question answered", {kAsk, offer(1, '2')}, '2', ""},
        {"the third question answered", {kAsk, kStop, kAsk, kStop, kAsk, offer(3, '1')}, '1', ""},
        {"before any question", {offer(0, '1'), offer(1, '1')}, std::nullopt, nothingAsked},
        {"between two questions", {kAsk, kStop, offer(1, '1')}, std::nullopt, nothingAsked},
        {"an answer left when the question closed", {kAsk, offer(1, '1'), kStop}, std::nullopt, ""},
        {"the last question's late answer",
         {kAsk, kStop, kAsk, offer(1, '1')},
         std::nullopt,
         "ignored an answer key from peer: it answers question 1, the one asked is 2 (said once; "
         "later ones go unsaid)"},
        {"a second answer",
         {kAsk, offer(1, '1'), offer(1, '2')},
         '1',
         "ignored an answer key from peer: the question has its answer already (said once; "
         "later ones go unsaid)"},
        {"many turned away",
         {offer(0, '1'), kAsk, offer(7, '2'), offer(0, '1')},
         std::nullopt,
         nothingAsked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> said;
        AnswerGate gate([&](const std::string& line) { said.push_back(line); });
        for (const Step& s : c.steps) {
            if (s.kind == Step::Ask) gate.ask();
            if (s.kind == Step::StopAsking) gate.stopAsking();
            if (s.kind == Step::Offer) gate.offer("peer", s.answer);
        }
        EXPECT_EQ(gate.take(), c.taken);
        EXPECT_EQ(gate.take(), std::nullopt);  // once
        EXPECT_EQ(said, std::string(c.said).empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{c.said});
    }
}

}  // namespace
}  // namespace korv
