// qpdf's crypto provider calls ten GnuTLS functions: hashes (document IDs, encryption keys),
// ciphers (encrypted documents) and random bytes. The executable links qpdf statically and
// answers those calls here, loading GnuTLS (libgnutls.so.30) on the first one. Most runs of the
// command line never hash or encrypt, and so never load GnuTLS and the libraries behind it
// (p11-kit, nettle, hogweed, gmp, tasn1, idn2, unistring, ffi), which cost more memory at start
// than everything else the program loads.
//
// Contract notes:
// - Each function has GnuTLS's declaration and, once the library is loaded, its behaviour: the
//   call is forwarded unchanged. The library is loaded once per process, thread-safely, and
//   never unloaded; a copy another library already loaded (the window's network stack) is
//   shared.
// - Built with hidden visibility: the definitions serve qpdf inside the executable and are not
//   exported, so they never stand in for the real library's functions elsewhere.
// - When GnuTLS cannot be loaded, the calls that return a status return
//   GNUTLS_E_CRYPTO_INIT_FAILED, and gnutls_strerror gives the loader's reason, which qpdf puts
//   into its error.
#include <dlfcn.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>

#include <string>

namespace {

constexpr const char* kLibrary = "libgnutls.so.30";

struct GnuTls {
  std::string error;  // empty when every function below was found
  decltype(&gnutls_hash_init) hash_init = nullptr;
  decltype(&gnutls_hash) hash = nullptr;
  decltype(&gnutls_hash_deinit) hash_deinit = nullptr;
  decltype(&gnutls_cipher_init) cipher_init = nullptr;
  decltype(&gnutls_cipher_encrypt2) cipher_encrypt2 = nullptr;
  decltype(&gnutls_cipher_decrypt2) cipher_decrypt2 = nullptr;
  decltype(&gnutls_cipher_deinit) cipher_deinit = nullptr;
  decltype(&gnutls_cipher_get_key_size) cipher_get_key_size = nullptr;
  decltype(&gnutls_rnd) rnd = nullptr;
  decltype(&gnutls_strerror) strerror = nullptr;
};

template <typename F>
void bind(void* handle, F& fn, const char* name, std::string& error) {
  fn = reinterpret_cast<F>(dlsym(handle, name));
  if (!fn && error.empty()) error = std::string(kLibrary) + " has no " + name;
}

const GnuTls& gnutls() {
  static const GnuTls lib = [] {  // thread-safe, once
    GnuTls g;
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      g.error = why ? why : std::string(kLibrary) + " could not be loaded";
      return g;
    }
    bind(handle, g.hash_init, "gnutls_hash_init", g.error);
    bind(handle, g.hash, "gnutls_hash", g.error);
    bind(handle, g.hash_deinit, "gnutls_hash_deinit", g.error);
    bind(handle, g.cipher_init, "gnutls_cipher_init", g.error);
    bind(handle, g.cipher_encrypt2, "gnutls_cipher_encrypt2", g.error);
    bind(handle, g.cipher_decrypt2, "gnutls_cipher_decrypt2", g.error);
    bind(handle, g.cipher_deinit, "gnutls_cipher_deinit", g.error);
    bind(handle, g.cipher_get_key_size, "gnutls_cipher_get_key_size", g.error);
    bind(handle, g.rnd, "gnutls_rnd", g.error);
    bind(handle, g.strerror, "gnutls_strerror", g.error);
    return g;
  }();
  return lib;
}

bool ready() { return gnutls().error.empty(); }

}  // namespace

extern "C" {

int gnutls_hash_init(gnutls_hash_hd_t* dig, gnutls_digest_algorithm_t algorithm) {
  return ready() ? gnutls().hash_init(dig, algorithm) : GNUTLS_E_CRYPTO_INIT_FAILED;
}

int gnutls_hash(gnutls_hash_hd_t handle, const void* text, size_t textlen) {
  return ready() ? gnutls().hash(handle, text, textlen) : GNUTLS_E_CRYPTO_INIT_FAILED;
}

void gnutls_hash_deinit(gnutls_hash_hd_t handle, void* digest) {
  if (ready()) gnutls().hash_deinit(handle, digest);  // a handle exists only if init worked
}

int gnutls_cipher_init(gnutls_cipher_hd_t* handle, gnutls_cipher_algorithm_t cipher,
                       const gnutls_datum_t* key, const gnutls_datum_t* iv) {
  return ready() ? gnutls().cipher_init(handle, cipher, key, iv) : GNUTLS_E_CRYPTO_INIT_FAILED;
}

int gnutls_cipher_encrypt2(gnutls_cipher_hd_t handle, const void* text, size_t textlen,
                           void* ciphertext, size_t ciphertextlen) {
  return ready() ? gnutls().cipher_encrypt2(handle, text, textlen, ciphertext, ciphertextlen)
                 : GNUTLS_E_CRYPTO_INIT_FAILED;
}

int gnutls_cipher_decrypt2(gnutls_cipher_hd_t handle, const void* ciphertext,
                           size_t ciphertextlen, void* text, size_t textlen) {
  return ready() ? gnutls().cipher_decrypt2(handle, ciphertext, ciphertextlen, text, textlen)
                 : GNUTLS_E_CRYPTO_INIT_FAILED;
}

void gnutls_cipher_deinit(gnutls_cipher_hd_t handle) {
  if (ready()) gnutls().cipher_deinit(handle);
}

size_t gnutls_cipher_get_key_size(gnutls_cipher_algorithm_t algorithm) {
  return ready() ? gnutls().cipher_get_key_size(algorithm) : 0;
}

int gnutls_rnd(gnutls_rnd_level_t level, void* data, size_t len) {
  return ready() ? gnutls().rnd(level, data, len) : GNUTLS_E_CRYPTO_INIT_FAILED;
}

const char* gnutls_strerror(int error) {
  return ready() ? gnutls().strerror(error) : gnutls().error.c_str();
}

}  // extern "C"
