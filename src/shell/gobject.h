// Move-only owners of GLib/GObject handles, so every C handle of the window is released exactly
// once on every path.
#pragma once

#include <glib-object.h>

#include <utility>

namespace shell {

// Owns one reference of a GObject (or any type released by g_object_unref).
template <typename T>
class GRef {
 public:
  GRef() = default;
  // Takes over a reference the caller owns (a "transfer full" return value).
  static GRef adopt(T* p) { return GRef(p); }
  // Adds a reference to a borrowed pointer.
  static GRef retain(T* p) { return GRef(p ? static_cast<T*>(g_object_ref(p)) : nullptr); }
  GRef(GRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  GRef& operator=(GRef&& o) noexcept {
    if (this != &o) {
      reset();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  ~GRef() { reset(); }
  void reset() {
    if (p_) g_object_unref(std::exchange(p_, nullptr));
  }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  explicit GRef(T* p) : p_(p) {}
  T* p_ = nullptr;
};

// Owns memory released with g_free (strings from GLib).
class GChars {
 public:
  explicit GChars(char* p = nullptr) : p_(p) {}
  GChars(GChars&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  GChars& operator=(GChars&& o) noexcept {
    if (this != &o) {
      g_free(p_);
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  GChars(const GChars&) = delete;
  GChars& operator=(const GChars&) = delete;
  ~GChars() { g_free(p_); }
  const char* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  char* p_;
};

// Owns a GError.
class GErr {
 public:
  GErr() = default;
  GErr(const GErr&) = delete;
  GErr& operator=(const GErr&) = delete;
  ~GErr() {
    if (e_) g_error_free(e_);
  }
  GError** out() { return &e_; }
  explicit operator bool() const { return e_ != nullptr; }
  const char* message() const { return e_ ? e_->message : ""; }

 private:
  GError* e_ = nullptr;
};

// Owns a GBytes.
class GBytesRef {
 public:
  explicit GBytesRef(GBytes* b = nullptr) : b_(b) {}
  GBytesRef(GBytesRef&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
  GBytesRef& operator=(GBytesRef&&) = delete;
  GBytesRef(const GBytesRef&) = delete;
  GBytesRef& operator=(const GBytesRef&) = delete;
  ~GBytesRef() {
    if (b_) g_bytes_unref(b_);
  }
  GBytes* get() const { return b_; }

 private:
  GBytes* b_;
};

}  // namespace shell
