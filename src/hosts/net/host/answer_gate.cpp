#include "hosts/net/host/answer_gate.h"

#include <utility>

namespace korv {

void AnswerGate::ask() {
    ++asked_;
    open_ = true;
    answered_ = false;
    answer_.reset();
}

// An answer the game has not taken by now came too late: the question was answered on the
// host's keyboard.
void AnswerGate::stopAsking() {
    open_ = false;
    answer_.reset();
}

void AnswerGate::offer(const std::string& peer, const AnswerKey& answer) {
    if (!open_) return ignore(peer, "the top player is asked nothing now");
    if (answer.question != asked_)
        return ignore(peer, "it answers question " + std::to_string(answer.question) +
                                ", the one asked is " + std::to_string(asked_));
    if (answered_) return ignore(peer, "the question has its answer already");
    answered_ = true;
    answer_ = answer.key;
}

std::optional<char> AnswerGate::take() {
    return std::exchange(answer_, std::nullopt);
}

void AnswerGate::ignore(const std::string& peer, const std::string& why) {
    if (saidIgnored_) return;
    saidIgnored_ = true;
    say_("ignored an answer key from " + peer + ": " + why + " (said once; later ones go unsaid)");
}

}  // namespace korv
