#include "pdf_engine/document/page_tree.h"

#include <exception>
#include <set>
#include <string>

#include <qpdf/QPDF.hh>

#include "pdf_engine/error.h"

namespace pdf_engine::document {
namespace {

[[noreturn]] void unreadable(uint64_t index) {
  throw EngineError("Failed to load PDF: page " + std::to_string(index + 1) + " cannot be read");
}

// A node's /Count when it is a whole number that is not negative.
std::optional<uint64_t> count_of(QPDFObjectHandle node) {
  auto count = node.getKey("/Count");
  if (!count.isInteger()) return std::nullopt;
  const long long n = count.getIntValue();
  if (n < 0) return std::nullopt;
  return static_cast<uint64_t>(n);
}

// Page tree nodes have /Kids; everything else in a /Kids array is a page (a leaf), as readers
// and viewers tell them apart.
bool is_node(QPDFObjectHandle h) { return h.isDictionary() && h.hasKey("/Kids"); }

}  // namespace

PageTree::PageTree(QPDF& doc) : doc_(doc) {}

QPDFObjectHandle PageTree::checked(QPDFObjectHandle page, uint64_t index) {
  if (!page.isDictionary()) unreadable(index);
  return page;
}

const std::vector<QPDFObjectHandle>& PageTree::full_walk() {
  if (!all_) {
    try {
      all_ = doc_.getAllPages();
    } catch (const std::exception& e) {
      throw EngineError(std::string("Failed to load PDF: ") + e.what());
    }
  }
  return *all_;
}

const std::vector<QPDFObjectHandle>& PageTree::all() {
  const auto& pages = full_walk();
  for (uint64_t i = 0; i < pages.size(); ++i) checked(pages[i], i);
  return pages;
}

uint64_t PageTree::count() {
  if (!all_) {
    try {
      auto root = doc_.getRoot().getKey("/Pages");
      if (is_node(root)) {
        if (auto n = count_of(root); n && *n > 0) return *n;
      }
    } catch (const std::exception&) {
      // the full walk decides
    }
  }
  return full_walk().size();
}

std::optional<QPDFObjectHandle> PageTree::walk(uint64_t index) {
  try {
    auto root = doc_.getRoot().getKey("/Pages");
    if (!is_node(root) || !root.isIndirect()) return std::nullopt;
    std::set<QPDFObjGen> nodes{root.getObjGen()}, pages;
    // Depth first, kids in order: (node's kids, next position).
    std::vector<std::pair<QPDFObjectHandle, int>> stack{{root.getKey("/Kids"), 0}};
    uint64_t seen = 0;
    while (!stack.empty()) {
      auto& [kids, at] = stack.back();
      if (!kids.isArray() || at >= kids.getArrayNItems()) {
        stack.pop_back();
        continue;
      }
      auto kid = kids.getArrayItem(at++);
      if (is_node(kid)) {
        if (!kid.isIndirect() || !nodes.insert(kid.getObjGen()).second) return std::nullopt;  // a loop
        stack.push_back({kid.getKey("/Kids"), 0});
        continue;
      }
      // A page. One held directly, or one met twice, is what the full walk repairs.
      if (!kid.isIndirect() || !pages.insert(kid.getObjGen()).second) return std::nullopt;
      if (seen++ == index) return kid;
    }
    return std::nullopt;  // fewer pages than asked for: the full walk says how many
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<QPDFObjectHandle> PageTree::page(uint64_t index) {
  if (!all_) {
    if (auto found = walk(index)) return checked(*found, index);
  }
  const auto& pages = full_walk();
  if (index >= pages.size()) return std::nullopt;
  return checked(pages[index], index);
}

void check_all_pages(QPDF& doc, const std::string& error_prefix) {
  const std::string load_prefix = "Failed to load PDF: ";
  try {
    PageTree tree(doc);
    if (tree.all().empty()) throw EngineError(load_prefix + "the document has no pages that can be read");
  } catch (const EngineError& e) {
    const std::string text = e.what();
    if (error_prefix == load_prefix || !text.starts_with(load_prefix)) throw;
    throw EngineError(error_prefix + text.substr(load_prefix.size()));
  }
}

}  // namespace pdf_engine::document
