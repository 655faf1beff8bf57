/* The module's WASI imports. There are no files and no environment: writes to standard output
 * and error are accepted and discarded (PDFium's diagnostics must not reach the app's streams),
 * everything else fails with EBADF. Values are WASI errno numbers.
 */
#include "vm.h"

/* ESPIPE is kept for seeks on the standard streams; EBADF answers any descriptor a call does not
   accept. */
enum { WASI_SUCCESS = 0, WASI_EBADF = 8, WASI_ESPIPE = 70 };

/* Builds the word from single bytes, lowest first, so neither the host's byte order nor the
   alignment of `offset` matters: bytes 2C 01 00 00 give 0x12C, or 300. An offset without four
   bytes in bounds traps, and the trap does not come back here. */
static uint32_t load_u32(uint32_t offset) {
  if (!vm_in_bounds(offset, 4)) wasm_rt_trap(WASM_RT_TRAP_OOB);
  const uint8_t* p = vm_memory() + offset;
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static void store_u32(uint32_t offset, uint32_t value) {
  if (!vm_in_bounds(offset, 4)) wasm_rt_trap(WASM_RT_TRAP_OOB);
  uint8_t* p = vm_memory() + offset;
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(value >> (8 * i));
}

static int is_stdio(uint32_t fd) { return fd <= 2; }

uint32_t Z_wasi_snapshot_preview1Z_fd_write(struct Z_wasi_snapshot_preview1_instance_t* wasi,
                                            uint32_t fd, uint32_t iovs, uint32_t iovs_len,
                                            uint32_t written) {
  (void)wasi;
  /* Descriptor 0 is refused here although is_stdio() accepts it for the other calls. */
  if (fd != 1 && fd != 2) return WASI_EBADF;
  uint32_t total = 0;
  /* An iovec takes 8 bytes, the data pointer first and the length at +4. Only lengths are read, so
     lengths 5 and 7 report 12 bytes written. Reporting less than the total would look like a short
     write, which C libraries answer by writing the rest again. */
  for (uint32_t i = 0; i < iovs_len; ++i) total += load_u32(iovs + 8 * i + 4);
  store_u32(written, total);
  return WASI_SUCCESS;
}

uint32_t Z_wasi_snapshot_preview1Z_fd_read(struct Z_wasi_snapshot_preview1_instance_t* wasi,
                                           uint32_t fd, uint32_t iovs, uint32_t iovs_len,
                                           uint32_t read) {
  (void)wasi, (void)fd, (void)iovs, (void)iovs_len, (void)read;
  return WASI_EBADF;
}

uint32_t Z_wasi_snapshot_preview1Z_fd_close(struct Z_wasi_snapshot_preview1_instance_t* wasi,
                                            uint32_t fd) {
  (void)wasi;
  return is_stdio(fd) ? WASI_SUCCESS : WASI_EBADF;
}

uint32_t Z_wasi_snapshot_preview1Z_fd_seek(struct Z_wasi_snapshot_preview1_instance_t* wasi,
                                           uint32_t fd, uint32_t offset_low,
                                           uint32_t offset_high, uint32_t whence,
                                           uint32_t new_offset) {
  (void)wasi, (void)offset_low, (void)offset_high, (void)whence, (void)new_offset;
  /* `new_offset` stays unwritten, as there is no position to report. */
  return is_stdio(fd) ? WASI_ESPIPE : WASI_EBADF;
}

uint32_t Z_wasi_snapshot_preview1Z_fd_sync(struct Z_wasi_snapshot_preview1_instance_t* wasi,
                                           uint32_t fd) {
  (void)wasi;
  return is_stdio(fd) ? WASI_SUCCESS : WASI_EBADF;
}

uint32_t Z_wasi_snapshot_preview1Z_environ_sizes_get(
    struct Z_wasi_snapshot_preview1_instance_t* wasi, uint32_t count, uint32_t size) {
  (void)wasi;
  /* Both sizes are zero, so environ_get below has no pointer or string to store and can succeed
     without touching memory. */
  store_u32(count, 0);
  store_u32(size, 0);
  return WASI_SUCCESS;
}

uint32_t Z_wasi_snapshot_preview1Z_environ_get(struct Z_wasi_snapshot_preview1_instance_t* wasi,
                                               uint32_t environ, uint32_t buf) {
  (void)wasi, (void)environ, (void)buf;
  return WASI_SUCCESS;
}
