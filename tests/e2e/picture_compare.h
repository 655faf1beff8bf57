// Comparing two pictures of the same drawing made by different renderers (the web view's
// preview and PDFium's page): cropping, aligning by a small shift, counting the pixels that
// differ, and keeping both pictures and their difference as files.
#pragma once

#include <filesystem>

#include "fixtures/pdf_fixtures.h"

namespace e2e::pictures {

using fixtures::Raster;

// Pixels of `r` in [x, x + width) × [y, y + height), RGB; outside `r` counts as white.
Raster crop(const Raster& r, int x, int y, int width, int height);

struct Difference {
  long inked = 0;      // pixels with ink (not near white) in either picture
  long differing = 0;  // of those, pixels where a channel differs by more than the tolerance
  int dx = 0, dy = 0;  // the shift of `other` that gave the fewest differing pixels
  double share() const { return inked == 0 ? 0.0 : double(differing) / double(inked); }
};

// Compares `picture` with the same-sized region of `other` at (x, y), shifted by up to
// `max_shift` pixels each way, and keeps the best shift. Only pixels with ink in either
// picture count, so a small stamp on a white page is not diluted by its background.
Difference compare(const Raster& picture, const Raster& other, int x, int y, int tolerance,
                   int max_shift);

// The pixels that differ beyond `tolerance` in red, agreeing ink in grey, on white.
Raster difference_picture(const Raster& a, const Raster& b, int tolerance);

// Writes `r` as a PNG file (through a PPM and ImageMagick's convert); throws on failure.
void write_png(const Raster& r, const std::filesystem::path& png);

// Reads any picture ImageMagick reads (PNG, PPM, ...) as RGB on white.
Raster read_picture(const std::filesystem::path& file);

}  // namespace e2e::pictures
