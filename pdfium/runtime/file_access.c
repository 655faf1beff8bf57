/* Documents loaded through the caller's FPDF_FILEACCESS (see file_access.h). */
#include "file_access.h"

#include <stdbool.h>
#include <stdlib.h>
#include <string.h>

#include "vm.h"

/* Feeds document bytes from the caller's FPDF_FILEACCESS to PDFium code running inside the module.
   Opening claims a slot in a growable host array and writes a 12-byte record into module memory,
   whose last field is that slot plus one. Block reads carry this number back, which leads to the
   slot and on to the caller's callback. Binding adds the document's address once a load succeeds,
   so a later close can find the slot by document alone. */
typedef struct {
  bool used;
  const FPDF_FILEACCESS* access; /* the caller's record */
  uint32_t record;               /* the module-side FPDF_FILEACCESS (12 bytes on wasm32) */
  uint32_t document;             /* 0 until the load succeeded */
} reader;

static reader* readers;
static uint32_t reader_count;

/* m_GetBlock as the module calls it: (param, position, buffer, size) -> 1 on success. The
 * module's `param` is the reader's slot + 1. */
static uint32_t host_get_block(void* module_instance, uint32_t param, uint32_t position,
                               uint32_t buffer, uint32_t size) {
  (void)module_instance;
  if (param == 0 || param > reader_count || !readers[param - 1].used) return 0;
  /* Buffer and size are module values, so the range is checked before it becomes a host pointer. */
  if (!vm_in_bounds(buffer, size)) return 0;
  const FPDF_FILEACCESS* access = readers[param - 1].access;
  return access->m_GetBlock(access->m_Param, position, vm_memory() + buffer, size) ? 1u : 0u;
}

uint32_t file_access_install(Z_pdfium_instance_t* module) {
  const wasm_rt_type_t I = WASM_RT_I32;
  wasm_rt_funcref_t entry = {
      .func_type = wasm_rt_register_func_type(4, 1, I, I, I, I, I),
      .func = (wasm_rt_function_ptr_t)host_get_block,
      .module_instance = module,
  };
  /* Growing by one returns the table's previous size, which is the new entry's index. */
  uint32_t index = wasm_rt_grow_funcref_table(&module->w2c___indirect_function_table, 1, entry);
  if (index == (uint32_t)-1) wasm_rt_trap(WASM_RT_TRAP_EXHAUSTION);
  return index;
}

static void store_u32(uint32_t offset, uint32_t value) {
  uint8_t* p = vm_memory() + offset;
  /* Wasm memory is little-endian whatever the host is: 0x0102 is stored as 02 01 00 00. */
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(value >> (8 * i));
}

uint32_t file_access_open(const FPDF_FILEACCESS* access) {
  uint32_t slot = 0;
  while (slot < reader_count && readers[slot].used) ++slot;
  if (slot == reader_count) {
    /* A failed realloc leaves the old array valid, so readers is replaced only on success. */
    reader* grown = realloc(readers, sizeof(reader) * (reader_count + 1));
    if (!grown) return 0;
    readers = grown;
    readers[reader_count++] = (reader){0};
  }
  uint32_t record = Z_pdfiumZ_malloc(vm.module, 12);
  if (record == 0 || !vm_in_bounds(record, 12)) return 0;
  store_u32(record, (uint32_t)access->m_FileLen);
  store_u32(record + 4, vm.get_block_index);
  store_u32(record + 8, slot + 1);
  /* The slot becomes used only here, so a failed allocation above leaves it free for the next
     open. */
  readers[slot] = (reader){.used = true, .access = access, .record = record, .document = 0};
  return record;
}

void file_access_bind(uint32_t record, uint32_t document) {
  for (uint32_t i = 0; i < reader_count; ++i)
    if (readers[i].used && readers[i].record == record) readers[i].document = document;
}

void file_access_close(uint32_t record, uint32_t document) {
  for (uint32_t i = 0; i < reader_count; ++i) {
    reader* r = &readers[i];
    if (!r->used) continue;
    /* Zero means "not given": without these tests, closing by record with document 0 would also
       match readers not yet bound. */
    if ((record != 0 && r->record == record) || (document != 0 && r->document == document)) {
      Z_pdfiumZ_free(vm.module, r->record);
      *r = (reader){0};
    }
  }
}

void file_access_release_all(void) {
  free(readers);
  readers = NULL;
  reader_count = 0;
}
