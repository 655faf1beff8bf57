# Flattening figures (flatten_bench.cc), run as part of the bench target.
add_executable(bench_flatten ${CMAKE_CURRENT_LIST_DIR}/flatten_bench.cc)
target_link_libraries(bench_flatten PRIVATE vm_flatten vm_annotate)
add_custom_target(bench_flatten_run COMMAND bench_flatten USES_TERMINAL
                  COMMENT "Flattening: 100 stamps on one page, one stamp on each of 2,000 pages")
add_dependencies(bench bench_flatten_run)
