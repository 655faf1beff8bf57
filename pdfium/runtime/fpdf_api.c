/* The exported PDFium C functions, with PDFium's own signatures (fpdfview.h), so the app loads
 * this library exactly as it would any other PDFium build.
 *
 * Each function marshals its arguments into the module, calls the module's export of the same
 * name inside the call boundary (vm.h) and converts the result back. Handles are addresses in
 * the module's memory; a handle that cannot be one becomes NULL, which PDFium rejects.
 * FPDF_InitLibrary creates the module instance and FPDF_DestroyLibrary frees it, so nothing of
 * PDFium's state outlives a library session.
 *
 * Limits of this build: bitmaps are allocated by the library (FPDFBitmap_CreateEx with an
 * external buffer fails), a file must be smaller than 4 GiB (wasm32's unsigned long), and the
 * form-fill environment calls none of the caller's callbacks (it draws and keeps field values,
 * nothing interactive).
 */
#include <stdint.h>
#include <string.h>

#include "file_access.h"
#include "fpdf_types.h"
#include "vm.h"

static uint32_t from_handle(const void* handle) {
  uintptr_t value = (uintptr_t)handle;
  return value > UINT32_MAX ? 0 : (uint32_t)value;
}

static void* to_handle(uint32_t address) { return (void*)(uintptr_t)address; }

FPDF_EXPORT void FPDF_InitLibrary(void) {
  if (!vm_start()) return;
  VM_ENTER();
  Z_pdfiumZ_FPDF_InitLibrary(vm.module);
  VM_LEAVE();
}

static void destroy_in_module(void) {
  VM_ENTER();
  Z_pdfiumZ_FPDF_DestroyLibrary(vm.module);
  VM_LEAVE();
}

static void forget_form_records(void);

FPDF_EXPORT void FPDF_DestroyLibrary(void) {
  if (vm.in_call) return; /* called from inside a callback: refuse, like any re-entry */
  forget_form_records();
  if (vm.module && !vm.broken) destroy_in_module();
  vm_stop();
}

FPDF_EXPORT unsigned long FPDF_GetLastError(void) {
  if (vm_error_override) return vm_error_override;
  if (!vm.module || vm.broken) return FPDF_ERR_UNKNOWN;
  VM_ENTER(FPDF_ERR_UNKNOWN);
  uint32_t error = Z_pdfiumZ_FPDF_GetLastError(vm.module);
  VM_LEAVE();
  return error;
}

/* The body of FPDF_LoadCustomDocument, inside its call boundary: the password and the file
 * record go into module memory for the load; the record stays until the document closes. */
static uint32_t load_custom_document(const FPDF_FILEACCESS* access, FPDF_BYTESTRING password) {
  if (!access || !access->m_GetBlock || access->m_FileLen > UINT32_MAX) {
    vm_error_override = FPDF_ERR_FILE;
    return 0;
  }
  uint32_t module_password = 0;
  if (password) {
    size_t length = strlen(password) + 1;
    if (length < UINT32_MAX) module_password = Z_pdfiumZ_malloc(vm.module, (uint32_t)length);
    if (!module_password || !vm_in_bounds(module_password, length)) {
      vm_error_override = FPDF_ERR_UNKNOWN;
      return 0;
    }
    memcpy(vm_memory() + module_password, password, length);
  }
  uint32_t document = 0;
  uint32_t record = file_access_open(access);
  if (record) {
    document = Z_pdfiumZ_FPDF_LoadCustomDocument(vm.module, record, module_password);
    if (document)
      file_access_bind(record, document);
    else
      file_access_close(record, 0);
  } else {
    vm_error_override = FPDF_ERR_UNKNOWN;
  }
  if (module_password) Z_pdfiumZ_free(vm.module, module_password);
  return document;
}

FPDF_EXPORT FPDF_DOCUMENT FPDF_LoadCustomDocument(FPDF_FILEACCESS* access,
                                                  FPDF_BYTESTRING password) {
  VM_ENTER(NULL);
  uint32_t document = load_custom_document(access, password);
  VM_LEAVE();
  return to_handle(document);
}

FPDF_EXPORT void FPDF_CloseDocument(FPDF_DOCUMENT document) {
  VM_ENTER();
  uint32_t address = from_handle(document);
  Z_pdfiumZ_FPDF_CloseDocument(vm.module, address);
  file_access_close(0, address);
  VM_LEAVE();
}

