// The program from its arguments to its exit status, on the host its main chose.

#pragma once

#include "app/host_choice.h"

namespace korv {

// Reads the options (a page refuses those it has no use for), runs the game and turns the way
// it ended into the exit status, which a page is told as well.
int runProgram(int argc, char** argv, const HostChoice& choice);

}  // namespace korv
