# Saving as an update (incremental_bench.cc), run as part of the bench target: `vellumark stamp`
# beside `mutool run add_annotation.js` adding a stamp annotation incrementally to the same inputs.
add_executable(bench_incremental ${CMAKE_CURRENT_LIST_DIR}/incremental_bench.cc)
target_link_libraries(bench_incremental PRIVATE PkgConfig::QPDF vm_commands vm_annotate vm_model)
target_compile_definitions(bench_incremental PRIVATE VM_VELLUMARK_EXE="$<TARGET_FILE:vellumark>"
                           VM_MUTOOL_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/add_annotation.js")
add_dependencies(bench_incremental vellumark)
add_custom_target(bench_incremental_run
                  COMMAND bench_incremental ${CMAKE_CURRENT_BINARY_DIR}/incremental-work
                  USES_TERMINAL
                  COMMENT "Saving as an update: vellumark stamp beside mutool, same inputs")
add_dependencies(bench bench_incremental_run)
