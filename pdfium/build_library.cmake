# Builds lib/libpdfium.so through the nested project in pdfium/library (cmake -P script).
#
# Every build directory of the main project runs this; the nested build in BUILD_DIR is shared
# and incremental, so the heavy compile happens once per clone. A file lock serialises build
# directories that build at the same time. The result replaces OUTPUT by rename, so a process
# that has the old library loaded keeps a valid mapping.
#
# Variables: SOURCE_DIR (pdfium/library), BUILD_DIR, WASM, OUTPUT, JOBS.
foreach(var SOURCE_DIR BUILD_DIR WASM OUTPUT JOBS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "build_library.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS "${WASM}")
  message(FATAL_ERROR "PDFium wasm not found at ${WASM}: run scripts/setup (it runs npm ci in pdfium/)")
endif()

file(MAKE_DIRECTORY "${BUILD_DIR}")
file(LOCK "${BUILD_DIR}/build.lock" GUARD PROCESS TIMEOUT 7200 RESULT_VARIABLE lock_result)
if(NOT lock_result EQUAL 0)
  message(FATAL_ERROR "Could not lock ${BUILD_DIR}/build.lock: ${lock_result}")
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -G "Unix Makefiles" -S "${SOURCE_DIR}" -B "${BUILD_DIR}"
          -DCMAKE_BUILD_TYPE=Release "-DPDFIUM_WASM=${WASM}"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Configuring the PDFium library build failed")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --parallel ${JOBS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Building the PDFium library failed")
endif()

set(built "${BUILD_DIR}/libpdfium.so")
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${built}" "${OUTPUT}"
                RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
if(differs)
  set(temporary "${OUTPUT}.tmp-build")
  file(COPY_FILE "${built}" "${temporary}")
  file(RENAME "${temporary}" "${OUTPUT}")
else()
  file(TOUCH_NOCREATE "${OUTPUT}")
endif()
