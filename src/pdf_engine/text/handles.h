// Move-only owners of the HarfBuzz and fontconfig handles the text module holds.
#pragma once

#include <memory>

#include <fontconfig/fontconfig.h>
#include <hb-subset.h>
#include <hb.h>

namespace pdf_engine::text {

// The destroy function is a template argument, not a stored pointer, so the deleter has no state
// and a handle need be no larger than a raw pointer.
template <typename T, void (*Destroy)(T*)>
struct HandleDeleter {
  void operator()(T* p) const {
    if (p) Destroy(p);
  }
};

// A handle takes over one reference and releases it when it dies. Wrap only pointers the caller
// owns; one borrowed from a pattern or face would be released twice.
template <typename T, void (*Destroy)(T*)>
using Handle = std::unique_ptr<T, HandleDeleter<T, Destroy>>;

using HbBlob = Handle<hb_blob_t, hb_blob_destroy>;
using HbFace = Handle<hb_face_t, hb_face_destroy>;
using HbFont = Handle<hb_font_t, hb_font_destroy>;
using HbBuffer = Handle<hb_buffer_t, hb_buffer_destroy>;
using HbSet = Handle<hb_set_t, hb_set_destroy>;
using HbSubsetInput = Handle<hb_subset_input_t, hb_subset_input_destroy>;
using FcPatternHandle = Handle<FcPattern, FcPatternDestroy>;
using FcFontSetHandle = Handle<FcFontSet, FcFontSetDestroy>;
using FcCharSetHandle = Handle<FcCharSet, FcCharSetDestroy>;
using FcObjectSetHandle = Handle<FcObjectSet, FcObjectSetDestroy>;

}  // namespace pdf_engine::text
