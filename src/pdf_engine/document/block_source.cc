/*
 * Serves the PDF reader's input calls from a BlockFile, keeping the read position as a plain
 * number. Seeking and stepping back just change that number; read and the line-end search fetch
 * bytes at it and advance it.
 */
#include "pdf_engine/document/block_source.h"

#include <cstdio>
#include <stdexcept>

namespace pdf_engine::document {

BlockInputSource::BlockInputSource(std::unique_ptr<util::BlockFile> file) : file_(std::move(file)) {}

std::string const& BlockInputSource::getName() const { return file_->name(); }

qpdf_offset_t BlockInputSource::tell() { return position_; }

void BlockInputSource::seek(qpdf_offset_t offset, int whence) {
  qpdf_offset_t from = 0;
  switch (whence) {
    case SEEK_SET: from = 0; break;
    case SEEK_CUR: from = position_; break;
    case SEEK_END: from = static_cast<qpdf_offset_t>(file_->size()); break;
    default: throw std::logic_error("BlockInputSource::seek: invalid whence");
  }
  // Checked before position_ changes, so a refused seek leaves it as it was. Seeking past the end
  // is allowed; read then returns 0.
  if (from + offset < 0) throw std::runtime_error(getName() + ": seek before the start of the file");
  position_ = from + offset;
}

void BlockInputSource::rewind() { position_ = 0; }

size_t BlockInputSource::read(char* buffer, size_t length) {
  const auto end = static_cast<qpdf_offset_t>(file_->size());
  if (position_ >= end) {
    last_offset = end;
    return 0;
  }
  last_offset = position_;
  const size_t n = file_->read_at(static_cast<uint64_t>(position_), buffer, length);
  // Advances by the bytes obtained, which may be fewer than length.
  position_ += static_cast<qpdf_offset_t>(n);
  return n;
}

void BlockInputSource::unreadCh(char) {
  if (position_ == 0) throw std::logic_error("BlockInputSource::unreadCh at the start of the file");
  // The character passed in is ignored, since the file still holds it.
  --position_;
}

qpdf_offset_t BlockInputSource::findAndSkipNextEOL() {
  const auto end = static_cast<qpdf_offset_t>(file_->size());
  auto eol = [](char c) { return c == '\r' || c == '\n'; };
  while (position_ < end && !eol(file_->at(static_cast<uint64_t>(position_)))) ++position_;
  if (position_ >= end) {
    position_ = end;
    return end;
  }
  // Returns where the line end starts but leaves the position after the whole run: for
  // "ab\r\n\ncd" from 0 it returns 2 and stops at 5.
  const qpdf_offset_t result = position_++;
  while (position_ < end && eol(file_->at(static_cast<uint64_t>(position_)))) ++position_;
  return result;
}

}  // namespace pdf_engine::document
