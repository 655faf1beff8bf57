/*
 * Compares rendered pictures pixel by pixel, with file input and output going through a temporary
 * PPM and ImageMagick's convert. read_picture gives the three-channel form the comparisons work
 * on, and write_png accepts grey as well. compare tries each shift and reports the best one, whose
 * dx and dy a caller can add to x and y when cropping the matching region for difference_picture.
 * That last step needs two pictures of equal size.
 */
#include "e2e/picture_compare.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "fixtures/temp_dir.h"

namespace e2e::pictures {
namespace {

constexpr uint8_t kWhite[3] = {255, 255, 255};

// Reads beyond the edges give white, so crop and compare may run past a picture without their own
// bounds checks.
const uint8_t* pixel(const Raster& r, int x, int y) {
  if (x < 0 || y < 0 || x >= r.width || y >= r.height) return kWhite;
  return r.at(x, y);
}

// One channel below 200 is enough: pale yellow (255, 255, 150) is ink, while light grey (200, 200,
// 200) is not.
bool inked(const uint8_t* p) { return p[0] < 200 || p[1] < 200 || p[2] < 200; }

// The limit itself still agrees: with tolerance 10, 100 against 110 matches and 100 against 111
// differs.
bool differs(const uint8_t* a, const uint8_t* b, int tolerance) {
  for (int c = 0; c < 3; ++c) {
    if (std::abs(int(a[c]) - int(b[c])) > tolerance) return true;
  }
  return false;
}

// Repeats each grey sample three times; any channel count other than 3 is taken as one sample per
// pixel.
Raster rgb(Raster r) {
  if (r.channels == 3) return r;
  Raster out{r.width, r.height, 3, {}};
  out.pixels.reserve(r.pixels.size() * 3);
  for (uint8_t v : r.pixels) out.pixels.insert(out.pixels.end(), {v, v, v});
  return out;
}

}  // namespace

Raster crop(const Raster& r, int x, int y, int width, int height) {
  if (r.channels != 3) throw std::invalid_argument("crop expects an RGB picture");
  Raster out{width, height, 3, {}};
  out.pixels.reserve(static_cast<size_t>(width) * height * 3);
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      const uint8_t* p = pixel(r, x + i, y + j);
      out.pixels.insert(out.pixels.end(), p, p + 3);
    }
  }
  return out;
}

Difference compare(const Raster& picture, const Raster& other, int x, int y, int tolerance,
                   int max_shift) {
  Difference best;
  // Starts at the largest long so that the first shift tried replaces it.
  best.differing = std::numeric_limits<long>::max();
  for (int dy = -max_shift; dy <= max_shift; ++dy) {
    for (int dx = -max_shift; dx <= max_shift; ++dx) {
      Difference d{0, 0, dx, dy};
      for (int j = 0; j < picture.height; ++j) {
        for (int i = 0; i < picture.width; ++i) {
          const uint8_t* a = picture.at(i, j);
          const uint8_t* b = pixel(other, x + i + dx, y + j + dy);
          if (!inked(a) && !inked(b)) continue;
          ++d.inked;
          if (differs(a, b, tolerance)) ++d.differing;
        }
      }
      // Strictly less, so a tie keeps the earliest shift, not the smallest: two blank pictures
      // with max_shift 2 give dx = -2, dy = -2.
      if (d.differing < best.differing) best = d;
    }
  }
  return best;
}

Raster difference_picture(const Raster& a, const Raster& b, int tolerance) {
  if (a.width != b.width || a.height != b.height) throw std::invalid_argument("sizes differ");
  Raster out{a.width, a.height, 3, {}};
  out.pixels.reserve(a.pixels.size());
  for (int j = 0; j < a.height; ++j) {
    for (int i = 0; i < a.width; ++i) {
      const uint8_t* p = a.at(i, j);
      const uint8_t* q = b.at(i, j);
      // Tested before ink, so two pale pixels that differ turn red here although compare leaves
      // them out of its counts.
      if (differs(p, q, tolerance)) {
        out.pixels.insert(out.pixels.end(), {230, 0, 0});
      } else if (inked(p) || inked(q)) {
        out.pixels.insert(out.pixels.end(), {170, 170, 170});
      } else {
        out.pixels.insert(out.pixels.end(), {255, 255, 255});
      }
    }
  }
  return out;
}

void write_png(const Raster& r, const std::filesystem::path& png) {
  const Raster c = rgb(r);
  fixtures::TempDir dir;
  const auto ppm = dir / "picture.ppm";
  {
    // The inner scope closes the stream, flushing the file before convert reads it.
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << c.width << " " << c.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(c.pixels.data()), std::streamsize(c.pixels.size()));
    if (!out) throw std::runtime_error("could not write " + ppm.string());
  }
  std::filesystem::create_directories(png.parent_path());
  std::string output;
  if (fixtures::run("convert " + fixtures::quote(ppm) + " " + fixtures::quote(png), &output) != 0)
    throw std::runtime_error("convert failed: " + output);
}

Raster read_picture(const std::filesystem::path& file) {
  fixtures::TempDir dir;
  const auto ppm = dir / "picture.ppm";
  std::string output;
  // Transparent areas are flattened onto white, which keeps them from counting as ink.
  if (fixtures::run("convert " + fixtures::quote(file) +
                        " -background white -alpha remove -depth 8 " + fixtures::quote(ppm),
                    &output) != 0)
    throw std::runtime_error("convert failed: " + output);
  return rgb(fixtures::read_pnm(ppm));
}

}  // namespace e2e::pictures
