#include "pdf_engine/flatten/resources.h"

#include <set>

#include "pdf_engine/error.h"

namespace pdf_engine::flatten {
namespace {

// The nearest /Resources dictionary among the page's ancestors, or null. A page tree whose
// /Parent links loop is walked once round.
QPDFObjectHandle inherited_resources(QPDFObjectHandle page) {
  std::set<QPDFObjGen> seen;
  for (QPDFObjectHandle node = page.getKey("/Parent"); node.isDictionary();
       node = node.getKey("/Parent")) {
    if (node.isIndirect() && !seen.insert(node.getObjGen()).second) break;
    QPDFObjectHandle resources = node.getKey("/Resources");
    if (resources.isDictionary()) return resources;
  }
  return QPDFObjectHandle::newNull();
}

}  // namespace

void inject_into_sub_dict(QPDFObjectHandle dict, const std::string& key, const ResourcePairs& pairs) {
  QPDFObjectHandle sub = dict.getKey(key);
  if (!sub.isDictionary()) {
    sub = QPDFObjectHandle::newDictionary();
    dict.replaceKey(key, sub);
  }
  for (const auto& [name, object] : pairs) sub.replaceKey(name, QPDFObjectHandle(object));
}

QPDFObjectHandle page_resources_for_change(QPDFObjectHandle page) {
  QPDFObjectHandle resources = page.getKey("/Resources");
  if (resources.isDictionary()) return resources;
  if (resources.isIndirect() && !resources.isNull()) {
    throw EngineError("Failed to get Resources dict: object " + resources.getObjGen().unparse(' ') +
                      " is " + resources.getTypeName() + ", not a dictionary");
  }
  // None of its own (a reference leading nowhere counts as none): the page draws with what it
  // inherits, so it gets its own copy of that to add to.
  QPDFObjectHandle inherited = inherited_resources(page);
  QPDFObjectHandle own =
      inherited.isDictionary() ? inherited.shallowCopy() : QPDFObjectHandle::newDictionary();
  page.replaceKey("/Resources", own);
  return own;
}

std::string FreshNames::next(QPDFObjectHandle dict, const std::string& key) {
  QPDFObjectHandle sub = dict.getKey(key);
  bool check = sub.isDictionary();
  for (;;) {
    std::string name = "/" + prefix_ + std::to_string(++counter_);
    if (!check || !sub.hasKey(name)) return name;
  }
}

}  // namespace pdf_engine::flatten