FPDF_EXPORT int FPDF_GetPageCount(FPDF_DOCUMENT document) {
  VM_ENTER(0);
  uint32_t count = Z_pdfiumZ_FPDF_GetPageCount(vm.module, from_handle(document));
  VM_LEAVE();
  return (int)count;
}

FPDF_EXPORT FPDF_PAGE FPDF_LoadPage(FPDF_DOCUMENT document, int page_index) {
  VM_ENTER(NULL);
  uint32_t page = Z_pdfiumZ_FPDF_LoadPage(vm.module, from_handle(document), (uint32_t)page_index);
  VM_LEAVE();
  return to_handle(page);
}

FPDF_EXPORT void FPDF_ClosePage(FPDF_PAGE page) {
  VM_ENTER();
  Z_pdfiumZ_FPDF_ClosePage(vm.module, from_handle(page));
  VM_LEAVE();
}

FPDF_EXPORT float FPDF_GetPageWidthF(FPDF_PAGE page) {
  VM_ENTER(0.0f);
  float width = Z_pdfiumZ_FPDF_GetPageWidthF(vm.module, from_handle(page));
  VM_LEAVE();
  return width;
}

FPDF_EXPORT float FPDF_GetPageHeightF(FPDF_PAGE page) {
  VM_ENTER(0.0f);
  float height = Z_pdfiumZ_FPDF_GetPageHeightF(vm.module, from_handle(page));
  VM_LEAVE();
  return height;
}

FPDF_EXPORT void FPDF_RenderPageBitmap(FPDF_BITMAP bitmap, FPDF_PAGE page, int start_x,
                                       int start_y, int size_x, int size_y, int rotate,
                                       int flags) {
  VM_ENTER();
  Z_pdfiumZ_FPDF_RenderPageBitmap(vm.module, from_handle(bitmap), from_handle(page),
                                  (uint32_t)start_x, (uint32_t)start_y, (uint32_t)size_x,
                                  (uint32_t)size_y, (uint32_t)rotate, (uint32_t)flags);
  VM_LEAVE();
}

FPDF_EXPORT FPDF_BITMAP FPDFBitmap_Create(int width, int height, int alpha) {
  VM_ENTER(NULL);
  uint32_t bitmap =
      Z_pdfiumZ_FPDFBitmap_Create(vm.module, (uint32_t)width, (uint32_t)height, (uint32_t)alpha);
  VM_LEAVE();
  return to_handle(bitmap);
}

FPDF_EXPORT FPDF_BITMAP FPDFBitmap_CreateEx(int width, int height, int format, void* first_scan,
                                            int stride) {
  if (first_scan) return NULL; /* the library cannot draw outside its own memory */
  VM_ENTER(NULL);
  uint32_t bitmap = Z_pdfiumZ_FPDFBitmap_CreateEx(vm.module, (uint32_t)width, (uint32_t)height,
                                                  (uint32_t)format, 0, (uint32_t)stride);
  VM_LEAVE();
  return to_handle(bitmap);
}

FPDF_EXPORT FPDF_BOOL FPDFBitmap_FillRect(FPDF_BITMAP bitmap, int left, int top, int width,
                                          int height, FPDF_DWORD color) {
  VM_ENTER(0);
  uint32_t ok = Z_pdfiumZ_FPDFBitmap_FillRect(vm.module, from_handle(bitmap), (uint32_t)left,
                                              (uint32_t)top, (uint32_t)width, (uint32_t)height,
                                              (uint32_t)color);
  VM_LEAVE();
  return (FPDF_BOOL)ok;
}

FPDF_EXPORT int FPDFBitmap_GetWidth(FPDF_BITMAP bitmap) {
  VM_ENTER(0);
  uint32_t width = Z_pdfiumZ_FPDFBitmap_GetWidth(vm.module, from_handle(bitmap));
  VM_LEAVE();
  return (int)width;
}

FPDF_EXPORT int FPDFBitmap_GetHeight(FPDF_BITMAP bitmap) {
  VM_ENTER(0);
  uint32_t height = Z_pdfiumZ_FPDFBitmap_GetHeight(vm.module, from_handle(bitmap));
  VM_LEAVE();
  return (int)height;
}

