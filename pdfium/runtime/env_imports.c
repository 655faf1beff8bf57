/* The module's "env" imports other than system calls: Emscripten's setjmp/longjmp emulation
 * (invoke_* and _emscripten_throw_longjmp), time, heap growth, memcpy and abort.
 *
 * setjmp/longjmp: Emscripten compiles a function that calls setjmp so that every call which
 * might longjmp goes through invoke_*(table index, args...). The host runs the call under a
 * native setjmp; _emscripten_throw_longjmp unwinds to the innermost such frame, which restores
 * the module's stack pointer and reports the longjmp through setThrew(1, 0), exactly what the
 * browser's glue does with a thrown value. Traps are not caught here (see vm.h).
 */
#define _POSIX_C_SOURCE 200809L
#include <string.h>
#include <time.h>

#include "vm.h"

/* The table entry at `index`, checked against the expected function type. */
static const wasm_rt_funcref_t* table_entry(Z_pdfium_instance_t* m, uint32_t index,
                                            uint32_t type) {
  const wasm_rt_funcref_table_t* table = &m->w2c___indirect_function_table;
  if (index >= table->size || !table->data[index].func || table->data[index].func_type != type)
    wasm_rt_trap(WASM_RT_TRAP_CALL_INDIRECT);
  return &table->data[index];
}

static void catch_push(vm_frame* frame) {
  frame->call_depth = wasm_rt_call_stack_depth;
  frame->prev = vm.longjmp_frames;
  vm.longjmp_frames = frame;
}

static void catch_pop(vm_frame* frame) { vm.longjmp_frames = frame->prev; }

static void caught(Z_pdfium_instance_t* m, vm_frame* frame, uint32_t stack_pointer) {
  catch_pop(frame);
  Z_pdfiumZ__emscripten_stack_restore(m, stack_pointer);
  Z_pdfiumZ_setThrew(m, 1, 0);
}

_Noreturn void vm_longjmp(void) {
  vm_frame* frame = vm.longjmp_frames;
  if (!frame) wasm_rt_trap(WASM_RT_TRAP_UNREACHABLE);
  wasm_rt_call_stack_depth = frame->call_depth;
  longjmp(frame->buf, 1);
}

void Z_envZ__emscripten_throw_longjmp(struct Z_env_instance_t* env) {
  (void)env;
  vm_longjmp();
}

/* One invoke_* with a result (R = u32) or without (void). PARAMS/ARGS list the arguments after
 * the table index; FN is the C type of the table function. */
#define INVOKE_RESULT(name, type, FN, PARAMS, ARGS)                          \
  uint32_t Z_envZ_##name(struct Z_env_instance_t* env, uint32_t index PARAMS) { \
    Z_pdfium_instance_t* m = env->module;                                    \
    uint32_t sp = Z_pdfiumZ_emscripten_stack_get_current(m);                 \
    const wasm_rt_funcref_t* f = table_entry(m, index, env->invoke_types[type]); \
    vm_frame frame;                                                          \
    catch_push(&frame);                                                      \
    if (setjmp(frame.buf) == 0) {                                            \
      uint32_t result = ((FN)f->func)(f->module_instance ARGS);              \
      catch_pop(&frame);                                                     \
      return result;                                                         \
    }                                                                        \
    caught(m, &frame, sp);                                                   \
    return 0;                                                                \
  }

#define INVOKE_VOID(name, type, FN, PARAMS, ARGS)                            \
  void Z_envZ_##name(struct Z_env_instance_t* env, uint32_t index PARAMS) {  \
    Z_pdfium_instance_t* m = env->module;                                    \
    uint32_t sp = Z_pdfiumZ_emscripten_stack_get_current(m);                 \
    const wasm_rt_funcref_t* f = table_entry(m, index, env->invoke_types[type]); \
    vm_frame frame;                                                          \
    catch_push(&frame);                                                      \
    if (setjmp(frame.buf) == 0) {                                            \
      ((FN)f->func)(f->module_instance ARGS);                                \
      catch_pop(&frame);                                                     \
      return;                                                                \
    }                                                                        \
    caught(m, &frame, sp);                                                   \
  }

#define P1 , uint32_t a1
#define P2 P1, uint32_t a2
#define P3 P2, uint32_t a3
#define P4 P3, uint32_t a4
#define P9 P4, uint32_t a5, uint32_t a6, uint32_t a7, uint32_t a8, uint32_t a9
#define A1 , a1
#define A2 A1, a2
#define A3 A2, a3
#define A4 A3, a4
#define A9 A4, a5, a6, a7, a8, a9
#define U uint32_t

typedef U (*fn_i1)(void*, U);
typedef U (*fn_i2)(void*, U, U);
typedef U (*fn_i3)(void*, U, U, U);
typedef U (*fn_i4)(void*, U, U, U, U);
typedef void (*fn_v0)(void*);
typedef void (*fn_v1)(void*, U);
typedef void (*fn_v2)(void*, U, U);
typedef void (*fn_v3)(void*, U, U, U);
typedef void (*fn_v4)(void*, U, U, U, U);
typedef void (*fn_v9)(void*, U, U, U, U, U, U, U, U, U);

