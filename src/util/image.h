// Picture decoding, resizing and PNG encoding on a well-kept image library (libvips, loaded
// from the image module on first use).
// No codec is written here; this file only adapts the library to the product's needs.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace util {

// Thrown by the functions below; what() is the library's (or our plain) reason, fit to follow
// a prefix such as "Failed to decode image: ".
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Pictures with more pixels than this are refused from their header, before decoding.
inline constexpr uint64_t kMaxImagePixels = 50'000'000;

// 8-bit pixels, rows from the top, no padding. `channels` is 1 (grey), 2 (grey+alpha),
// 3 (RGB) or 4 (RGBA).
struct Pixels {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::string data;
};

// Decodes a picture recognised by its content (PNG and JPEG always; GIF and WebP where the
// library reads them). Refuses pictures over kMaxImagePixels from the header. Throws ImageError.
Pixels decode_image(std::string_view bytes);

// Decodes and converts to 8-bit RGB, with the alpha channel (if any) returned separately as
// one byte per pixel. Throws ImageError.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::string rgb;                   // width*height*3 bytes
  std::optional<std::string> alpha;  // width*height bytes, when the picture has alpha
};
RgbImage decode_image_rgb(std::string_view bytes);

// Shrinks `pixels` with a three-lobe Lanczos filter to the largest size that fits within
// max_w x max_h keeping the aspect ratio; a picture that already fits is returned unchanged.
Pixels fit_within(const Pixels& pixels, int max_w, int max_h);

// Encodes as PNG keeping the colour type (grey, grey+alpha, RGB, RGBA). Throws ImageError.
std::string encode_png(const Pixels& pixels);

}  // namespace util
