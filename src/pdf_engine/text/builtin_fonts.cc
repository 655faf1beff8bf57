/*
 * Places two font files in read-only memory, each between a start and an end label, and hands them
 * out by exact, case-sensitive name as views that nobody has to free.
 */
#include "pdf_engine/text/builtin_fonts.h"

// The font files are assembled into read-only data; their paths come from the build.
#define VM_INCBIN(sym, file)                                           \
  __asm__(".section .rodata\n.balign 16\n.global " #sym "\n" #sym ":\n" \
          ".incbin \"" file "\"\n.global " #sym "_end\n" #sym "_end:\n" \
          ".byte 0\n.previous\n")

VM_INCBIN(vm_poppins_regular, VM_POPPINS_REGULAR_TTF);
VM_INCBIN(vm_poppins_bold, VM_POPPINS_BOLD_TTF);

// C linkage keeps these names equal to the assembler's labels.
extern "C" const char vm_poppins_regular[], vm_poppins_regular_end[];
extern "C" const char vm_poppins_bold[], vm_poppins_bold_end[];

namespace pdf_engine::text {

std::string_view builtin_font(std::string_view name) {
  if (name == "Poppins-Regular") {
    // The zero byte after the end label is not counted.
    return {vm_poppins_regular, static_cast<size_t>(vm_poppins_regular_end - vm_poppins_regular)};
  }
  if (name == "Poppins-Bold") {
    return {vm_poppins_bold, static_cast<size_t>(vm_poppins_bold_end - vm_poppins_bold)};
  }
  return {};
}

}  // namespace pdf_engine::text
