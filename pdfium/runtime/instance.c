/* Lifecycle of the module instance and the call boundary (see vm.h). */
#include <stdlib.h>
#include <string.h>

#include "file_access.h"
#include "vm.h"

/* Holds the single module instance and the state that guards calls into it. Starting builds the
   instance inside the same enter/leave boundary that later calls use, and stopping returns
   everything to zero so that a new start is possible. A trap jumps back to the frame recorded on
   entry, after which the instance counts as broken and entry is refused. */
vm_state vm;
unsigned long vm_error_override;

static void register_invoke_types(void) {
  uint32_t* t = vm.env.invoke_types;
  const wasm_rt_type_t I = WASM_RT_I32;
  /* The arguments are parameter count, result count, then the types with parameters first.
     VM_INVOKE_II is one i32 parameter and an i32 result; VM_INVOKE_VII is two parameters and no
     result. */
  t[VM_INVOKE_II] = wasm_rt_register_func_type(1, 1, I, I);
  t[VM_INVOKE_III] = wasm_rt_register_func_type(2, 1, I, I, I);
  t[VM_INVOKE_IIII] = wasm_rt_register_func_type(3, 1, I, I, I, I);
  t[VM_INVOKE_IIIII] = wasm_rt_register_func_type(4, 1, I, I, I, I, I);
  t[VM_INVOKE_V] = wasm_rt_register_func_type(0, 0);
  t[VM_INVOKE_VI] = wasm_rt_register_func_type(1, 0, I);
  t[VM_INVOKE_VII] = wasm_rt_register_func_type(2, 0, I, I);
  t[VM_INVOKE_VIII] = wasm_rt_register_func_type(3, 0, I, I, I);
  t[VM_INVOKE_VIIII] = wasm_rt_register_func_type(4, 0, I, I, I, I);
  t[VM_INVOKE_VIIIIIIIII] = wasm_rt_register_func_type(9, 0, I, I, I, I, I, I, I, I, I);
}

bool vm_start(void) {
  /* A repeated start keeps the live instance; a broken one reports failure until it is stopped. */
  if (vm.module) return !vm.broken;
  Z_pdfium_instance_t* module = calloc(1, sizeof *module);
  if (!module) return false;
  vm.module = module;
  vm.env.module = module;
  vm.wasi.module = module;
  vm.broken = false;

  wasm_rt_init();
  vm_frame frame;
  if (!vm_enter(&frame)) return false;
  /* Written out instead of using VM_ENTER because a trap here must also tear down the half-built
     instance. */
  if (setjmp(frame.buf) != 0) {
    vm_trapped(&frame);
    vm_stop();
    return false;
  }
  Z_pdfium_init_module();
  register_invoke_types();
  Z_pdfium_instantiate(module, &vm.env, &vm.wasi);
  /* Needs the instantiated module, since it grows that module's function table. */
  vm.get_block_index = file_access_install(module);
  Z_pdfiumZ___wasm_call_ctors(module);
  vm_leave(&frame);
  return true;
}

void vm_stop(void) {
  file_access_release_all();
  if (vm.module) {
    Z_pdfium_free(vm.module);
    free(vm.module);
  }
  wasm_rt_free();
  /* vm_error_override lies outside vm, so the error of a trapped start can still be read
     afterwards. */
  memset(&vm, 0, sizeof vm);
  wasm_rt_call_stack_depth = 0;
}

uint8_t* vm_memory(void) { return vm.module->w2c_memory.data; }

bool vm_in_bounds(uint32_t offset, uint64_t length) {
  /* The sum is 64-bit: 0xFFFFFFF0 + 0x20 gives 0x100000010 and fails, where 32 bits would wrap to
     0x10. */
  return vm.module && (uint64_t)offset + length <= vm.module->w2c_memory.size;
}

bool vm_enter(vm_frame* frame) {
  if (!vm.module || vm.broken || vm.in_call) return false;
  vm_error_override = 0;
  frame->call_depth = wasm_rt_call_stack_depth;
  frame->prev = NULL;
  vm.trap_frame = frame;
  vm.longjmp_frames = NULL;
  vm.in_call = true;
  return true;
}

void vm_leave(vm_frame* frame) {
  (void)frame;
  vm.in_call = false;
  vm.trap_frame = NULL;
  vm.longjmp_frames = NULL;
}

void vm_trapped(vm_frame* frame) {
  /* The jump skipped the returns that would have lowered the depth, so the value saved on entry is
     restored. */
  wasm_rt_call_stack_depth = frame->call_depth;
  vm.broken = true;
  vm.in_call = false;
  vm.trap_frame = NULL;
  vm.longjmp_frames = NULL;
  vm_error_override = 1; /* FPDF_ERR_UNKNOWN */
}
