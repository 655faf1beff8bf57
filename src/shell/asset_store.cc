/*
 * Indexes the compressed interface files by path and decompresses a file each time it is asked
 * for, keeping no decompressed copy. An unknown path gives nullopt, while stored data that does
 * not decompress throws.
 */
#include "shell/asset_store.h"

#include <brotli/decode.h>

#include <memory>
#include <stdexcept>

namespace shell {

AssetStore::AssetStore(std::span<const Asset> assets) {
  for (const Asset& a : assets) {
    // The map points into the caller's array, which must therefore outlive the store. For a
    // duplicate path emplace keeps the first entry.
    if (!a.path.empty()) by_path_.emplace(std::string(a.path), &a);
  }
}

std::optional<ServedAsset> AssetStore::get(std::string_view path) const {
  auto it = by_path_.find(path);
  if (it == by_path_.end()) return std::nullopt;
  const Asset& a = *it->second;
  return ServedAsset{std::string(a.mime_type), brotli_decompress(a.brotli_data, a.brotli_size)};
}

std::string brotli_decompress(const unsigned char* data, std::size_t size) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) throw std::runtime_error("Brotli decoder could not be created");
  std::string out;
  std::size_t available_in = size;
  const uint8_t* next_in = data;
  uint8_t chunk[64 * 1024];
  for (;;) {
    std::size_t available_out = sizeof chunk;
    uint8_t* next_out = chunk;
    const BrotliDecoderResult r = BrotliDecoderDecompressStream(
        state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // available_out is the room left in the chunk: if 1000 comes back, 65536 - 1000 = 64536 bytes
    // are appended.
    out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - available_out);
    if (r == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in != 0) throw std::runtime_error("Brotli data has trailing bytes");
      return out;
    }
    // The decoder has advanced next_in and available_in itself, so the next pass resumes there
    // with an empty chunk.
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // The whole input was passed in at the start, so a request for more means that it ends early.
    if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) throw std::runtime_error("Brotli data is truncated");
    throw std::runtime_error(std::string("Brotli data is corrupt: ") +
                             BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get())));
  }
}

}  // namespace shell
