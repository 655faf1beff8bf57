// Saving a loaded document as an incremental update (ISO 32000-1, 7.5.6): the output is the
// source's bytes unchanged, followed by one section holding only the new and changed objects,
// a cross-reference section of the source's own kind (a classic table after a table, a
// cross-reference stream after a stream) and a trailer chained to the source's by /Prev.
//
// Nothing of the source is resolved or rewritten beyond what the caller reads and changes, so
// the cost grows with what is added, not with the document. New objects are made in a small
// document of their own (objects()) and numbered from the source's /Size when written, because
// numbering them in the source would make qpdf resolve every object of the file first.
//
// An encrypted source's update is encrypted with the source's own key (RC4, AES-128 or AES-256,
// strings and streams each by the document's method): every string and stream of the objects
// written is encrypted for that object's number. Objects are then written one by one, never in
// an object stream; the cross-reference stream and the trailer are not encrypted, as the
// standard has it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

class QPDF;

namespace pdf_engine::document {

// Where the source's newest cross-reference section is and what kind it is.
struct XrefTail {
  int64_t startxref = 0;  // offset of the newest section
  bool is_stream = false;
};

// Reads the last "startxref" of `bytes` (the end of a file) and the kind of section it points
// at, given the bytes found at that offset. nullopt when either cannot be read.
std::optional<int64_t> parse_startxref(std::string_view tail);
std::optional<bool> section_is_stream(std::string_view at_offset);

// Why `doc`, loaded from `source`, cannot take an update (in the user's words: "the file is
// damaged and had to be repaired", "the file's encryption cannot be extended to new objects"),
// or nullopt when it can. Takes the
// document's warnings, so a second call sees only what came after the first: call it before
// the save reads the document and again after, since qpdf may repair while resolving.
std::optional<std::string> update_obstacle(QPDF& doc, const std::filesystem::path& source);

class IncrementalUpdate {
 public:
  // `doc` was loaded from `source` and stays alive and unchanged while this lives. Reads the
  // source's newest cross-reference section; throws EngineError("Failed to save PDF: ...")
  // when it cannot.
  IncrementalUpdate(QPDF& doc, std::filesystem::path source);
  ~IncrementalUpdate();
  IncrementalUpdate(const IncrementalUpdate&) = delete;
  IncrementalUpdate& operator=(const IncrementalUpdate&) = delete;

  // The document new objects are made in (with makeIndirectObject, newStream and the like).
  // Only what the changed objects reach is written.
  QPDF& objects();

  // Writes a new version of the source's dictionary `target` (an indirect object of the
  // source) with `key` set to a direct array of `items`: references to objects of the source
  // or of objects(). Other entries stay as they are. Calling it again for the same object and
  // key replaces the earlier items.
  void set_array(QPDFObjectHandle target, const std::string& key,
                 std::vector<QPDFObjectHandle> items);

  // Writes `replacement` (a dictionary made in objects(), direct or indirect) as the new
  // version of the source's indirect object `target`: same number, new content. References in
  // the source to `target` then reach the new content.
  void replace_object(QPDFObjectHandle target, QPDFObjectHandle replacement);

  // Writes a new version of the source's indirect array `target` holding `items` (references
  // to objects of the source or of objects()): same number, so every dictionary that refers
  // to the array sees the new items.
  void replace_array(QPDFObjectHandle target, std::vector<QPDFObjectHandle> items);

  // Whether nothing has been changed.
  bool empty() const;

  // Writes the source's bytes and the update to `target` atomically (`target` may be the
  // source). With nothing changed the output is a copy of the source. Throws
  // EngineError(error_prefix + the reason).
  void write(const std::filesystem::path& target, const std::string& error_prefix);

  // The update section alone (objects, cross-reference, trailer) for a source of
  // `source_size` bytes; what write() appends.
  std::string update_bytes(int64_t source_size);

 private:
  struct Change {
    QPDFObjectHandle object;
    std::map<std::string, std::vector<QPDFObjectHandle>> arrays;
    std::optional<QPDFObjectHandle> replacement;  // written instead of `object`
    std::optional<std::vector<QPDFObjectHandle>> items;  // `object` is an array written anew
  };
  QPDF& doc_;
  std::filesystem::path source_;
  int64_t source_size_ = 0;
  XrefTail tail_;
  std::unique_ptr<QPDF> objects_;
  std::map<QPDFObjGen, Change> changes_;
};

}  // namespace pdf_engine::document
