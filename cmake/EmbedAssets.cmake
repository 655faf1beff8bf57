# vm_embed_assets(<target> BASE_DIR <dir> FILES <file>... [DEPENDS <target-or-file>...])
#
# Makes the static library <target> holding shell::embedded_assets(): every FILE compressed
# with Brotli at build time (tools/embed_assets) and served by the window under its path
# relative to BASE_DIR. FILES may be produced by the build; list their producers in DEPENDS.
include_guard(GLOBAL)

pkg_check_modules(VM_BROTLIENC REQUIRED IMPORTED_TARGET GLOBAL libbrotlienc)

set(VM_EMBED_ASSETS_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../tools/embed_assets/embed_assets.cc)

function(vm_embed_assets target)
  cmake_parse_arguments(E "" "BASE_DIR" "FILES;DEPENDS" ${ARGN})
  if(NOT E_BASE_DIR)
    message(FATAL_ERROR "vm_embed_assets(${target}): BASE_DIR is required")
  endif()
  if(NOT TARGET vm_embed_assets_tool)
    add_executable(vm_embed_assets_tool ${VM_EMBED_ASSETS_SOURCE})
    target_link_libraries(vm_embed_assets_tool PRIVATE PkgConfig::VM_BROTLIENC)
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cc)
  add_custom_command(
    OUTPUT ${out}
    COMMAND vm_embed_assets_tool ${out} ${E_BASE_DIR} ${E_FILES}
    DEPENDS vm_embed_assets_tool ${E_FILES} ${E_DEPENDS}
    COMMENT "Embedding ${target} (Brotli)"
    VERBATIM)
  add_library(${target} STATIC ${out})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
endfunction()
