#include "app/program.h"

#include <exception>
#include <string>

#include "app/error_print.h"
#include "app/exit_status.h"
#include "app/options.h"
#include "app/panel_session.h"
#include "app/run.h"
#include "app/signal_ending.h"
#include "platform/fatal_error.h"

namespace korv {

int runProgram(int argc, char** argv, const HostChoice& choice) {
    Options options;
    try {
        options = parseOptions(argc, argv, choice.page.has_value());
    } catch (const EarlyExit& e) {
        reportEnd(choice, e.status, "");
        return e.status;
    } catch (const BadOptions& e) {
        printError(e.message + " (see --help)");
        reportEnd(choice, kExitBadOptions, e.message + " (see --help)");
        return kExitBadOptions;
    }
    // A run that a signal ended has cleaned up by now: the program ends by that signal.
    try {
        return endAsSignalled(run(options, choice));
    } catch (const SessionChange& change) {
        // The run before it has ended in order, its window closed.
        if (!choice.startAnew) return endAsSignalled(0);
        return endAsSignalled(choice.startAnew(panelSessionArguments(options, change.arguments())));
    } catch (const FatalError& e) {  // the window could not be opened
        printError(e.what());
        reportEnd(choice, kExitFatal, e.what());
        return endAsSignalled(kExitFatal);
    } catch (const std::exception& e) {
        printError(std::string("internal error: ") + e.what());
        reportEnd(choice, kExitFatal, std::string("internal error: ") + e.what());
        return endAsSignalled(kExitFatal);
    }
}

}  // namespace korv
