# Stamping figures (stamp_bench.cc), run as part of the bench target: `vellumark stamp` beside
# a plain qpdf rewrite of the same inputs.
add_executable(bench_stamp ${CMAKE_CURRENT_LIST_DIR}/stamp_bench.cc)
target_link_libraries(bench_stamp PRIVATE PkgConfig::QPDF)
target_compile_definitions(bench_stamp PRIVATE VM_VELLUMARK_EXE="$<TARGET_FILE:vellumark>")
add_dependencies(bench_stamp vellumark)
add_custom_target(bench_stamp_run COMMAND bench_stamp ${CMAKE_CURRENT_BINARY_DIR}/stamp-work
                  USES_TERMINAL
                  COMMENT "Stamping: one stamp in a 2,000-page PDF, 200 one-page PDFs in one call")
add_dependencies(bench bench_stamp_run)
