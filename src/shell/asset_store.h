// The built-in interface files by path, decompressed when served. No GTK here.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shell/assets.h"

namespace shell {

struct ServedAsset {
  std::string mime_type;
  std::string body;  // decompressed
};

class AssetStore {
 public:
  explicit AssetStore(std::span<const Asset> assets);
  // The file at `path` ("index.html", "fonts/a.ttf"), decompressed; nullopt when there is no
  // such file. Throws std::runtime_error when the stored data does not decompress.
  std::optional<ServedAsset> get(std::string_view path) const;
  std::size_t size() const { return by_path_.size(); }

 private:
  std::map<std::string, const Asset*, std::less<>> by_path_;
};

// Brotli (RFC 7932) decompression. Throws std::runtime_error on corrupt or truncated input.
std::string brotli_decompress(const unsigned char* data, std::size_t size);

}  // namespace shell
