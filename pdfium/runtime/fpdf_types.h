/* The PDFium C types this library's exported functions use, declared from PDFium's public
 * documentation (fpdfview.h): opaque handles are pointers, FPDF_BOOL is int, FPDF_DWORD is
 * unsigned long. Here a handle is the address of the object inside the module's memory.
 */
#ifndef VELLUMARK_PDFIUM_FPDF_TYPES_H
#define VELLUMARK_PDFIUM_FPDF_TYPES_H

typedef struct fpdf_document_t__* FPDF_DOCUMENT;
typedef struct fpdf_page_t__* FPDF_PAGE;
typedef struct fpdf_bitmap_t__* FPDF_BITMAP;
typedef int FPDF_BOOL;
typedef unsigned long FPDF_DWORD;
typedef const char* FPDF_BYTESTRING;
typedef struct fpdf_form_handle_t__* FPDF_FORMHANDLE;
typedef struct fpdf_annotation_t__* FPDF_ANNOTATION;

typedef struct {
  float width;
  float height;
} FS_SIZEF;

/* Only `version` is read: the callbacks that follow it in PDFium's record are host addresses
 * the module cannot call, so the module gets a record of its own with every callback empty
 * (PDFium checks each one before calling it). */
typedef struct {
  int version;
} FPDF_FORMFILLINFO;

typedef struct {
  unsigned long m_FileLen;
  int (*m_GetBlock)(void* param, unsigned long position, unsigned char* pBuf,
                    unsigned long size);
  void* m_Param;
} FPDF_FILEACCESS;

#define FPDF_ERR_UNKNOWN 1
#define FPDF_ERR_FILE 2

#define FPDF_EXPORT __attribute__((visibility("default")))

#endif
