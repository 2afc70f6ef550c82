#include "app/last_dumps.h"

#include <exception>

#include "app/error_print.h"
#include "app/exit_status.h"
#include "hosts/shared/screen_dumps.h"

namespace korv {

int writeLastDumps(const Options& o, ScreenServices& services) {
    int status = 0;
    const auto attempt = [&](auto&& write) {
        try {
            write();
        } catch (const std::exception& e) {
            printError(e.what());
            status = kExitFatal;
        }
    };
    if (o.lastText) attempt([&] { saveTextDump(services.textGrid(), *o.lastText); });
    if (o.lastShot) attempt([&] { saveScreenshot(services.framebuffer(), *o.lastShot); });
    return status;
}

}  // namespace korv
