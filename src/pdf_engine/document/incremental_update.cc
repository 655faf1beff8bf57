#include "pdf_engine/document/incremental_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>
#include <stdexcept>

#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFCryptoProvider.hh>
#include <qpdf/QUtil.hh>

#include "pdf_engine/error.h"
#include "util/atomic_file.h"
#include "util/md5.h"

namespace pdf_engine::document {
namespace {

constexpr size_t kTailBytes = 1024;  // where readers look for "startxref"

class SaveFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string errno_text() { return std::strerror(errno); }

// Owns a file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the result (a delayed write error shows here).
  int close() {
    int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

// Reads up to `n` bytes at `offset`; short only at the end of the file.
std::string read_at(int fd, int64_t offset, size_t n) {
  std::string out(n, '\0');
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd, out.data() + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      throw SaveFailure(errno_text());
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  out.resize(got);
  return out;
}

struct SourceFacts {
  int64_t size = 0;
  XrefTail tail;
  bool ends_with_eol = true;
};

// The size of the source and its newest cross-reference section; nullopt when they cannot be
// read as the file stands.
std::optional<SourceFacts> read_source_facts(const std::filesystem::path& source) {
  int raw = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (raw < 0) return std::nullopt;
  Fd fd(raw);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  SourceFacts facts;
  facts.size = st.st_size;
  try {
    const size_t n = static_cast<size_t>(std::min<int64_t>(facts.size, kTailBytes));
    const std::string tail = read_at(fd.get(), facts.size - static_cast<int64_t>(n), n);
    auto offset = parse_startxref(tail);
    if (!offset || *offset <= 0 || *offset >= facts.size) return std::nullopt;
    auto is_stream = section_is_stream(read_at(fd.get(), *offset, 64));
    if (!is_stream) return std::nullopt;
    facts.tail = {*offset, *is_stream};
    facts.ends_with_eol = !tail.empty() && (tail.back() == '\n' || tail.back() == '\r');
  } catch (const SaveFailure&) {
    return std::nullopt;
  }
  return facts;
}

bool is_pdf_space(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

std::string deflate(const std::string& data) {
  std::string out;
  Pl_String sink("deflated", nullptr, out);
  Pl_Flate flate("deflate", &sink, Pl_Flate::a_deflate);
  flate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  flate.finish();
  return out;
}

std::string ref_text(int objid, int gen) {
  return std::to_string(objid) + " " + std::to_string(gen) + " R";
}

// The source's encryption, applied to the strings and streams of the objects the update writes
// (ISO 32000-1, 7.6.2): each object's key comes from the document's key and the object's number
// and generation (AES-256 uses the document's key itself); RC4, or AES in CBC mode with a random
// 16-byte initialisation vector in front and PKCS#7 padding.
struct Encryption {
  std::string key;
  int V = 0, R = 0;
  QPDF::encryption_method_e strings = QPDF::e_none, streams = QPDF::e_none;
};

// The document's encryption when the update can extend it; nullopt when the methods are ones
// we do not write.
std::optional<Encryption> encryption_of(QPDF& doc) {
  Encryption e;
  int P = 0;
  QPDF::encryption_method_e file = QPDF::e_none;
  if (!doc.isEncrypted(e.R, P, e.V, e.streams, e.strings, file)) return std::nullopt;
  e.key = doc.getEncryptionKey();
  // Before crypt filters (V 4), everything is RC4; qpdf reports no method then.
  if (e.V < 4) e.strings = e.streams = QPDF::e_rc4;
  for (auto m : {e.strings, e.streams}) {
    if (m != QPDF::e_none && m != QPDF::e_rc4 && m != QPDF::e_aes && m != QPDF::e_aesv3) return std::nullopt;
  }
  if (e.key.empty()) return std::nullopt;
  return e;
}

std::string encrypt(const Encryption& e, QPDF::encryption_method_e method, int objid, int gen,
                    const std::string& data) {
  if (method == QPDF::e_none) return data;
  const bool aes = method == QPDF::e_aes || method == QPDF::e_aesv3;
  const std::string key = QPDF::compute_data_key(e.key, objid, gen, aes, e.V, e.R);
  auto impl = QPDFCryptoProvider::getImpl();
  const auto* key_bytes = reinterpret_cast<const unsigned char*>(key.data());
  if (!aes) {
    std::string out(data.size(), '\0');
    impl->RC4_init(key_bytes, static_cast<int>(key.size()));
    impl->RC4_process(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                      reinterpret_cast<unsigned char*>(out.data()));
    impl->RC4_finalize();
    return out;
  }
  constexpr size_t kBlock = QPDFCryptoImpl::rijndael_buf_size;
  unsigned char iv[kBlock];
  QUtil::initializeWithRandomBytes(iv, kBlock);
  std::string out(reinterpret_cast<const char*>(iv), kBlock);
  std::string padded = data;
  padded.append(kBlock - data.size() % kBlock, static_cast<char>(kBlock - data.size() % kBlock));
  unsigned char chain[kBlock];
  std::memcpy(chain, iv, kBlock);
  impl->rijndael_init(true, key_bytes, key.size(), true, chain);
  unsigned char in[kBlock], cipher[kBlock];
  for (size_t at = 0; at < padded.size(); at += kBlock) {
    std::memcpy(in, padded.data() + at, kBlock);
    impl->rijndael_process(in, cipher);
    out.append(reinterpret_cast<const char*>(cipher), kBlock);
  }
  impl->rijndael_finalize();
  return out;
}

std::string hex_string(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out + ">";
}

// PDF syntax of objects whose references point at source objects (kept as they are) or at new
// objects (renumbered).
class Serializer {
 public:
  Serializer(QPDF* objects, const std::map<int, int>& numbers, const std::optional<Encryption>& encryption)
      : objects_(objects), numbers_(numbers), encryption_(encryption) {}

  // The indirect object being written: its strings are encrypted with its key.
  void begin_object(int objid, int gen) {
    objid_ = objid;
    gen_ = gen;
  }

  // A stream's data as written: encrypted with the current object's key.
  std::string stream_data(const std::string& data) const {
    return encryption_ ? encrypt(*encryption_, encryption_->streams, objid_, gen_, data) : data;
  }

  void value(QPDFObjectHandle h, std::string& out) const {
    if (h.isIndirect()) {
      if (h.getOwningQPDF() == objects_) {
        auto it = numbers_.find(h.getObjectID());
        if (it == numbers_.end()) throw std::logic_error("new object without a number");
        out += ref_text(it->second, 0);
      } else {
        out += ref_text(h.getObjectID(), h.getGeneration());
      }
      return;
    }
    direct(h, out);
  }

  // The object itself (an indirect handle is written as its content).
  void direct(QPDFObjectHandle h, std::string& out) const {
    if (h.isArray()) {
      out += '[';
      const int n = h.getArrayNItems();
      for (int i = 0; i < n; ++i) {
        if (i) out += ' ';
        value(h.getArrayItem(i), out);
      }
      out += ']';
    } else if (h.isDictionary()) {
      dictionary(h, {}, out);
    } else if (h.isString() && encryption_) {
      out += hex_string(encrypt(*encryption_, encryption_->strings, objid_, gen_, h.getStringValue()));
    } else {
      out += h.unparse();
    }
  }

  // An array of `items`.
  void array(const std::vector<QPDFObjectHandle>& items, std::string& out) const {
    out += '[';
    for (size_t i = 0; i < items.size(); ++i) {
      if (i) out += ' ';
      value(items[i], out);
    }
    out += ']';
  }

  // A dictionary with some entries given as arrays of items instead of their stored value.
  void dictionary(QPDFObjectHandle h, const std::map<std::string, std::vector<QPDFObjectHandle>>& arrays,
                  std::string& out) const {
    out += "<<";
    std::set<std::string> keys = h.getKeys();
    for (const auto& [k, items] : arrays) keys.insert(k);
    for (const auto& key : keys) {
      out += QPDFObjectHandle::newName(key).unparse();
      out += ' ';
      if (auto it = arrays.find(key); it != arrays.end()) {
        array(it->second, out);
      } else {
        value(h.getKey(key), out);
      }
      out += ' ';
    }
    out += ">>";
  }

 private:
  QPDF* objects_;
  const std::map<int, int>& numbers_;
  const std::optional<Encryption>& encryption_;
  int objid_ = 0, gen_ = 0;
};

// Collects the new objects reachable from `h`, by their number in the objects document.
void reach(QPDFObjectHandle h, QPDF* objects, std::set<int>& found) {
  if (h.isIndirect()) {
    if (h.getOwningQPDF() != objects) return;  // a source object: not ours to write
    if (!found.insert(h.getObjectID()).second) return;
  }
  if (h.isArray()) {
    for (int i = 0; i < h.getArrayNItems(); ++i) reach(h.getArrayItem(i), objects, found);
  } else if (h.isDictionary()) {
    for (const auto& key : h.getKeys()) reach(h.getKey(key), objects, found);
  } else if (h.isStream()) {
    reach(h.getDict(), objects, found);
  }
}

// One cross-reference entry of the update.
struct Entry {
  int objid = 0;
  int gen = 0;
  int64_t offset = 0;  // in the whole file
  int stream = 0;      // object stream number, or 0 for an object written at `offset`
  int index = 0;       // position in that object stream
};

// Runs of consecutive object numbers: (first, count).
std::vector<std::pair<int, int>> runs(const std::vector<Entry>& entries) {
  std::vector<std::pair<int, int>> out;
  for (const auto& e : entries) {
    if (!out.empty() && out.back().first + out.back().second == e.objid) {
      ++out.back().second;
    } else {
      out.push_back({e.objid, 1});
    }
  }
  return out;
}

int bytes_for(int64_t v) {
  int n = 1;
  while (n < 8 && (v >> (8 * n)) != 0) ++n;
  return n;
}

void put_big_endian(std::string& out, int64_t v, int width) {
  for (int i = width - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

}  // namespace

std::optional<int64_t> parse_startxref(std::string_view tail) {
  const size_t at = tail.rfind("startxref");
  if (at == std::string_view::npos) return std::nullopt;
  size_t i = at + 9;
  while (i < tail.size() && is_pdf_space(tail[i])) ++i;
  if (i >= tail.size() || !std::isdigit(static_cast<unsigned char>(tail[i]))) return std::nullopt;
  int64_t v = 0;
  for (; i < tail.size() && std::isdigit(static_cast<unsigned char>(tail[i])); ++i) {
    if (v > (INT64_MAX - 9) / 10) return std::nullopt;
    v = v * 10 + (tail[i] - '0');
  }
  return v;
}

std::optional<bool> section_is_stream(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && is_pdf_space(s[i])) ++i;
  s.remove_prefix(i);
  if (s.substr(0, 4) == "xref") return false;
  // "N G obj"
  auto digits = [&s]() {
    size_t n = 0;
    while (n < s.size() && std::isdigit(static_cast<unsigned char>(s[n]))) ++n;
    s.remove_prefix(n);
    return n > 0;
  };
  auto spaces = [&s]() {
    size_t n = 0;
    while (n < s.size() && is_pdf_space(s[n])) ++n;
    s.remove_prefix(n);
    return n > 0;
  };
  if (digits() && spaces() && digits() && spaces() && s.substr(0, 3) == "obj") return true;
  return std::nullopt;
}

std::optional<std::string> update_obstacle(QPDF& doc, const std::filesystem::path& source) {
  // Damage qpdf repaired (a rebuilt cross-reference, a mended page tree) is what rules an
  // update out; a lookup on an object of an unexpected type also leaves a warning, harmlessly.
  // The warnings are taken (and so cleared): a later call sees only newer ones.
  for (const auto& w : doc.getWarnings()) {
    if (w.getErrorCode() != qpdf_e_object) return std::string("the file is damaged and had to be repaired");
  }
  if (doc.isEncrypted() && !encryption_of(doc)) {
    return std::string("the file's encryption cannot be extended to new objects");
  }
  if (!read_source_facts(source)) {
    return std::string("its cross-reference section could not be found where the file says");
  }
  return std::nullopt;
}

IncrementalUpdate::IncrementalUpdate(QPDF& doc, std::filesystem::path source)
    : doc_(doc), source_(std::move(source)), objects_(std::make_unique<QPDF>()) {
  auto facts = read_source_facts(source_);
  if (!facts) throw EngineError("Failed to save PDF: cannot read the source's cross-reference section");
  source_size_ = facts->size;
  tail_ = facts->tail;
  objects_->emptyPDF();
}

IncrementalUpdate::~IncrementalUpdate() = default;

QPDF& IncrementalUpdate::objects() { return *objects_; }

void IncrementalUpdate::set_array(QPDFObjectHandle target, const std::string& key,
                                  std::vector<QPDFObjectHandle> items) {
  if (!target.isIndirect() || target.getOwningQPDF() != &doc_) {
    throw std::logic_error("set_array needs an indirect object of the source");
  }
  auto& change = changes_[target.getObjGen()];
  change.object = target;
  change.arrays[key] = std::move(items);
}

void IncrementalUpdate::replace_object(QPDFObjectHandle target, QPDFObjectHandle replacement) {
  if (!target.isIndirect() || target.getOwningQPDF() != &doc_) {
    throw std::logic_error("replace_object needs an indirect object of the source");
  }
  if (!replacement.isDictionary() ||
      (replacement.isIndirect() && replacement.getOwningQPDF() != objects_.get())) {
    throw std::logic_error("replace_object needs a dictionary made in objects()");
  }
  auto& change = changes_[target.getObjGen()];
  change.object = target;
  change.arrays.clear();
  change.items.reset();
  change.replacement = replacement;
}

void IncrementalUpdate::replace_array(QPDFObjectHandle target, std::vector<QPDFObjectHandle> items) {
  if (!target.isIndirect() || target.getOwningQPDF() != &doc_ || !target.isArray()) {
    throw std::logic_error("replace_array needs an indirect array of the source");
  }
  auto& change = changes_[target.getObjGen()];
  change.object = target;
  change.arrays.clear();
  change.replacement.reset();
  change.items = std::move(items);
}

bool IncrementalUpdate::empty() const { return changes_.empty(); }

std::string IncrementalUpdate::update_bytes(int64_t source_size) {
  // Number the new objects the changes reach, in the order they were made.
  std::set<int> reached;
  for (auto& [og, change] : changes_) {
    for (auto& [key, items] : change.arrays) {
      for (auto& item : items) reach(item, objects_.get(), reached);
    }
    if (change.items) {
      for (auto& item : *change.items) reach(item, objects_.get(), reached);
    }
    if (change.replacement) {  // its content, not the object itself, which takes og's number
      for (const auto& key : change.replacement->getKeys()) {
        reach(change.replacement->getKey(key), objects_.get(), reached);
      }
    }
  }
  auto trailer = doc_.getTrailer();
  int next = 1;
  if (trailer.getKey("/Size").isInteger()) next = std::max(next, trailer.getKey("/Size").getIntValueAsInt());
  for (const auto& [og, entry] : doc_.getXRefTable()) next = std::max(next, og.getObj() + 1);
  std::map<int, int> numbers;
  for (int id : reached) numbers[id] = next++;
  const std::optional<Encryption> encryption = encryption_of(doc_);
  if (doc_.isEncrypted() && !encryption) throw std::logic_error("an update to encryption it cannot extend");
  Serializer ser(objects_.get(), numbers, encryption);

  // The objects: (output number, generation, body). A stream's body is complete with its data.
  struct Body {
    int objid, gen;
    std::string text;
    bool is_stream;
  };
  std::vector<Body> bodies;
  for (auto& [og, change] : changes_) {
    std::string text;
    ser.begin_object(og.getObj(), og.getGen());
    if (change.items) {
      ser.array(*change.items, text);
    } else if (change.replacement) {
      ser.dictionary(*change.replacement, {}, text);
    } else {
      ser.dictionary(change.object, change.arrays, text);
    }
    bodies.push_back({og.getObj(), og.getGen(), std::move(text), false});
  }
  for (const auto& [id, number] : numbers) {
    auto h = objects_->getObjectByID(id, 0);
    std::string text;
    ser.begin_object(number, 0);
    if (h.isStream()) {
      auto dict = h.getDict();
      std::string data;
      {
        auto raw = h.getRawStreamData();
        data.assign(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
      }
      std::map<std::string, std::vector<QPDFObjectHandle>> none;
      auto copy = dict.shallowCopy();
      if (!copy.hasKey("/Filter")) {
        data = deflate(data);
        copy.replaceKey("/Filter", QPDFObjectHandle::newName("/FlateDecode"));
        copy.removeKey("/DecodeParms");
      }
      data = ser.stream_data(data);
      copy.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data.size())));
      ser.dictionary(copy, none, text);
      text += "\nstream\n";
      text += data;
      text += "\nendstream";
      bodies.push_back({number, 0, std::move(text), true});
    } else {
      ser.direct(h, text);
      bodies.push_back({number, 0, std::move(text), false});
    }
  }

  std::string out;
  const int64_t base = source_size;
  std::vector<Entry> entries;
  auto put_object = [&](int objid, int gen, const std::string& text) {
    entries.push_back({objid, gen, base + static_cast<int64_t>(out.size()), 0, 0});
    out += std::to_string(objid) + " " + std::to_string(gen) + " obj\n";
    out += text;
    out += "\nendobj\n";
  };

  const bool xref_stream = tail_.is_stream;
  if (xref_stream && !encryption) {
    // Objects that may live in an object stream go into one, compressed. (Not in an encrypted
    // file: there the stream would be encrypted and its objects' strings not, one more rule
    // for readers to get right; each object is written on its own instead.)
    std::vector<const Body*> packed;
    for (const auto& b : bodies) {
      if (b.is_stream || b.gen != 0) {
        put_object(b.objid, b.gen, b.text);
      } else {
        packed.push_back(&b);
      }
    }
    if (!packed.empty()) {
      const int stream_id = next++;
      std::string header, data;
      for (size_t i = 0; i < packed.size(); ++i) {
        header += std::to_string(packed[i]->objid) + " " + std::to_string(data.size()) + " ";
        data += packed[i]->text;
        data += '\n';
        entries.push_back({packed[i]->objid, 0, 0, stream_id, static_cast<int>(i)});
      }
      header += '\n';
      const std::string content = deflate(header + data);
      std::string text = "<</Type /ObjStm /N " + std::to_string(packed.size()) + " /First " +
                         std::to_string(header.size()) + " /Filter /FlateDecode /Length " +
                         std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream";
      put_object(stream_id, 0, text);
    }
  } else {
    for (const auto& b : bodies) put_object(b.objid, b.gen, b.text);
  }

  // The trailer (and a cross-reference stream, which is never encrypted) is written as it is.
  const std::optional<Encryption> no_encryption;
  const Serializer plain(objects_.get(), numbers, no_encryption);

  // The trailer's entries carried over, and a new second /ID that depends on what changed.
  std::string keys;
  for (const char* key : {"/Root", "/Info", "/Encrypt"}) {
    if (trailer.hasKey(key)) {
      keys += std::string(key) + " ";
      plain.value(trailer.getKey(key), keys);
      keys += " ";
    }
  }
  std::string first_id;
  auto id = trailer.getKey("/ID");
  if (id.isArray() && id.getArrayNItems() >= 1 && id.getArrayItem(0).isString()) {
    first_id = id.getArrayItem(0).getStringValue();
  }
  const std::string second_id = util::md5(first_id + std::to_string(source_size) + out);
  if (first_id.empty()) first_id = second_id;
  keys += "/ID [" + QPDFObjectHandle::newString(first_id).unparse() + " " +
          QPDFObjectHandle::newString(second_id).unparse() + "] ";
  keys += "/Prev " + std::to_string(tail_.startxref) + " ";

  if (xref_stream) {
    const int xref_id = next++;
    const int64_t xref_offset = base + static_cast<int64_t>(out.size());
    entries.push_back({xref_id, 0, xref_offset, 0, 0});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.objid < b.objid; });
    int64_t widest = 0;
    for (const auto& e : entries) widest = std::max<int64_t>(widest, e.stream ? e.stream : e.offset);
    const int w = bytes_for(widest);
    std::string rows;
    for (const auto& e : entries) {
      if (e.stream) {
        rows += '\2';
        put_big_endian(rows, e.stream, w);
        put_big_endian(rows, e.index, 2);
      } else {
        rows += '\1';
        put_big_endian(rows, e.offset, w);
        put_big_endian(rows, e.gen, 2);
      }
    }
    const std::string data = deflate(rows);
    std::string index;
    for (const auto& [first, count] : runs(entries)) {
      index += std::to_string(first) + " " + std::to_string(count) + " ";
    }
    out += std::to_string(xref_id) + " 0 obj\n<</Type /XRef /Size " + std::to_string(next) + " " + keys +
           "/Index [" + index + "] /W [1 " + std::to_string(w) + " 2] /Filter /FlateDecode /Length " +
           std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream\nendobj\n";
    out += "startxref\n" + std::to_string(xref_offset) + "\n%%EOF\n";
  } else {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.objid < b.objid; });
    const int64_t xref_offset = base + static_cast<int64_t>(out.size());
    out += "xref\n";
    size_t at = 0;
    for (const auto& [first, count] : runs(entries)) {
      out += std::to_string(first) + " " + std::to_string(count) + "\n";
      for (int i = 0; i < count; ++i, ++at) {
        char row[32];
        std::snprintf(row, sizeof row, "%010lld %05d n\r\n", static_cast<long long>(entries[at].offset),
                      entries[at].gen);
        out += row;
      }
    }
    out += "trailer\n<</Size " + std::to_string(next) + " " + keys + ">>\nstartxref\n" +
           std::to_string(xref_offset) + "\n%%EOF\n";
  }
  return out;
}

