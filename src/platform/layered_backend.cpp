#include "platform/layered_backend.h"

#include <cassert>

namespace korv {

double LayeredBackend::secondsSinceMidnight() {
    // Over nothing there is no host clock to read: the layer has to tell the time itself.
    assert(below_);
    return below_ ? below_->secondsSinceMidnight() : 0.0;
}

void LayeredBackend::turn(HostView& view, bool idle) {
    if (below_) below_->turn(view, idle);
}

void LayeredBackend::setMouseCaptured(bool captured) {
    if (below_) below_->setMouseCaptured(captured);
}

void LayeredBackend::setTopPlayerAsked(bool asked) {
    if (below_) below_->setTopPlayerAsked(asked);
}

void LayeredBackend::betweenFightFrames() {
    if (below_) below_->betweenFightFrames();
}

DrawWatch* LayeredBackend::drawWatch() {
    return below_ ? below_->drawWatch() : Backend::drawWatch();
}

void LayeredBackend::showSessionStatus(std::string_view status) {
    if (below_) below_->showSessionStatus(status);
}

void LayeredBackend::showSessionNote(std::string_view note) {
    if (below_) below_->showSessionNote(note);
}

void LayeredBackend::showSessionInvitation(const SessionInvitation& invitation) {
    if (below_) below_->showSessionInvitation(invitation);
}

void LayeredBackend::showSessionOverlay(const SessionOverlay& overlay) {
    if (below_) below_->showSessionOverlay(overlay);
}

void LayeredBackend::showFatalError(HostView& view, std::string_view message) {
    if (below_) below_->showFatalError(view, message);
}

bool LayeredBackend::limitIdleSleep(std::chrono::microseconds longest) {
    return below_ && below_->limitIdleSleep(longest);
}

void LayeredBackend::sleepFor(std::chrono::nanoseconds duration) {
    if (below_) {
        below_->sleepFor(duration);
    } else {
        Backend::sleepFor(duration);
    }
}

}  // namespace korv
