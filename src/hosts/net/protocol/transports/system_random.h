#pragma once

#include "hosts/net/lobby/session_code.h"

namespace korv {

// The system's cryptographic source (getrandom), for the lobby's codes; a FatalError when the
// system has none to give.
RandomBytes systemRandomBytes();

}  // namespace korv
