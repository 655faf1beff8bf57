/* The wasm2c runtime for this library: linear memory, function tables, function types, traps.
 *
 * Built for explicit bounds checks (WASM_RT_MEMCHECK_SIGNAL_HANDLER=0): no signal handler is
 * installed and no guard region is reserved, so loading and unloading the library leaves the
 * process as it was. Memory is an anonymous mapping that grows with mremap and may move.
 */
#define _GNU_SOURCE
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include "vm.h"
#include "wasm-rt.h"

#define WASM_PAGE_SIZE 65536u

uint32_t wasm_rt_call_stack_depth;

static bool rt_initialized;

/* Registered function types; equal signatures share one id, as call_indirect requires. */
typedef struct {
  /* `types` is one owned array: the `params` parameter types, then the `results` result types. */
  uint32_t params, results;
  wasm_rt_type_t* types;
} func_type;
/* A type's id is its index here, so entries are appended and stay in place until wasm_rt_free(). */
static func_type* func_types_registered;
static uint32_t func_types_count;

void wasm_rt_init(void) { rt_initialized = true; }

bool wasm_rt_is_initialized(void) { return rt_initialized; }

void wasm_rt_free(void) {
  /* The inner arrays go first, as their pointers live in the outer one. Clearing pointer and count
     lets registration start again at id 0. */
  for (uint32_t i = 0; i < func_types_count; ++i) free(func_types_registered[i].types);
  free(func_types_registered);
  func_types_registered = NULL;
  func_types_count = 0;
  rt_initialized = false;
}

_Noreturn void wasm_rt_trap(wasm_rt_trap_t code) {
  (void)code;
  if (vm.trap_frame) {
    /* longjmp skips the returns of the abandoned calls, so the depth they had added is put back
       from the frame. Cleanup is skipped too, which is why registration frees its copy before it
       traps. */
    wasm_rt_call_stack_depth = vm.trap_frame->call_depth;
    longjmp(vm.trap_frame->buf, 1);
  }
  /* A trap outside any boundary is a bug of this runtime, never of the input. */
  fputs("libpdfium: trap outside a call boundary\n", stderr);
  abort();
}

const char* wasm_rt_strerror(wasm_rt_trap_t trap) {
  switch (trap) {
    case WASM_RT_TRAP_NONE: return "No error";
    case WASM_RT_TRAP_OOB: return "Out-of-bounds access";
    case WASM_RT_TRAP_INT_OVERFLOW: return "Integer overflow";
    case WASM_RT_TRAP_DIV_BY_ZERO: return "Integer divide by zero";
    case WASM_RT_TRAP_INVALID_CONVERSION: return "Invalid conversion to integer";
    case WASM_RT_TRAP_UNREACHABLE: return "Unreachable executed";
    case WASM_RT_TRAP_CALL_INDIRECT: return "Invalid indirect call";
    case WASM_RT_TRAP_UNCAUGHT_EXCEPTION: return "Uncaught exception";
    case WASM_RT_TRAP_EXHAUSTION: return "Call stack exhausted";
  }
  return "Unknown trap";
}

uint32_t wasm_rt_register_func_type(uint32_t params, uint32_t results, ...) {
  uint32_t n = params + results;
  /* malloc(0) may return NULL, which would look like a failed allocation for a signature without
     parameters and results, hence at least one element. */
  wasm_rt_type_t* types = malloc(sizeof(wasm_rt_type_t) * (n ? n : 1));
  if (!types) wasm_rt_trap(WASM_RT_TRAP_EXHAUSTION);
  va_list args;
  va_start(args, results);
  for (uint32_t i = 0; i < n; ++i) types[i] = (wasm_rt_type_t)va_arg(args, int);
  va_end(args);

  for (uint32_t i = 0; i < func_types_count; ++i) {
    func_type* t = &func_types_registered[i];
    /* Both counts are compared because the type lists alone can agree: one i32 parameter with one
       i32 result, and two i32 parameters without a result, both store two i32 entries. */
    if (t->params == params && t->results == results &&
        memcmp(t->types, types, sizeof(wasm_rt_type_t) * n) == 0) {
      free(types);
      return i;
    }
  }
  func_type* grown = realloc(func_types_registered, sizeof(func_type) * (func_types_count + 1));
  if (!grown) {
    free(types);
    wasm_rt_trap(WASM_RT_TRAP_EXHAUSTION);
  }
  func_types_registered = grown;
  func_types_registered[func_types_count] = (func_type){params, results, types};
  return func_types_count++;
}