void IncrementalUpdate::write(const std::filesystem::path& target, const std::string& error_prefix) {
  try {
    auto facts = read_source_facts(source_);
    if (!facts || facts->size != source_size_ || facts->tail.startxref != tail_.startxref) {
      throw SaveFailure("the source file changed while it was being saved");
    }
    std::string update;
    if (!changes_.empty()) {
      const std::string eol = facts->ends_with_eol ? "" : "\n";
      update = eol + update_bytes(source_size_ + static_cast<int64_t>(eol.size()));
    }
    // The temporary file checks every write, flush, fsync and close before the rename.
    util::write_file_atomic(target, [&](util::TempFile& out) {
      int in_raw = ::open(source_.c_str(), O_RDONLY | O_CLOEXEC);
      if (in_raw < 0) throw SaveFailure(errno_text());
      Fd in(in_raw);
      const auto size = static_cast<uint64_t>(source_size_);
      if (out.copy_from(in.get(), size) != size) throw SaveFailure("the source file changed while it was being saved");
      out.write(update);
    });
  } catch (const EngineError&) {
    throw;
  } catch (const util::FileError& e) {
    throw EngineError(error_prefix + e.describe());
  } catch (const std::exception& e) {
    throw EngineError(error_prefix + e.what());
  }
}

}  // namespace pdf_engine::document
