// What the test display shows: screenshots kept as files and read back as pixels, for the
// end-to-end tests that check what the user sees.
#pragma once

#include <filesystem>

#include "fixtures/pdf_fixtures.h"

namespace e2e::screen {

// Takes a screenshot of the whole test display into `png` (kept as an artefact) and returns
// its pixels (RGB, rows from the top, in screen coordinates).
fixtures::Raster grab(const std::filesystem::path& png);

// Relative luminance (0 black .. 1 white) of an sRGB pixel.
double luminance(const uint8_t* rgb);

// The contrast ratio (1 .. 21) between the lightest and the darkest pixel of the rectangle
// [x0, x1) × [y0, y1) of `img` (clamped): text against its background.
double contrast(const fixtures::Raster& img, int x0, int y0, int x1, int y1);

}  // namespace e2e::screen
