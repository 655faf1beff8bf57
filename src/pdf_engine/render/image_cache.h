// Recently made page images, kept up to a byte budget: the least recently used go first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "pdf_engine/render/image_format.h"

namespace pdf_engine::render {

// What makes two page images the same: the file (path and identity), the page, the scale, the
// image's format and what the image leaves out (page_image.h, DrawOptions).
struct ImageKey {
  std::string path;
  std::string file_identity;
  uint64_t page_index = 0;
  double scale = 0;
  ImageFormat format = ImageFormat::Png;
  bool hide_own_stamps = false;
  auto operator<=>(const ImageKey&) const = default;
};

class ImageCache {
 public:
  explicit ImageCache(size_t budget_bytes) : budget_(budget_bytes) {}

  // The image stored under `key`, now the most recently used; none when absent.
  std::optional<std::string> get(const ImageKey& key);
  // Stores `image` (replacing an older one under the same key), then drops the least recently
  // used images until the total fits the budget. An image larger than the budget is not kept.
  void put(const ImageKey& key, std::string image);
  // Drops every image of `path` whose file identity is not `keep_identity`.
  void drop_other_versions(const std::string& path, const std::string& keep_identity);
  void clear();

  size_t bytes() const { return bytes_; }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    ImageKey key;
    std::string image;
  };
  void erase(std::list<Entry>::iterator it);

  size_t budget_;
  size_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::map<ImageKey, std::list<Entry>::iterator> index_;
};

}  // namespace pdf_engine::render
