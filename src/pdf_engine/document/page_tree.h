// Finding pages without reading the whole page tree.
//
// Page N is found by walking the tree from the root, depth first, kids in order, and stopping
// at the N-th page: the pages after it are never read, so reaching page 1 of a 2,000-page
// document reads a handful of objects. The order is the one in which PDFium, poppler and qpdf
// list pages, so a stamp lands on the page the user saw even where a node's /Count is wrong
// (skipping subtrees by /Count would then pick another page). When the walk meets anything the
// reader's full walk repairs (a loop, a page held directly or listed twice), or finds fewer pages
// than asked for, the full walk (qpdf's getAllPages, which repairs what it can and says so in
// the document's warnings) decides instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

class QPDF;

namespace pdf_engine::document {

class PageTree {
 public:
  explicit PageTree(QPDF& doc);

  // The number of pages: the root's /Count when it is a whole number above 0, else the length
  // of the full walk. Throws EngineError("Failed to load PDF: ...") when the tree cannot be read.
  uint64_t count();

  // Page `index` (from 0), or nullopt when the document has no such page. A page that is there
  // but is not a dictionary (the reader could not parse it) throws
  // EngineError("Failed to load PDF: page N cannot be read"), N counted from 1.
  std::optional<QPDFObjectHandle> page(uint64_t index);

  // Every page in order, from the full walk, each checked as page() checks it.
  const std::vector<QPDFObjectHandle>& all();

 private:
  // The page reached by /Count, or nullopt when a check on the way fails.
  std::optional<QPDFObjectHandle> walk(uint64_t index);
  const std::vector<QPDFObjectHandle>& full_walk();
  static QPDFObjectHandle checked(QPDFObjectHandle page, uint64_t index);

  QPDF& doc_;
  std::optional<std::vector<QPDFObjectHandle>> all_;
};

// Throws EngineError(error_prefix + "page N cannot be read") for the first page of `doc` that is
// not a page dictionary, and EngineError(error_prefix + "the document has no pages that can be
// read") for a document without pages (or the reader's text when the tree cannot be walked).
// For the paths that write every page.
void check_all_pages(QPDF& doc, const std::string& error_prefix = "Failed to load PDF: ");

}  // namespace pdf_engine::document
