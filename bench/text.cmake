# Embedded-text figures (text_bench.cc), run as part of the bench target: the size and save time
# of one stamp with a Latin, a Cyrillic and a CJK name, beside the same stamp in plain WinAnsi.
add_executable(bench_text ${CMAKE_CURRENT_LIST_DIR}/text_bench.cc)
target_link_libraries(bench_text PRIVATE PkgConfig::QPDF)
target_compile_definitions(bench_text PRIVATE VM_VELLUMARK_EXE="$<TARGET_FILE:vellumark>")
add_dependencies(bench_text vellumark)
add_custom_target(bench_text_run COMMAND bench_text ${CMAKE_CURRENT_BINARY_DIR}/text-work
                  USES_TERMINAL
                  COMMENT "Text: one stamp with Latin, Cyrillic and CJK names, size added and save time")
add_dependencies(bench bench_text_run)
