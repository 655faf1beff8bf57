# Installs BUILD_DIR into a fresh prefix under the system's temporary directory, checks the
# installed files, and runs the installed executable from a directory that holds nothing of
# the project, so it can only find PDFium and the default templates through the installed
# layout. Then takes each of the two away and checks that the same commands fail.
#
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DPDF=one_page.pdf -DDESKTOP_FILE_VALIDATE=...
#         -DMODULES=<run-time modules' paths under the prefix, comma-separated> -P
cmake_minimum_required(VERSION 3.25)

function(fail text)
  file(REMOVE_RECURSE "${root}")
  message(FATAL_ERROR "${text}")
endfunction()

set(tmp_base "$ENV{TMPDIR}")
if(NOT tmp_base)
  set(tmp_base "/tmp")
endif()
string(RANDOM LENGTH 10 suffix)
set(root "${tmp_base}/vellumark-install-test-${suffix}")
set(prefix "${root}/prefix")
set(elsewhere "${root}/elsewhere")
set(data "${root}/data")
file(MAKE_DIRECTORY "${elsewhere}" "${data}")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc}):\n${out}\n${err}")
endif()

set(app_id "app.vellumark.desktop")
set(exe "${prefix}/bin/vellumark")
foreach(f "bin/vellumark" "lib/vellumark/vellumark" "lib/vellumark/libpdfium.so"
          "lib/vellumark/templates/default_stamps.json"
          "share/applications/${app_id}.desktop"
          "share/icons/hicolor/scalable/apps/${app_id}.svg"
          "share/metainfo/${app_id}.metainfo.xml" "share/man/man1/vellumark.1.gz"
          "share/bash-completion/completions/vellumark" "share/doc/vellumark/copyright")
  if(NOT EXISTS "${prefix}/${f}")
    fail("not installed: ${f}")
  endif()
endforeach()

string(REPLACE "," ";" modules "${MODULES}")
foreach(f IN LISTS modules)
  if(NOT EXISTS "${prefix}/${f}")
    fail("module not installed: ${f}")
  endif()
endforeach()

# Each hicolor PNG has the size of its folder (width and height from the PNG header).
foreach(size 32 128 256)
  set(png "${prefix}/share/icons/hicolor/${size}x${size}/apps/${app_id}.png")
  if(NOT EXISTS "${png}")
    fail("not installed: ${png}")
  endif()
  file(READ "${png}" header OFFSET 16 LIMIT 8 HEX)
  math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex_size}" 2 -1 digits)
  string(LENGTH "${digits}" n)
  while(n LESS 8)
    string(PREPEND digits "0")
    math(EXPR n "${n} + 1")
  endwhile()
  if(NOT header STREQUAL "${digits}${digits}")
    fail("${png} is not ${size}x${size} (header ${header})")
  endif()
endforeach()

# The desktop entry is valid and names what was installed.
if(NOT DESKTOP_FILE_VALIDATE)
  fail("desktop-file-validate is missing (run scripts/setup)")
endif()
set(desktop "${prefix}/share/applications/${app_id}.desktop")
execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${desktop}" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  fail("desktop-file-validate ${desktop}:\n${out}${err}")
endif()
file(STRINGS "${desktop}" entries)
# StartupWMClass is the window's WM_CLASS instance and Wayland app id (the program name).
foreach(line "Name=Vellumark" "Exec=vellumark %f" "Icon=${app_id}" "MimeType=application/pdf;"
             "Categories=Office;" "StartupWMClass=${app_id}")
  if(NOT line IN_LIST entries)
    fail("${desktop} lacks the line ${line}")
  endif()
endforeach()

# Runs the installed executable in `elsewhere` with a fresh data directory.
function(run_installed out_rc out_stdout out_stderr)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "VELLUMARK_DATA_DIR=${data}"
                          "${exe}" ${ARGN}
                  WORKING_DIRECTORY "${elsewhere}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_stdout} "${stdout}" PARENT_SCOPE)
  set(${out_stderr} "${stderr}" PARENT_SCOPE)
endfunction()

# `templates list`: the ids of the installed default library, in its order.
file(READ "${SOURCE_DIR}/templates/default_stamps.json" library)
string(JSON count LENGTH "${library}")
set(expected "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON id GET "${library}" ${i} id)
  string(APPEND expected "${id}\n")
endforeach()
run_installed(rc stdout stderr templates list)
if(NOT rc EQUAL 0 OR NOT stdout STREQUAL expected)
  fail("installed `vellumark templates list` (${rc}) printed\n${stdout}\n${stderr}\n"
       "expected\n${expected}")
endif()

# `info`: the page count and size come from PDFium loaded from the installed library.
file(COPY "${PDF}" DESTINATION "${root}")
get_filename_component(pdf_name "${PDF}" NAME)
set(pdf "${root}/${pdf_name}")
run_installed(rc stdout stderr info "${pdf}")
if(NOT rc EQUAL 0)
  fail("installed `vellumark info` failed (${rc}): ${stderr}")
endif()
string(JSON pages GET "${stdout}" page_count)
string(JSON width GET "${stdout}" pages 0 width)
string(JSON height GET "${stdout}" pages 0 height)
if(NOT pages EQUAL 1 OR NOT width EQUAL 200 OR NOT height EQUAL 100)
  fail("installed `vellumark info` printed ${stdout}")
endif()

# Without the installed PDFium and templates, the same commands fail: nothing outside the
# prefix stood in for them, not even a library planted in the working directory's lib/ (where
# a development build looks).
file(RENAME "${prefix}/lib/vellumark/libpdfium.so" "${prefix}/lib/vellumark/libpdfium.so.away")
file(COPY "${prefix}/lib/vellumark/libpdfium.so.away" DESTINATION "${elsewhere}/lib")
file(RENAME "${elsewhere}/lib/libpdfium.so.away" "${elsewhere}/lib/libpdfium.so")
run_installed(rc stdout stderr info "${pdf}")
if(rc EQUAL 0 OR NOT stderr MATCHES "Could not find PDFium library")
  fail("`vellumark info` without the installed PDFium (${rc}): ${stdout}${stderr}")
endif()
file(RENAME "${prefix}/lib/vellumark/templates" "${prefix}/lib/vellumark/templates.away")
run_installed(rc stdout stderr templates list)
if(rc EQUAL 0 OR NOT stderr MATCHES "Could not find stamp templates file")
  fail("`vellumark templates list` without the installed templates (${rc}): ${stdout}${stderr}")
endif()

file(REMOVE_RECURSE "${root}")
message(STATUS "installed layout works from ${elsewhere}")
