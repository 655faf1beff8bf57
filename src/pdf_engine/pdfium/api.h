// The PDFium C functions the app calls, as a table of function pointers resolved from the
// loaded library. Declared from PDFium's public documentation (fpdfview.h); any PDFium build
// that exports these names serves. The table is also the seam tests use to fake the library.
#pragma once

namespace pdf_engine::pdfium {

// PDFium's opaque handles and plain types, as its C interface defines them.
using FPDF_DOCUMENT = struct fpdf_document_t__*;
using FPDF_PAGE = struct fpdf_page_t__*;
using FPDF_BITMAP = struct fpdf_bitmap_t__*;
using FPDF_BOOL = int;
using FPDF_DWORD = unsigned long;
using FPDF_BYTESTRING = const char*;
using FPDF_FORMHANDLE = struct fpdf_form_handle_t__*;
using FPDF_ANNOTATION = struct fpdf_annotation_t__*;

struct FS_SIZEF {
  float width;
  float height;
};

// The form-fill environment's record of callbacks (fpdf_formfill.h). This product draws fields
// and reacts to nothing, so every callback stays empty (PDFium checks each before calling it);
// the slots cover the whole record of every version PDFium documents.
struct FPDF_FORMFILLINFO {
  int version = 0;
  void* callbacks[64] = {};
};

struct FPDF_FILEACCESS {
  unsigned long m_FileLen;
  int (*m_GetBlock)(void* param, unsigned long position, unsigned char* pBuf, unsigned long size);
  void* m_Param;
};

// FPDF_GetLastError codes.
inline constexpr unsigned long FPDF_ERR_SUCCESS = 0;
inline constexpr unsigned long FPDF_ERR_UNKNOWN = 1;
inline constexpr unsigned long FPDF_ERR_FILE = 2;
inline constexpr unsigned long FPDF_ERR_FORMAT = 3;
inline constexpr unsigned long FPDF_ERR_PASSWORD = 4;
inline constexpr unsigned long FPDF_ERR_SECURITY = 5;
inline constexpr unsigned long FPDF_ERR_PAGE = 6;

// FPDF_RenderPageBitmap / FPDF_FFLDraw flag: draw the page's annotations.
inline constexpr int FPDF_ANNOT = 0x01;

struct Api {
  void (*FPDF_InitLibrary)();
  void (*FPDF_DestroyLibrary)();
  unsigned long (*FPDF_GetLastError)();
  FPDF_DOCUMENT (*FPDF_LoadCustomDocument)(FPDF_FILEACCESS* file_access, FPDF_BYTESTRING password);
  void (*FPDF_CloseDocument)(FPDF_DOCUMENT document);
  int (*FPDF_GetPageCount)(FPDF_DOCUMENT document);
  FPDF_PAGE (*FPDF_LoadPage)(FPDF_DOCUMENT document, int page_index);
  void (*FPDF_ClosePage)(FPDF_PAGE page);
  float (*FPDF_GetPageWidthF)(FPDF_PAGE page);
  float (*FPDF_GetPageHeightF)(FPDF_PAGE page);
  FPDF_BITMAP (*FPDFBitmap_Create)(int width, int height, int alpha);
  FPDF_BOOL (*FPDFBitmap_FillRect)(FPDF_BITMAP bitmap, int left, int top, int width, int height,
                                   FPDF_DWORD color);
  void (*FPDF_RenderPageBitmap)(FPDF_BITMAP bitmap, FPDF_PAGE page, int start_x, int start_y,
                                int size_x, int size_y, int rotate, int flags);
  void* (*FPDFBitmap_GetBuffer)(FPDF_BITMAP bitmap);
  int (*FPDFBitmap_GetStride)(FPDF_BITMAP bitmap);
  void (*FPDFBitmap_Destroy)(FPDF_BITMAP bitmap);
  // A page's size without loading (and so without parsing) the page.
  FPDF_BOOL (*FPDF_GetPageSizeByIndexF)(FPDF_DOCUMENT document, int page_index, FS_SIZEF* size);
  // Form fields: the environment of a loaded document, and drawing its widgets onto a bitmap
  // after the page itself was rendered.
  FPDF_FORMHANDLE (*FPDFDOC_InitFormFillEnvironment)(FPDF_DOCUMENT document,
                                                     FPDF_FORMFILLINFO* info);
  void (*FPDFDOC_ExitFormFillEnvironment)(FPDF_FORMHANDLE form);
  void (*FORM_OnAfterLoadPage)(FPDF_PAGE page, FPDF_FORMHANDLE form);
  void (*FORM_OnBeforeClosePage)(FPDF_PAGE page, FPDF_FORMHANDLE form);
  void (*FPDF_FFLDraw)(FPDF_FORMHANDLE form, FPDF_BITMAP bitmap, FPDF_PAGE page, int start_x,
                       int start_y, int size_x, int size_y, int rotate, int flags);

  // Optional (fpdf_annot.h): null when the library does not export them; only hiding some
  // annotations while drawing needs them.
  int (*FPDFPage_GetAnnotCount)(FPDF_PAGE page);
  FPDF_ANNOTATION (*FPDFPage_GetAnnot)(FPDF_PAGE page, int index);
  void (*FPDFPage_CloseAnnot)(FPDF_ANNOTATION annot);
  FPDF_BOOL (*FPDFAnnot_HasKey)(FPDF_ANNOTATION annot, FPDF_BYTESTRING key);
  int (*FPDFAnnot_GetFlags)(FPDF_ANNOTATION annot);
  FPDF_BOOL (*FPDFAnnot_SetFlags)(FPDF_ANNOTATION annot, int flags);
};

// FPDFAnnot_GetFlags / SetFlags: the annotation is not drawn.
inline constexpr int FPDF_ANNOT_FLAG_HIDDEN = 1 << 1;

// Applies X to the name of every function of Api, so resolving and checking stay in step with it.
#define VM_PDFIUM_API_FUNCTIONS(X)                                                         \
  X(FPDF_InitLibrary) X(FPDF_DestroyLibrary) X(FPDF_GetLastError) X(FPDF_LoadCustomDocument) \
  X(FPDF_CloseDocument) X(FPDF_GetPageCount) X(FPDF_LoadPage) X(FPDF_ClosePage)              \
  X(FPDF_GetPageWidthF) X(FPDF_GetPageHeightF) X(FPDFBitmap_Create) X(FPDFBitmap_FillRect)   \
  X(FPDF_RenderPageBitmap) X(FPDFBitmap_GetBuffer) X(FPDFBitmap_GetStride) X(FPDFBitmap_Destroy) \
  X(FPDF_GetPageSizeByIndexF) X(FPDFDOC_InitFormFillEnvironment)                             \
  X(FPDFDOC_ExitFormFillEnvironment) X(FORM_OnAfterLoadPage) X(FORM_OnBeforeClosePage)       \
  X(FPDF_FFLDraw)

// The same for the optional functions, which resolve to null when absent.
#define VM_PDFIUM_OPTIONAL_FUNCTIONS(X)                                                   \
  X(FPDFPage_GetAnnotCount) X(FPDFPage_GetAnnot) X(FPDFPage_CloseAnnot) X(FPDFAnnot_HasKey) \
  X(FPDFAnnot_GetFlags) X(FPDFAnnot_SetFlags)

}  // namespace pdf_engine::pdfium
