// The page resources flattening adds to.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace pdf_engine::flatten {

// (resource name with its leading slash, object) pairs, in the order they are inserted.
using ResourcePairs = std::vector<std::pair<std::string, QPDFObjectHandle>>;

// If `dict`'s value under `key` is a dictionary (held in `dict` or through a reference), inserts
// every pair into it: a name already present has its value replaced, a new one is added.
// Otherwise `key` is set to a new dictionary of the pairs.
void inject_into_sub_dict(QPDFObjectHandle dict, const std::string& key, const ResourcePairs& pairs);

// The resource dictionary the page's content is drawn with, ready to be added to: the page's
// own /Resources (a shared dictionary behind a reference stays shared, so every page that
// refers to it sees additions); for a page without one, a copy of the nearest /Resources up
// the page tree, set as the page's own, so the old content keeps what it inherited; failing
// that, a new empty dictionary set on the page. Throws EngineError("Failed to get Resources
// dict: ...") when /Resources is a reference to something other than a dictionary.
QPDFObjectHandle page_resources_for_change(QPDFObjectHandle page);

// Names "/<prefix><n>" not yet used as keys of `dict`'s value under `key` (none are when that
// is no dictionary), one per call, counting on from `counter`.
class FreshNames {
 public:
  explicit FreshNames(std::string prefix) : prefix_(std::move(prefix)) {}
  std::string next(QPDFObjectHandle dict, const std::string& key);

 private:
  std::string prefix_;
  unsigned long long counter_ = 0;
};

}  // namespace pdf_engine::flatten
