// What a desktop reads of the program's window under a real X server: the class of its
// desktop entry, a WM_NAME in an encoding X knows (COMPOUND_TEXT for Cyrillic, not UTF-8
// bytes marked Latin-1) beside _NET_WM_NAME, the installed fighter icon, the least size that
// shows the whole picture.

#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_directory.h"
#include "x_display.h"

namespace korv {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The StartupWMClass of the desktop entry in the source tree.
std::string desktopEntryClass() {
    std::ifstream in(fs::path(KORVALIDY_SOURCE_DIR) / "data" / "korvalidy.desktop");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("StartupWMClass=")) return line.substr(15);
    return "(none in the desktop entry)";
}

// The installed 48 pixel icon as _NET_WM_ICON holds it: width, height, ARGB pixels.
std::vector<unsigned long> installedIcon() {
    const fs::path file = fs::path(KORVALIDY_GAME_DIR).parent_path() / "data" / "icons" / "48x48" /
                          "net.korvalidy.Korvalidy.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
    image.format = PNG_FORMAT_ARGB;
    std::vector<unsigned char> px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return {};
    std::vector<unsigned long> icon{image.width, image.height};
    for (std::size_t i = 0; i < px.size(); i += 4)
        icon.push_back(static_cast<unsigned long>(px[i]) << 24 | px[i + 1] << 16 | px[i + 2] << 8 |
                       px[i + 3]);
    return icon;
}

// "Корвалиды" as COMPOUND_TEXT: the designation of ISO 8859-5 to the right half, then the
// letters in it.
const std::string kCompoundTitle = "\x1b-L\xba\xde\xe0\xd2\xd0\xdb\xd8\xd4\xeb";

TEST(WindowIdentityUnderX, IsWhatTheDesktopExpects) {
    if (!test::findProgram("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the window's properties "
                        "under X are not checked";
    test::XDisplay display;
    ASSERT_TRUE(display.ready()) << display.failure();
    const fs::path dir = test::makeScratchDirectory("identity_under_x");
    test::copyGameContent(dir);
    const pid_t pid = test::startProgram(display.name(),
                                         {KORVALIDY_BINARY, "--dir", dir.string(), "--scale", "1"},
                                         (dir / "stderr.txt").string());

    // The icon is the last thing the window gets; a bound only stops a run that never opens.
    unsigned long window = 0;
    for (const auto end = std::chrono::steady_clock::now() + 60s;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(50ms)) {
        window = display.windowOf(pid);
        if (window && !display.property(window, "_NET_WM_ICON").items.empty()) break;
    }
    ASSERT_NE(window, 0u) << "the window never appeared";

    const std::string wmClass = desktopEntryClass() + '\0' + desktopEntryClass() + '\0';
    const std::vector<unsigned long> icon = installedIcon();
    ASSERT_FALSE(icon.empty()) << "the build's icon cannot be read";
    struct Check {
        const char* property;
        std::function<void(const test::XProperty&)> expect;
    };
    const Check checks[] = {
        {"WM_CLASS", [&](const auto& p) { EXPECT_EQ(p.bytes, wmClass); }},
        {"WM_NAME",
         [](const auto& p) {
             EXPECT_EQ(p.type, "COMPOUND_TEXT");
             EXPECT_EQ(p.bytes, kCompoundTitle);
         }},
        {"_NET_WM_NAME",
         [](const auto& p) {
             EXPECT_EQ(p.type, "UTF8_STRING");
             EXPECT_EQ(p.bytes, "Корвалиды");
         }},
        {"WM_NORMAL_HINTS",
         [](const auto& p) {
             // XSizeHints: flags, four padding fields, then the least width and height.
             ASSERT_GE(p.items.size(), 7u);
             constexpr unsigned long kMinSize = 1 << 4;
             EXPECT_NE(p.items[0] & kMinSize, 0u);
             EXPECT_EQ(p.items[5], 640u);
             EXPECT_EQ(p.items[6], 480u);
         }},
        {"_NET_WM_ICON", [&](const auto& p) { EXPECT_TRUE(p.items == icon) << "another icon"; }},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.property);
        c.expect(display.property(window, c.property));
    }

    kill(pid, SIGTERM);
    test::waitForExit(pid, 10s);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace korv
