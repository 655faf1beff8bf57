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

# A build directory copied from another checkout (a second working tree) names that checkout's
# paths, and CMake refuses to configure it. It is pointed here instead: paths rewritten (file
# times kept) and the rule hashes dropped, so nothing is regenerated for a new path alone. When
# the wasm and the split script are the same files as that checkout's, the generated code and
# its objects are kept (touched in order, so they count as up to date) and only the runtime is
# built again; otherwise the directory starts afresh.
set(cache "${BUILD_DIR}/CMakeCache.txt")
if(EXISTS "${cache}")
  file(STRINGS "${cache}" home REGEX "^CMAKE_HOME_DIRECTORY:INTERNAL=")
  string(REPLACE "CMAKE_HOME_DIRECTORY:INTERNAL=" "" home "${home}")
  if(home AND NOT home STREQUAL SOURCE_DIR)
    get_filename_component(old_root "${home}/../.." ABSOLUTE)
    get_filename_component(new_root "${SOURCE_DIR}/../.." ABSOLUTE)
    string(REPLACE "${new_root}/" "${old_root}/" old_wasm "${WASM}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${old_wasm}" "${WASM}"
                    RESULT_VARIABLE wasm_differs OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${home}/split_wasm2c.awk"
                            "${SOURCE_DIR}/split_wasm2c.awk"
                    RESULT_VARIABLE split_differs OUTPUT_QUIET ERROR_QUIET)
    if(wasm_differs OR split_differs)
      message(STATUS "PDFium library: ${BUILD_DIR} was made elsewhere; building it afresh")
      file(GLOB stale "${BUILD_DIR}/*")
      list(REMOVE_ITEM stale "${BUILD_DIR}/build.lock")
      file(REMOVE_RECURSE ${stale})
    else()
      message(STATUS "PDFium library: pointing ${BUILD_DIR} from ${old_root} to ${new_root}")
      execute_process(
        COMMAND sh -c [[
cd "$1" && grep -rlIF -- "$2/" . | while IFS= read -r f; do
  t=$(stat -c %Y "$f") && sed -i "s#$2/#$3/#g" "$f" && touch -d "@$t" "$f" || exit 1
done
rm -f CMakeFiles/CMakeRuleHashes.txt
touch gen/* && touch CMakeFiles/pdfium_module.dir/gen/*.o
]] sh "${BUILD_DIR}" "${old_root}" "${new_root}"
        RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR "Could not point ${BUILD_DIR} at ${new_root}")
      endif()
    endif()
  endif()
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
