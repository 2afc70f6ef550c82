// The program's exit statuses beside 0, as --help, the README and the man page name them.

#pragma once

namespace korv {

constexpr int kExitFatal = 1;
constexpr int kExitBadOptions = 2;
// The game ran, but the journal is not whole: --record could not write all of it, or --replay
// was given one cut short.
constexpr int kExitJournalIncomplete = 3;

}  // namespace korv