INVOKE_RESULT(invoke_ii, VM_INVOKE_II, fn_i1, P1, A1)
INVOKE_RESULT(invoke_iii, VM_INVOKE_III, fn_i2, P2, A2)
INVOKE_RESULT(invoke_iiii, VM_INVOKE_IIII, fn_i3, P3, A3)
INVOKE_RESULT(invoke_iiiii, VM_INVOKE_IIIII, fn_i4, P4, A4)
INVOKE_VOID(invoke_v, VM_INVOKE_V, fn_v0, , )
INVOKE_VOID(invoke_vi, VM_INVOKE_VI, fn_v1, P1, A1)
INVOKE_VOID(invoke_vii, VM_INVOKE_VII, fn_v2, P2, A2)
INVOKE_VOID(invoke_viii, VM_INVOKE_VIII, fn_v3, P3, A3)
INVOKE_VOID(invoke_viiii, VM_INVOKE_VIIII, fn_v4, P4, A4)
INVOKE_VOID(invoke_viiiiiiiii, VM_INVOKE_VIIIIIIIII, fn_v9, P9, A9)

/* Time: the module sees UTC, so rendering never depends on the host's time zone. */

double Z_envZ_emscripten_date_now(struct Z_env_instance_t* env) {
  (void)env;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6;
}

static void store_i32(uint32_t offset, int32_t value) {
  if (!vm_in_bounds(offset, 4)) wasm_rt_trap(WASM_RT_TRAP_OOB);
  uint8_t* p = vm_memory() + offset;
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)((uint32_t)value >> (8 * i));
}

static void store_string(uint32_t offset, const char* text) {
  size_t n = strlen(text) + 1;
  if (!vm_in_bounds(offset, n)) wasm_rt_trap(WASM_RT_TRAP_OOB);
  memcpy(vm_memory() + offset, text, n);
}

void Z_envZ__tzset_js(struct Z_env_instance_t* env, uint32_t timezone, uint32_t daylight,
                      uint32_t std_name, uint32_t dst_name) {
  (void)env;
  store_i32(timezone, 0);
  store_i32(daylight, 0);
  store_string(std_name, "UTC");
  store_string(dst_name, "UTC");
}

/* Writes a broken-down UTC time into the module's struct tm (wasm32: nine ints, tm_gmtoff,
 * tm_zone). The time is an i64 passed as two halves. */
static void broken_down_time(uint32_t low, uint32_t high, uint32_t tm) {
  time_t t = (time_t)(int64_t)(((uint64_t)high << 32) | low);
  struct tm value;
  if (!gmtime_r(&t, &value)) memset(&value, 0, sizeof value);
  const int32_t fields[11] = {value.tm_sec, value.tm_min, value.tm_hour, value.tm_mday,
                              value.tm_mon, value.tm_year, value.tm_wday, value.tm_yday,
                              0, 0, 0};
  for (int i = 0; i < 11; ++i) store_i32(tm + 4u * (uint32_t)i, fields[i]);
}

void Z_envZ__gmtime_js(struct Z_env_instance_t* env, uint32_t low, uint32_t high, uint32_t tm) {
  (void)env;
  broken_down_time(low, high, tm);
}

void Z_envZ__localtime_js(struct Z_env_instance_t* env, uint32_t low, uint32_t high,
                          uint32_t tm) {
  (void)env;
  broken_down_time(low, high, tm);
}

/* Grows the memory to at least `requested` bytes, over-growing like Emscripten's glue so that
 * repeated small requests do not remap every time. Returns 1 on success, 0 otherwise. */
uint32_t Z_envZ_emscripten_resize_heap(struct Z_env_instance_t* env, uint32_t requested) {
  wasm_rt_memory_t* memory = &env->module->w2c_memory;
  const uint64_t page = 65536;
  const uint64_t max_bytes = (uint64_t)memory->max_pages * page;
  const uint64_t old_bytes = memory->size;
  if (requested <= old_bytes) return 1;
  if (requested > max_bytes) return 0;
  for (int cut_down = 1; cut_down <= 4; cut_down *= 2) {
    uint64_t over = old_bytes + old_bytes / (5 * (uint64_t)cut_down);
    if (over > (uint64_t)requested + 100663296) over = (uint64_t)requested + 100663296;
    uint64_t target = over > requested ? over : requested;
    target = (target + page - 1) / page * page;
    if (target > max_bytes) target = max_bytes;
    uint32_t delta = (uint32_t)((target - old_bytes) / page);
    if (wasm_rt_grow_memory(memory, delta) != (uint32_t)-1) return 1;
  }
  return 0;
}

void Z_envZ__emscripten_memcpy_js(struct Z_env_instance_t* env, uint32_t dest, uint32_t src,
                                  uint32_t n) {
  (void)env;
  if (!vm_in_bounds(dest, n) || !vm_in_bounds(src, n)) wasm_rt_trap(WASM_RT_TRAP_OOB);
  memmove(vm_memory() + dest, vm_memory() + src, n);
}

void Z_envZ__abort_js(struct Z_env_instance_t* env) {
  (void)env;
  wasm_rt_trap(WASM_RT_TRAP_UNREACHABLE);
}

void Z_envZ___assert_fail(struct Z_env_instance_t* env, uint32_t condition, uint32_t file,
                          uint32_t line, uint32_t function) {
  (void)env, (void)condition, (void)file, (void)line, (void)function;
  wasm_rt_trap(WASM_RT_TRAP_UNREACHABLE);
}
