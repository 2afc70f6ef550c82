#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen_services.h"

namespace korv {

// What loadPcx reports. Only kPcxEmpty deletes the file; every failure leaves the screen and
// the palette untouched.
enum PcxResult : std::int16_t {
    kPcxDrawn = 0,
    kPcxEmpty = 1,         // length 0: it did not exist (opening created it) or was empty
    kPcxNotEncoded = 2,    // manufacturer is not 10 or encoding is not 1
    kPcxWrongVersion = 3,  // version is not 5
    kPcxNot256Colour = 4,  // not 8 bits per pixel in one plane
    kPcxNoPalette = 5,     // the header passes but the file is too short for its palette
};

// Draws the 256-colour PCX picture `fileName` with its first pixel at (x, y), after loading
// the file's palette. Runs are clipped at x 619 and single pixels at x 639, at most 480 rows
// are drawn, and a picture whose data ends early stops drawing there.
std::int16_t loadPcx(ScreenServices& screen, std::int16_t x, std::int16_t y,
                     std::string_view fileName);

}  // namespace korv
