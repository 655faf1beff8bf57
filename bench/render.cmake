# Page image figures (render_bench.cc), run as part of the bench target.
add_executable(bench_render ${CMAKE_CURRENT_LIST_DIR}/render_bench.cc)
target_link_libraries(bench_render PRIVATE vm_commands PkgConfig::QPDF)
if(TARGET pdfium_library)
  add_dependencies(bench_render pdfium_library)
endif()
add_custom_target(bench_render_run COMMAND bench_render WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  USES_TERMINAL
                  COMMENT "Page images: get_page and get_thumbnail beside pdftoppm")
add_dependencies(bench bench_render_run)