void wasm_rt_allocate_memory(wasm_rt_memory_t* memory, uint32_t initial_pages, uint32_t max_pages) {
  /* Starting out empty leaves a state that wasm_rt_free_memory() accepts if a trap below ends the
     function early. */
  memory->data = NULL;
  memory->pages = 0;
  memory->max_pages = max_pages;
  memory->size = 0;
  /* `size` is 32 bits wide: 65535 pages are 4294901760 bytes and fit, while 65536 pages would be
     2^32 and wrap to 0. */
  if (initial_pages > max_pages || initial_pages > 65535u) wasm_rt_trap(WASM_RT_TRAP_EXHAUSTION);
  size_t bytes = (size_t)initial_pages * WASM_PAGE_SIZE;
  /* mmap rejects a length of zero, so an empty memory keeps a null `data`; growing it later makes
     the first mapping. */
  if (bytes == 0) return;
  void* data = mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) wasm_rt_trap(WASM_RT_TRAP_EXHAUSTION);
  memory->data = data;
  memory->pages = initial_pages;
  memory->size = (uint32_t)bytes;
}

uint32_t wasm_rt_grow_memory(wasm_rt_memory_t* memory, uint32_t delta) {
  uint32_t old_pages = memory->pages;
  if (delta == 0) return old_pages;
  /* Compares with the room left instead of adding in 32 bits, where a huge `delta` would wrap. It
     relies on pages <= max_pages: with 90 of 100 pages in use, 10 more pass and 11 return -1. */
  if (delta > memory->max_pages - old_pages || (uint64_t)old_pages + delta > 65535u)
    return (uint32_t)-1;
  uint32_t new_pages = old_pages + delta;
  size_t new_bytes = (size_t)new_pages * WASM_PAGE_SIZE;
  void* data;
  if (memory->data)
    data = mremap(memory->data, memory->size, new_bytes, MREMAP_MAYMOVE);
  else
    data = mmap(NULL, new_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  /* A failed mremap leaves the old mapping in place, and the untouched fields still describe it. */
  if (data == MAP_FAILED) return (uint32_t)-1;
  /* New pages of an anonymous mapping are zero, as wasm requires. */
  memory->data = data;
  memory->pages = new_pages;
  memory->size = (uint32_t)new_bytes;
  return old_pages;
}

void wasm_rt_free_memory(wasm_rt_memory_t* memory) {
  if (memory->data) munmap(memory->data, memory->size);
  memory->data = NULL;
  memory->pages = 0;
  memory->size = 0;
}

void wasm_rt_allocate_funcref_table(wasm_rt_funcref_table_t* table, uint32_t elements,
                                    uint32_t max_elements) {
  table->size = 0;
  table->max_size = max_elements;
  table->data = calloc(elements ? elements : 1, sizeof(wasm_rt_funcref_t));
  if (!table->data) wasm_rt_trap(WASM_RT_TRAP_EXHAUSTION);
  table->size = elements;
}

uint32_t wasm_rt_grow_funcref_table(wasm_rt_funcref_table_t* table, uint32_t delta,
                                    wasm_rt_funcref_t init) {
  uint32_t old_size = table->size;
  if (delta == 0) return old_size;
  if (delta > table->max_size - old_size || (uint64_t)old_size + delta > (1u << 24))
    return (uint32_t)-1;
  uint32_t new_size = old_size + delta;
  wasm_rt_funcref_t* data = realloc(table->data, sizeof(wasm_rt_funcref_t) * new_size);
  if (!data) return (uint32_t)-1;
  /* New slots are filled before the larger size is stored. When realloc fails, the table keeps its
     old block and size. */
  for (uint32_t i = old_size; i < new_size; ++i) data[i] = init;
  table->data = data;
  table->size = new_size;
  return old_size;
}

void wasm_rt_free_funcref_table(wasm_rt_funcref_table_t* table) {
  free(table->data);
  table->data = NULL;
  table->size = 0;
}
