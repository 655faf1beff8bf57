/* The module's "__syscall_*" imports. The library has no file system: PDFium reads documents
 * only through FPDF_FILEACCESS and has its fonts built in, so every call fails with the errno a
 * missing or unsupported file gives. Values are Emscripten's (WASI) errno numbers, negated as
 * the system-call convention wants.
 */
#include "vm.h"

/* Answers the module's file system calls with fixed errors, without touching the host. Calls on an
   open descriptor report a bad one, except ioctl, which reports that it is no terminal; path
   lookups and opens report a missing file, and removals an unsupported operation. No function
   keeps state or reads its arguments, so the module's pointers are never followed. */
enum { WASM_EBADF = 8, WASM_ENOENT = 44, WASM_ENOSYS = 52, WASM_ENOTTY = 59 };

/* Negates as signed, then returns the bits as unsigned: 44 becomes -44, or 0xFFFFFFD4, which the
   module reads as a negative i32. */
#define FAIL(errno_value) ((uint32_t)-(int32_t)(errno_value))

uint32_t Z_envZ___syscall_fcntl64(struct Z_env_instance_t* env, uint32_t fd, uint32_t cmd,
                                  uint32_t varargs) {
  (void)env, (void)fd, (void)cmd, (void)varargs;
  return FAIL(WASM_EBADF);
}

uint32_t Z_envZ___syscall_fstat64(struct Z_env_instance_t* env, uint32_t fd, uint32_t buf) {
  (void)env, (void)fd, (void)buf;
  /* The stat buffer stays unwritten, so its contents mean nothing after this result. */
  return FAIL(WASM_EBADF);
}

uint32_t Z_envZ___syscall_ftruncate64(struct Z_env_instance_t* env, uint32_t fd, uint32_t low,
                                      uint32_t high) {
  (void)env, (void)fd, (void)low, (void)high;
  return FAIL(WASM_EBADF);
}

uint32_t Z_envZ___syscall_getdents64(struct Z_env_instance_t* env, uint32_t fd, uint32_t dirp,
                                     uint32_t count) {
  (void)env, (void)fd, (void)dirp, (void)count;
  return FAIL(WASM_EBADF);
}

uint32_t Z_envZ___syscall_ioctl(struct Z_env_instance_t* env, uint32_t fd, uint32_t op,
                                uint32_t varargs) {
  (void)env, (void)fd, (void)op, (void)varargs;
  return FAIL(WASM_ENOTTY);
}

uint32_t Z_envZ___syscall_lstat64(struct Z_env_instance_t* env, uint32_t path, uint32_t buf) {
  (void)env, (void)path, (void)buf;
  return FAIL(WASM_ENOENT);
}

uint32_t Z_envZ___syscall_newfstatat(struct Z_env_instance_t* env, uint32_t dirfd, uint32_t path,
                                     uint32_t buf, uint32_t flags) {
  (void)env, (void)dirfd, (void)path, (void)buf, (void)flags;
  /* The directory descriptor and flags make no difference: relative and absolute paths are equally
     missing. */
  return FAIL(WASM_ENOENT);
}

uint32_t Z_envZ___syscall_openat(struct Z_env_instance_t* env, uint32_t dirfd, uint32_t path,
                                 uint32_t flags, uint32_t varargs) {
  (void)env, (void)dirfd, (void)path, (void)flags, (void)varargs;
  /* Since opening always fails, no descriptor is ever handed out here, which fits the
     bad-descriptor answers above. */
  return FAIL(WASM_ENOENT);
}

uint32_t Z_envZ___syscall_rmdir(struct Z_env_instance_t* env, uint32_t path) {
  (void)env, (void)path;
  return FAIL(WASM_ENOSYS);
}

uint32_t Z_envZ___syscall_stat64(struct Z_env_instance_t* env, uint32_t path, uint32_t buf) {
  (void)env, (void)path, (void)buf;
  return FAIL(WASM_ENOENT);
}

uint32_t Z_envZ___syscall_unlinkat(struct Z_env_instance_t* env, uint32_t dirfd, uint32_t path,
                                   uint32_t flags) {
  (void)env, (void)dirfd, (void)path, (void)flags;
  /* Same answer as rmdir: removal is unsupported, whether or not the path could exist. */
  return FAIL(WASM_ENOSYS);
}
