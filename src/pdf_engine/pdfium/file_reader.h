// A PDF file opened for PDFium's custom loading: the file, owned and read through a small cache
// of blocks (util/block_file.h: PDFium asks for a few hundred bytes at a time, each of which was
// a seek and a read), and the FPDF_FILEACCESS record whose m_GetBlock reads from it. The record's address stays fixed for the reader's
// life, as PDFium requires until the document is closed.
#pragma once

#include <filesystem>
#include <memory>

#include "pdf_engine/pdfium/api.h"
#include "util/block_file.h"

namespace pdf_engine::pdfium {

class FileReader {
 public:
  // Opens `path` for reading. Throws EngineError "Failed to open PDF: " + the system's text.
  explicit FileReader(const std::filesystem::path& path);

  FileReader(FileReader&&) noexcept = default;
  FileReader& operator=(FileReader&&) noexcept = default;

  FPDF_FILEACCESS* access() const { return &state_->access; }

 private:
  struct State {
    std::unique_ptr<util::BlockFile> file;
    mutable FPDF_FILEACCESS access{};
  };
  static int get_block(void* param, unsigned long position, unsigned char* buffer,
                       unsigned long size);

  std::unique_ptr<State> state_;
};

}  // namespace pdf_engine::pdfium
