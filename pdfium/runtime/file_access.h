/* Documents loaded through the caller's FPDF_FILEACCESS.
 *
 * PDFium inside the module reads a document through a FPDF_FILEACCESS record in its own memory
 * whose m_GetBlock is a table entry. That entry is a host function (installed once per
 * instance) which forwards each read to the caller's m_GetBlock, writing straight into the
 * module's memory after a bounds check. The caller's record must stay valid until the document
 * is closed, as PDFium documents.
 */
#ifndef VELLUMARK_PDFIUM_FILE_ACCESS_H
#define VELLUMARK_PDFIUM_FILE_ACCESS_H

#include <stdint.h>

#include "fpdf_types.h"
#include "pdfium_module.h"

/* Adds the host reader to the module's table; returns its table index. Traps on failure. */
uint32_t file_access_install(Z_pdfium_instance_t* module);

/* Creates the module-side record for `access`; returns its address in module memory, 0 on
 * failure. Must be called inside a call boundary (it allocates in the module). */
uint32_t file_access_open(const FPDF_FILEACCESS* access);
/* Binds a successfully loaded document to the record made by file_access_open. */
void file_access_bind(uint32_t record, uint32_t document);
/* Frees the record of `record` (a failed load) or of `document` (a closed one; 0 to skip).
 * Must be called inside a call boundary. */
void file_access_close(uint32_t record, uint32_t document);
/* Forgets every record without touching module memory (the instance is going away). */
void file_access_release_all(void);

#endif
