// The reader's input from a file through util::BlockFile: seeking and telling are arithmetic,
// and the file is read a 64 KiB block at a time with pread. The reader's own file input asks
// the system for the position and moves it for almost every token, which on a long document
// cost far more than the parsing.
#pragma once

#include <qpdf/InputSource.hh>

#include <memory>
#include <string>

#include "util/block_file.h"

namespace pdf_engine::document {

class BlockInputSource : public InputSource {
 public:
  explicit BlockInputSource(std::unique_ptr<util::BlockFile> file);

  qpdf_offset_t findAndSkipNextEOL() override;
  std::string const& getName() const override;
  qpdf_offset_t tell() override;
  void seek(qpdf_offset_t offset, int whence) override;
  void rewind() override;
  size_t read(char* buffer, size_t length) override;
  void unreadCh(char ch) override;

 private:
  std::unique_ptr<util::BlockFile> file_;
  qpdf_offset_t position_ = 0;
};

}  // namespace pdf_engine::document
