/* The one PDFium module instance of the library and the boundary around calls into it.
 *
 * Contract: the exported PDFium functions (fpdf_api.c) enter the module only through
 * VM_ENTER/VM_LEAVE. A trap inside the module (out-of-bounds access, unreachable, call stack
 * exhausted, abort) unwinds to the innermost VM_ENTER of the exported function, which then
 * returns its failure value; the instance is marked broken because its heap may be mid-update,
 * and every later call fails until FPDF_DestroyLibrary frees it. Emscripten's setjmp/longjmp
 * emulation (env_imports.c) unwinds to the nearest invoke_* frame instead, as in the browser.
 *
 * Not thread-safe, like PDFium itself: callers serialise all use of the library.
 */
#ifndef VELLUMARK_PDFIUM_VM_H
#define VELLUMARK_PDFIUM_VM_H

#include <setjmp.h>
#include <stdbool.h>
#include <stdint.h>

#include "pdfium_module.h"

struct Z_env_instance_t {
  Z_pdfium_instance_t* module;
  /* Canonical function type ids of the invoke_* signatures, indexed by enum vm_invoke_type. */
  uint32_t invoke_types[10];
};

struct Z_wasi_snapshot_preview1_instance_t {
  Z_pdfium_instance_t* module;
};

enum vm_invoke_type {
  VM_INVOKE_II, VM_INVOKE_III, VM_INVOKE_IIII, VM_INVOKE_IIIII, VM_INVOKE_V,
  VM_INVOKE_VI, VM_INVOKE_VII, VM_INVOKE_VIII, VM_INVOKE_VIIII, VM_INVOKE_VIIIIIIIII,
};

/* A frame that a trap or an emulated longjmp unwinds to. */
typedef struct vm_frame {
  jmp_buf buf;
  uint32_t call_depth;
  struct vm_frame* prev;
} vm_frame;

typedef struct vm_state {
  Z_pdfium_instance_t* module; /* NULL when no instance exists */
  struct Z_env_instance_t env;
  struct Z_wasi_snapshot_preview1_instance_t wasi;
  bool broken;                 /* a trap happened; only FPDF_DestroyLibrary is allowed */
  bool in_call;                /* inside the module (re-entry from a callback is refused) */
  vm_frame* trap_frame;        /* innermost VM_ENTER */
  vm_frame* longjmp_frames;    /* innermost invoke_* */
  uint32_t get_block_index;    /* table index of the host's file-reading function */
} vm_state;

extern vm_state vm;

/* Creates and initialises the instance (constructors run); false if it could not. */
bool vm_start(void);
/* Frees the instance and everything the host holds for it. Safe when none exists. */
void vm_stop(void);

/* The module's linear memory: base and bounds. The base moves when the memory grows, which
 * happens only during calls into the module, so re-read it after every call. */
uint8_t* vm_memory(void);
/* True when [offset, offset + length) lies inside the linear memory. */
bool vm_in_bounds(uint32_t offset, uint64_t length);

/* Boundary helpers used through the macros below. */
bool vm_enter(vm_frame* frame);
void vm_leave(vm_frame* frame);
void vm_trapped(vm_frame* frame);

/* Enters the module or returns `fail` from the calling function; a trap later returns `fail`
 * from it as well. Must be used in the exported function itself (setjmp's frame must live). */
#define VM_ENTER(fail)                                         \
  vm_frame vm_frame_;                                          \
  if (!vm_enter(&vm_frame_)) return fail;                      \
  if (setjmp(vm_frame_.buf) != 0) {                            \
    vm_trapped(&vm_frame_);                                    \
    return fail;                                               \
  }
#define VM_LEAVE() vm_leave(&vm_frame_)

/* Emscripten longjmp: unwinds to the innermost invoke_* frame (a trap when there is none). */
_Noreturn void vm_longjmp(void);

/* The error an exported function reports when it fails before or outside PDFium; 0 = none. */
extern unsigned long vm_error_override;

#endif
