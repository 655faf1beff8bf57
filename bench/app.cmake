# Application figures (app_bench.cc), run as part of the bench target: cold start to the first
# page ready, and resident memory idle with a 100-page PDF open. Needs the window and the
# end-to-end harness (tests on).
if(NOT TARGET vm_e2e_harness)
  return()
endif()
add_executable(bench_app ${CMAKE_CURRENT_LIST_DIR}/app_bench.cc)
target_link_libraries(bench_app PRIVATE vm_e2e_harness)
add_dependencies(bench_app vellumark)
add_custom_target(bench_app_run COMMAND bench_app WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  USES_TERMINAL
                  COMMENT "Application: cold start to first page, idle memory with 100 pages open")
add_dependencies(bench bench_app_run)