FPDF_EXPORT int FPDFBitmap_GetStride(FPDF_BITMAP bitmap) {
  VM_ENTER(0);
  uint32_t stride = Z_pdfiumZ_FPDFBitmap_GetStride(vm.module, from_handle(bitmap));
  VM_LEAVE();
  return (int)stride;
}

FPDF_EXPORT int FPDFBitmap_GetFormat(FPDF_BITMAP bitmap) {
  VM_ENTER(0);
  uint32_t format = Z_pdfiumZ_FPDFBitmap_GetFormat(vm.module, from_handle(bitmap));
  VM_LEAVE();
  return (int)format;
}

/* The pixels in place, inside the module's memory: valid until the next call into the library
 * (which may grow, and so move, that memory). */
FPDF_EXPORT void* FPDFBitmap_GetBuffer(FPDF_BITMAP bitmap) {
  VM_ENTER(NULL);
  uint32_t address = from_handle(bitmap);
  uint32_t buffer = Z_pdfiumZ_FPDFBitmap_GetBuffer(vm.module, address);
  uint32_t stride = Z_pdfiumZ_FPDFBitmap_GetStride(vm.module, address);
  uint32_t height = Z_pdfiumZ_FPDFBitmap_GetHeight(vm.module, address);
  VM_LEAVE();
  if (!buffer || !vm_in_bounds(buffer, (uint64_t)stride * height)) return NULL;
  return vm_memory() + buffer;
}

FPDF_EXPORT void FPDFBitmap_Destroy(FPDF_BITMAP bitmap) {
  VM_ENTER();
  Z_pdfiumZ_FPDFBitmap_Destroy(vm.module, from_handle(bitmap));
  VM_LEAVE();
}

FPDF_EXPORT FPDF_BOOL FPDF_GetPageSizeByIndexF(FPDF_DOCUMENT document, int page_index,
                                               FS_SIZEF* size) {
  if (!size) return 0;
  VM_ENTER(0);
  uint32_t ok = 0;
  uint32_t out = Z_pdfiumZ_malloc(vm.module, 8);
  if (out && vm_in_bounds(out, 8)) {
    ok = Z_pdfiumZ_FPDF_GetPageSizeByIndexF(vm.module, from_handle(document), (uint32_t)page_index,
                                            out);
    if (ok) memcpy(size, vm_memory() + out, sizeof *size);
  }
  if (out) Z_pdfiumZ_free(vm.module, out);
  VM_LEAVE();
  return (FPDF_BOOL)ok;
}

/* The module-side FPDF_FORMFILLINFO of each live form handle: PDFium keeps the record's address
 * until FPDFDOC_ExitFormFillEnvironment, which frees it. */
enum { FORM_RECORD_SIZE = 512, MAX_FORM_RECORDS = 16 };
static struct {
  uint32_t handle;
  uint32_t record;
} form_records[MAX_FORM_RECORDS];

static void forget_form_records(void) { memset(form_records, 0, sizeof form_records); }

static uint32_t init_form_environment(uint32_t document, int version) {
  int slot = -1;
  for (int i = 0; i < MAX_FORM_RECORDS && slot < 0; ++i)
    if (!form_records[i].handle) slot = i;
  if (slot < 0) return 0;
  uint32_t record = Z_pdfiumZ_malloc(vm.module, FORM_RECORD_SIZE);
  if (!record || !vm_in_bounds(record, FORM_RECORD_SIZE)) return 0;
  memset(vm_memory() + record, 0, FORM_RECORD_SIZE);
  uint32_t module_version = (uint32_t)version;
  memcpy(vm_memory() + record, &module_version, sizeof module_version);
  uint32_t handle = Z_pdfiumZ_FPDFDOC_InitFormFillEnvironment(vm.module, document, record);
  if (!handle) {
    Z_pdfiumZ_free(vm.module, record);
    return 0;
  }
  form_records[slot].handle = handle;
  form_records[slot].record = record;
  return handle;
}

FPDF_EXPORT FPDF_FORMHANDLE FPDFDOC_InitFormFillEnvironment(FPDF_DOCUMENT document,
                                                             FPDF_FORMFILLINFO* info) {
  if (!info) return NULL;
  VM_ENTER(NULL);
  uint32_t handle = init_form_environment(from_handle(document), info->version);
  VM_LEAVE();
  return to_handle(handle);
}

