#include "pdf_engine/document/block_source.h"
#include "pdf_engine/document/document_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <system_error>

#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf_engine/document/page_tree.h"
#include "pdf_engine/error.h"
#include "util/atomic_file.h"

namespace pdf_engine::document {
namespace {

// Files up to this size are read whole into memory and parsed from there: the reader's many
// small seeks then cost no system calls (a batch of small files spent more time seeking than
// stamping). Larger files are read from the disk as the reader needs them, a block at a time.
constexpr off_t kReadWhole = 256 * 1024;

// Reads `size` bytes of `fd` into memory; false when the file turned out shorter or unreadable.
bool read_whole(int fd, unsigned char* out, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// Opens the source for reading. Opened without blocking, so that a FIFO without a writer is
// refused at once instead of waiting for ever; anything but a regular file is refused. The
// texts read like the reader's own ("open PATH: reason").
std::shared_ptr<InputSource> open_source(const std::filesystem::path& source) {
  auto fail = [&source](const std::string& reason) {
    throw std::runtime_error("open " + source.string() + ": " + reason);
  };
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) fail(std::generic_category().message(errno));
  struct stat info {};
  std::string problem;
  if (::fstat(fd, &info) != 0) {
    problem = std::generic_category().message(errno);
  } else if (S_ISDIR(info.st_mode)) {
    problem = std::generic_category().message(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    problem = "not a regular file";
  } else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    problem = std::generic_category().message(errno);
  }
  if (problem.empty() && info.st_size <= kReadWhole) {
    auto buffer = std::make_unique<Buffer>(static_cast<size_t>(info.st_size));
    if (read_whole(fd, buffer->getBuffer(), buffer->getSize())) {
      ::close(fd);
      return std::make_shared<BufferInputSource>(source.string(), buffer.release(), /*own_memory=*/true);
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) problem = std::generic_category().message(errno);  // read as it comes
  }
  if (!problem.empty()) {
    ::close(fd);
    fail(problem);
  }
  // Read a block at a time, with no seeks (block_source.h).
  return std::make_shared<BlockInputSource>(
      std::make_unique<util::BlockFile>(fd, static_cast<uint64_t>(info.st_size), source.string()));
}

// The writer's output, into the temporary file whose every write is checked.
class TempFilePipeline : public Pipeline {
 public:
  explicit TempFilePipeline(util::TempFile& file) : Pipeline("output", nullptr), file_(file) {}
  void write(unsigned char const* data, size_t len) override { file_.write(data, len); }
  void finish() override {}  // the temporary file is flushed and closed by its owner

 private:
  util::TempFile& file_;
};

}  // namespace

std::unique_ptr<QPDF> load_document(const std::filesystem::path& source,
                                    const std::optional<std::string>& password) {
  auto doc = std::make_unique<QPDF>();
  // Recovered damage is not the user's business; what cannot be recovered throws.
  doc->setSuppressWarnings(true);
  try {
    // The document owns the source (the file, or its bytes) from here on.
    doc->processInputSource(open_source(source), password ? password->c_str() : nullptr);
    // A document without pages fails here, as a load error. The pages themselves are read
    // when they are used (page_tree.h), so that the cost follows the pages a save touches.
    if (PageTree(*doc).count() == 0) throw std::runtime_error("the document has no pages that can be read");
  } catch (const EngineError&) {
    throw;
  } catch (const std::exception& e) {
    throw EngineError(std::string("Failed to load PDF: ") + e.what());
  }
  // Viewers keep a document's readers from annotating it when its permissions say so
  // (the "modify annotations" bit of /P); so do we.
  if (!doc->allowModifyAnnotation()) {
    throw EngineError(
        "Stamping not permitted: the document's permissions do not allow adding annotations");
  }
  return doc;
}

void save_document(QPDF& doc, const std::filesystem::path& target, const std::string& error_prefix) {
  // Never write a document with a page that was not read: it would be lost for good.
  check_all_pages(doc, error_prefix);
  try {
    util::write_file_atomic(target, [&doc](util::TempFile& file) {
      TempFilePipeline output(file);
      QPDFWriter w(doc);
      w.setOutputPipeline(&output);
      // A classic cross-reference table: no cross-reference or object streams.
      w.setObjectStreamMode(qpdf_o_disable);
      // Existing streams are copied as they are (a stream we could not decode stays intact);
      // streams without a filter, such as the new appearances and images, are compressed.
      w.setDecodeLevel(qpdf_dl_none);
      w.setCompressStreams(true);
      // The same input gives the same bytes. An encrypted document keeps its encryption (it
      // opened without a password, so it stays readable) and with it its first /ID entry,
      // which its key depends on; its second entry cannot be deterministic.
      if (!doc.isEncrypted()) w.setDeterministicID(true);
      w.write();
    });
  } catch (const util::FileError& e) {
    throw EngineError(error_prefix + e.describe());
  } catch (const std::exception& e) {
    throw EngineError(error_prefix + e.what());
  }
}

void prepare_for_save(QPDF& doc) {
  auto trailer = doc.getTrailer();
  for (const char* key :
       {"/Prev", "/Type", "/W", "/Index", "/Length", "/Filter", "/DecodeParms", "/XRefStm"}) {
    if (trailer.hasKey(key)) trailer.removeKey(key);
  }
}

}  // namespace pdf_engine::document
