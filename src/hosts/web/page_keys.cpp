#include "hosts/web/page_keys.h"

#include "hosts/web/dom_key_codes.h"
#include "platform/cp866.h"

namespace korv {

namespace {

// The character a key's text types, or -1: one code point that code page 866 has and that
// is no control character. Names of keys ("Enter", "ArrowUp", "Dead") are no text.
int typedCharacter(std::string_view keyText) {
    if (keyText.empty()) return -1;
    std::size_t i = 0;
    const char32_t cp = decodeUtf8(keyText, i);
    if (i != keyText.size()) return -1;
    const int code = unicodeToCp866(cp);
    return code >= 32 && code != 127 ? code : -1;
}

}  // namespace

PageKey pageKeyOf(std::string_view code, std::string_view keyText, const KeyModifiers& mod,
                  bool shift, bool down) {
    const int usageId = usageOfDomCode(code);
    PageKey page;
    // Only the press toggles; the release reaches the game as the window's does, a release
    // of a key the game never saw pressed.
    if (down && mod.alt && (usageId == usage::kEnter || usageId == usage::kKeypadEnter)) {
        page.fullscreen = true;
        return page;
    }
    page.key = pcKeyOfUsage(usageId, mod);
    // As in the window, Ctrl and Alt combinations type only what the key map gives.
    if (down && !blocksTextInput(mod)) page.text = typedCharacter(keyText);
    // The browser keeps F11 (fullscreen), F12 and Ctrl+Shift (its tools) and keys the game
    // lacks.
    const bool browsers = usageId == usage::kF11 || usageId == usage::kF12 || (mod.ctrl && shift);
    page.forGame = !browsers && (page.key.scanCode != 0 || page.text >= 0);
    return page;
}

}  // namespace korv