FPDF_EXPORT void FPDFDOC_ExitFormFillEnvironment(FPDF_FORMHANDLE form) {
  uint32_t handle = from_handle(form);
  if (!handle) return;
  VM_ENTER();
  Z_pdfiumZ_FPDFDOC_ExitFormFillEnvironment(vm.module, handle);
  for (int i = 0; i < MAX_FORM_RECORDS; ++i) {
    if (form_records[i].handle == handle) {
      Z_pdfiumZ_free(vm.module, form_records[i].record);
      form_records[i].handle = 0;
      form_records[i].record = 0;
    }
  }
  VM_LEAVE();
}

FPDF_EXPORT void FORM_OnAfterLoadPage(FPDF_PAGE page, FPDF_FORMHANDLE form) {
  VM_ENTER();
  Z_pdfiumZ_FORM_OnAfterLoadPage(vm.module, from_handle(page), from_handle(form));
  VM_LEAVE();
}

FPDF_EXPORT void FORM_OnBeforeClosePage(FPDF_PAGE page, FPDF_FORMHANDLE form) {
  VM_ENTER();
  Z_pdfiumZ_FORM_OnBeforeClosePage(vm.module, from_handle(page), from_handle(form));
  VM_LEAVE();
}

FPDF_EXPORT void FPDF_FFLDraw(FPDF_FORMHANDLE form, FPDF_BITMAP bitmap, FPDF_PAGE page,
                              int start_x, int start_y, int size_x, int size_y, int rotate,
                              int flags) {
  VM_ENTER();
  Z_pdfiumZ_FPDF_FFLDraw(vm.module, from_handle(form), from_handle(bitmap), from_handle(page),
                         (uint32_t)start_x, (uint32_t)start_y, (uint32_t)size_x,
                         (uint32_t)size_y, (uint32_t)rotate, (uint32_t)flags);
  VM_LEAVE();
}

/* Annotations of a loaded page, enough to hide some of them while drawing: count, open, close,
 * ask for a key of the annotation's dictionary, read and set its flags (/F). */
FPDF_EXPORT int FPDFPage_GetAnnotCount(FPDF_PAGE page) {
  VM_ENTER(0);
  uint32_t count = Z_pdfiumZ_FPDFPage_GetAnnotCount(vm.module, from_handle(page));
  VM_LEAVE();
  return (int)count;
}

FPDF_EXPORT FPDF_ANNOTATION FPDFPage_GetAnnot(FPDF_PAGE page, int index) {
  VM_ENTER(NULL);
  uint32_t annot = Z_pdfiumZ_FPDFPage_GetAnnot(vm.module, from_handle(page), (uint32_t)index);
  VM_LEAVE();
  return to_handle(annot);
}

FPDF_EXPORT void FPDFPage_CloseAnnot(FPDF_ANNOTATION annot) {
  VM_ENTER();
  Z_pdfiumZ_FPDFPage_CloseAnnot(vm.module, from_handle(annot));
  VM_LEAVE();
}

FPDF_EXPORT FPDF_BOOL FPDFAnnot_HasKey(FPDF_ANNOTATION annot, FPDF_BYTESTRING key) {
  if (!key) return 0;
  VM_ENTER(0);
  uint32_t ok = 0;
  size_t length = strlen(key) + 1;
  uint32_t module_key = length < UINT32_MAX ? Z_pdfiumZ_malloc(vm.module, (uint32_t)length) : 0;
  if (module_key && vm_in_bounds(module_key, length)) {
    memcpy(vm_memory() + module_key, key, length);
    ok = Z_pdfiumZ_FPDFAnnot_HasKey(vm.module, from_handle(annot), module_key);
  }
  if (module_key) Z_pdfiumZ_free(vm.module, module_key);
  VM_LEAVE();
  return (FPDF_BOOL)ok;
}

FPDF_EXPORT int FPDFAnnot_GetFlags(FPDF_ANNOTATION annot) {
  VM_ENTER(0);
  uint32_t flags = Z_pdfiumZ_FPDFAnnot_GetFlags(vm.module, from_handle(annot));
  VM_LEAVE();
  return (int)flags;
}

FPDF_EXPORT FPDF_BOOL FPDFAnnot_SetFlags(FPDF_ANNOTATION annot, int flags) {
  VM_ENTER(0);
  uint32_t ok = Z_pdfiumZ_FPDFAnnot_SetFlags(vm.module, from_handle(annot), (uint32_t)flags);
  VM_LEAVE();
  return (FPDF_BOOL)ok;
}
