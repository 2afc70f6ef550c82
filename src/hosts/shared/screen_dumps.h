#pragma once

#include <filesystem>

#include "platform/framebuffer.h"
#include "platform/text_grid.h"

namespace korv {

// The screen as a PNG picture, and the 30 text rows as UTF-8 lines. Both throw a FatalError
// naming the file when it cannot be written.
void saveScreenshot(const Framebuffer& fb, const std::filesystem::path& path);
void saveTextDump(const TextGrid& text, const std::filesystem::path& path);

}  // namespace korv
