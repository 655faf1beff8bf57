#include "pdf_engine/document/document_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <system_error>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf_engine/error.h"
#include "util/atomic_file.h"

namespace pdf_engine::document {
namespace {

// Opens the source for reading. Opened without blocking, so that a FIFO without a writer is
// refused at once instead of waiting for ever; anything but a regular file is refused. The
// texts read like the reader's own ("open PATH: reason").
FILE* open_source(const std::filesystem::path& source) {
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
  FILE* file = problem.empty() ? ::fdopen(fd, "rb") : nullptr;
  if (!file) {
    if (problem.empty()) problem = std::generic_category().message(errno);
    ::close(fd);
    fail(problem);
  }
  return file;
}

// Every page in the page tree must be a page dictionary: a page the reader could not parse
// comes back as null (or as something else), and writing it would lose the page for good.
// A document without pages is refused too: there is nothing to stamp, and a truncated file
// whose page tree is gone looks like that. Throws std::runtime_error with the reason.
void check_pages(QPDF& doc) {
  const auto& pages = doc.getAllPages();
  if (pages.empty()) throw std::runtime_error("the document has no pages that can be read");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    QPDFObjectHandle page = pages[i];
    if (!page.isDictionary()) {
      throw std::runtime_error("page " + std::to_string(i + 1) + " cannot be read");
    }
  }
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

std::unique_ptr<QPDF> load_document(const std::filesystem::path& source) {
  auto doc = std::make_unique<QPDF>();
  // Recovered damage is not the user's business; what cannot be recovered throws.
  doc->setSuppressWarnings(true);
  try {
    // The document owns the file from here on and closes it.
    doc->processFile(source.c_str(), open_source(source), /*close_file=*/true);
    // Reading the page tree now makes a broken one fail here, as a load error, rather than
    // half way through the work or, worse, in a written file without the page.
    check_pages(*doc);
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
  try {
    // Never write a document with fewer pages than were read: the same check as at load.
    check_pages(doc);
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
