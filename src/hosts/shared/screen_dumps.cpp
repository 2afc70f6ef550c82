/*
 * Writes the screen out to a named file, as a picture or as text.
 */
#include "hosts/shared/screen_dumps.h"

#include <fstream>

#include "hosts/shared/png_writer.h"
#include "platform/fatal_error.h"

namespace korv {

void saveScreenshot(const Framebuffer& fb, const std::filesystem::path& path) {
    writePng(fb, path);
}

void saveTextDump(const TextGrid& text, const std::filesystem::path& path) {
    const std::string dump = text.dumpUtf8();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(dump.data(), static_cast<std::streamsize>(dump.size()));
    // Closing flushes what is still buffered, so the one check below sees a failed open, write or
    // flush alike.
    out.close();
    if (!out) throw FatalError("cannot write the text dump " + path.string());
}

}  // namespace korv
