// PNG files of page images, written with libpng: 8-bit RGBA (colour type 6, no interlace), the
// rows filtered and deflated row by row (the picture is never copied whole: fresh memory is
// slow to touch). A page image thus needs no picture library: the image module (libvips,
// loaded on its first use) would cost the first page shown after the window starts a third of
// a second, and each page more time to encode.
#pragma once

#include <string>

#include "util/image.h"

namespace pdf_engine::render {

// The row filter applied before deflating (the same one on every row).
enum class PngRowFilter { None, Sub, Up };

// The defaults, as measured on text pages (bench_render): encoding takes a third to a half of
// the image module's time at its level 6, for files 20-30 % larger; unfiltered rows are also
// the cheapest for the page to decode.
struct PngSettings {
  int level = 1;  // zlib's compression level, 0 (stored) to 9
  PngRowFilter filter = PngRowFilter::None;
  bool run_lengths = false;  // zlib's Z_RLE strategy: matches only within runs of one byte
};

// The 8-bit RGBA `pixels` as a PNG file. Throws EngineError "Failed to encode PNG: " + the
// reason (pixels that are not 8-bit RGBA, or libpng's failure).
std::string write_png(const util::Pixels& pixels, const PngSettings& settings = {});

}  // namespace pdf_engine::render
