#include "pdf_engine/signature/certification.h"

#include <exception>

#include <qpdf/QPDF.hh>

namespace pdf_engine::signature {

std::optional<int> certification_level(QPDF& doc) {
  try {
    // Types are checked before every lookup: a lookup on the wrong type would leave a warning
    // in the document, which saving reads as damage.
    auto root = doc.getRoot();
    auto perms = root.isDictionary() ? root.getKey("/Perms") : QPDFObjectHandle::newNull();
    auto sig = perms.isDictionary() ? perms.getKey("/DocMDP") : QPDFObjectHandle::newNull();
    if (!sig.isDictionary()) return std::nullopt;
    int level = 2;
    auto refs = sig.getKey("/Reference");
    if (refs.isArray()) {
      for (int i = 0; i < refs.getArrayNItems(); ++i) {
        auto ref = refs.getArrayItem(i);
        if (!ref.isDictionary() || !ref.getKey("/TransformMethod").isNameAndEquals("/DocMDP")) continue;
        auto params = ref.getKey("/TransformParams");
        auto p = params.isDictionary() ? params.getKey("/P") : QPDFObjectHandle::newNull();
        if (p.isInteger() && p.getIntValue() >= 1 && p.getIntValue() <= 3) level = p.getIntValueAsInt();
        break;
      }
    }
    return level;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace pdf_engine::signature
