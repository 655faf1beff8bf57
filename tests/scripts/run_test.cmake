# Runs the real scripts/run and scripts/setup in a copy of the repository's layout that holds a
# tiny C project instead of Vellumark (its "vellumark" prints its arguments), so the script's
# own behaviour is seen without touching the real build:
#   - the program's standard output and exit status come through untouched;
#   - the first run configures and builds, and says so on standard error only;
#   - a run with nothing changed prints nothing on standard error and does not build;
#   - a changed source is seen and rebuilt.
#
#   cmake -DSOURCE_DIR=<repository> -P run_test.cmake
cmake_minimum_required(VERSION 3.25)

set(tmp_base "$ENV{TMPDIR}")
if(NOT tmp_base)
  set(tmp_base "/tmp")
endif()
string(RANDOM LENGTH 10 suffix)
set(root "${tmp_base}/vellumark-run-test-${suffix}")

function(fail text)
  file(REMOVE_RECURSE "${root}")
  message(FATAL_ERROR "${text}")
endfunction()

file(MAKE_DIRECTORY "${root}/scripts" "${root}/src")
file(COPY "${SOURCE_DIR}/scripts/run" "${SOURCE_DIR}/scripts/setup" DESTINATION "${root}/scripts")
file(WRITE "${root}/CMakeLists.txt" [=[
cmake_minimum_required(VERSION 3.25)
project(fake C)
add_subdirectory(src)
add_custom_target(pdfium_library COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_SOURCE_DIR}/lib/libpdfium.so)
]=])
file(WRITE "${root}/src/CMakeLists.txt" "add_executable(vellumark main.c)\n")
file(WRITE "${root}/src/main.c" [=[
#include <stdio.h>
#include <string.h>
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) printf("%s\n", argv[i]);
  return argc > 1 && strcmp(argv[1], "fail") == 0 ? 3 : 0;
}
]=])
file(MAKE_DIRECTORY "${root}/lib")

# run_script(<label> <expected exit> <expected stdout> <args...>): the stderr in last_stderr.
function(run_script label want_rc want_out)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=VELLUMARK_BUILD_DIR
                          "${root}/scripts/run" ${ARGN}
                  WORKING_DIRECTORY "${tmp_base}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL want_rc OR NOT out STREQUAL want_out)
    fail("${label}: scripts/run ${ARGN} exited ${rc} with standard output\n[${out}]\n"
         "expected ${want_rc} and\n[${want_out}]\nstandard error:\n${err}")
  endif()
  set(last_stderr "${err}" PARENT_SCOPE)
endfunction()

run_script("first run" 0 "info\na.pdf\n" info a.pdf)
if(NOT last_stderr MATCHES "Built target vellumark")
  fail("first run: the build's progress is not on standard error:\n${last_stderr}")
endif()

run_script("nothing changed" 3 "fail\n" fail)
if(NOT last_stderr STREQUAL "")
  fail("nothing changed: scripts/run still printed on standard error:\n${last_stderr}")
endif()

# A changed source is rebuilt (mtimes can be coarse: make it clearly newer than the stamp).
file(WRITE "${root}/src/main.c" [=[
#include <stdio.h>
int main(void) { puts("changed"); return 0; }
]=])
file(TOUCH_NOCREATE "${root}/src/main.c")
execute_process(COMMAND touch -d "+2 seconds" "${root}/src/main.c")
run_script("source changed" 0 "changed\n" info)
if(NOT last_stderr MATCHES "Built target vellumark")
  fail("source changed: no rebuild:\n${last_stderr}")
endif()

file(REMOVE_RECURSE "${root}")
