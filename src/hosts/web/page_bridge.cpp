#include "hosts/web/page_bridge.h"

#include <string>

// The page's glue: JavaScript libraries of the link (page_bridge.js, page_input.js), which
// run in the page's module object and keep their state in `Module.korv`.
extern "C" {
void korv_js_listen();
void korv_js_wake();
void korv_js_wait(double ms, int untilFrame);
void korv_js_request_frame();
void korv_js_put(const void* rgba, int top, int bottom);
void korv_js_lock_pointer(int lock);
double korv_js_time_of_day(double* nowMs);
double korv_js_now();
void korv_js_save_files();
void korv_js_poll_pads(float* out);
void korv_js_pad_name(int index, char* out, int size);
void korv_js_note(const char* text);
void korv_js_session(const char* status);
void korv_js_overlay(const char* text, int trouble);
void korv_js_ended(int status, const char* message);
}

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
void pagePut(const std::uint32_t* rgba, int top, int bottom) {
    korv_js_put(rgba, top, bottom);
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
void pageShowOverlay(std::string_view text, bool trouble) {
    const std::string copy(text);
    korv_js_overlay(copy.c_str(), trouble ? 1 : 0);
}
void pageEnded(int status, std::string_view message) {
    const std::string text(message);
    korv_js_ended(status, text.c_str());
}

}  // namespace korv
