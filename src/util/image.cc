#include "util/image.h"

namespace util {

Pixels decode_image(std::string_view) { throw ImageError("image decoding is not built yet"); }
RgbImage decode_image_rgb(std::string_view) { throw ImageError("image decoding is not built yet"); }
Pixels fit_within(const Pixels& p, int, int) { return p; }
std::string encode_png(const Pixels&) { throw ImageError("PNG encoding is not built yet"); }

}  // namespace util
