/*
 * Pairs a list in order of use with a map from key to list position; bytes_ tracks the stored
 * image sizes, so the three must change together.
 */
#include "pdf_engine/render/image_cache.h"

namespace pdf_engine::render {

std::optional<std::string> ImageCache::get(const ImageKey& key) {
  auto found = index_.find(key);
  if (found == index_.end()) return std::nullopt;
  // Splicing moves the node without invalidating the iterator held in index_.
  entries_.splice(entries_.begin(), entries_, found->second);
  return found->second->image;
}

void ImageCache::put(const ImageKey& key, std::string image) {
  // Runs before the size check, so an oversized replacement still removes the old image.
  if (auto found = index_.find(key); found != index_.end()) erase(found->second);
  if (image.size() > budget_) return;
  bytes_ += image.size();
  entries_.push_front({key, std::move(image)});
  index_[key] = entries_.begin();
  while (bytes_ > budget_) erase(std::prev(entries_.end()));
}

void ImageCache::drop_other_versions(const std::string& path, const std::string& keep_identity) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    auto next = std::next(it);
    if (it->key.path == path && it->key.file_identity != keep_identity) erase(it);
    it = next;
  }
}

void ImageCache::clear() {
  entries_.clear();
  index_.clear();
  bytes_ = 0;
}

void ImageCache::erase(std::list<Entry>::iterator it) {
  bytes_ -= it->image.size();
  // The key lives in the list entry, so the index goes first.
  index_.erase(it->key);
  entries_.erase(it);
}

}  // namespace pdf_engine::render
