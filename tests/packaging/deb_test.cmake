# The Debian package as a user gets it: builds it with cpack from BUILD_DIR (already built) into
# a temporary folder, checks it with lintian (no errors), looks at its control fields
# (dependencies computed from the binaries), validates the desktop entry and the AppStream file
# it carries, then unpacks it into a temporary root and runs the command line from there, from
# a directory that holds nothing of the project.
#
#   cmake -DBUILD_DIR=... -DPDF=one_page.pdf -DVERSION=... -DSITE_URL=... -DLINTIAN=...
#         -DAPPSTREAMCLI=... -DDESKTOP_FILE_VALIDATE=... -DQPDF=... -P deb_test.cmake
cmake_minimum_required(VERSION 3.25)

set(tmp_base "$ENV{TMPDIR}")
if(NOT tmp_base)
  set(tmp_base "/tmp")
endif()
string(RANDOM LENGTH 10 suffix)
set(root "${tmp_base}/vellumark-deb-test-${suffix}")
file(MAKE_DIRECTORY "${root}/pkg" "${root}/unpacked" "${root}/elsewhere" "${root}/data")

function(fail text)
  file(REMOVE_RECURSE "${root}")
  message(FATAL_ERROR "${text}")
endfunction()
foreach(tool LINTIAN APPSTREAMCLI DESKTOP_FILE_VALIDATE QPDF)
  if(NOT ${tool})
    fail("${tool} is missing (run scripts/setup)")
  endif()
endforeach()

execute_process(COMMAND cpack --config "${BUILD_DIR}/CPackConfig.cmake" -B "${root}/pkg"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs "${root}/pkg/vellumark_*.deb")
list(LENGTH debs n)
if(NOT rc EQUAL 0 OR NOT n EQUAL 1)
  fail("cpack failed (${rc}), packages: ${debs}\n${out}\n${err}")
endif()
set(deb "${debs}")

# lintian: errors fail the test; warnings are shown in the log.
execute_process(COMMAND "${LINTIAN}" --fail-on error --no-tag-display-limit "${deb}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "lintian:\n${out}${err}")
if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)E: ")
  fail("lintian reports errors (${rc}):\n${out}\n${err}")
endif()

# Control fields: the dependencies come from the binaries (the C library, the window toolkit
# the window module links, the text libraries of the text module) and the package's own list
# (GnuTLS, loaded on first use for qpdf's crypto; qpdf itself is linked in).
execute_process(COMMAND dpkg-deb --field "${deb}" Package Version Architecture Depends
                RESULT_VARIABLE rc OUTPUT_VARIABLE fields)
foreach(want "Package: vellumark" "Version: ${VERSION}" "Depends: .*libc6 " "libgtk-3-0"
             "libwebkit2gtk-4.1-0" "libharfbuzz0b" "libgnutls30")
  if(NOT fields MATCHES "${want}")
    fail("the package's control fields lack ${want}:\n${fields}")
  endif()
endforeach()

execute_process(COMMAND dpkg-deb -x "${deb}" "${root}/unpacked" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("dpkg-deb -x failed")
endif()
set(usr "${root}/unpacked/usr")
set(app_id "app.vellumark.desktop")
foreach(f "bin/vellumark" "lib/vellumark/libpdfium.so" "lib/vellumark/vellumark-window.so"
          "lib/vellumark/vellumark-text.so"
          "lib/vellumark/templates/default_stamps.json"
          "share/icons/hicolor/256x256/apps/${app_id}.png" "share/man/man1/vellumark.1.gz"
          "share/bash-completion/completions/vellumark" "share/doc/vellumark/copyright")
  if(NOT EXISTS "${usr}/${f}")
    fail("the package lacks /usr/${f}")
  endif()
endforeach()

foreach(check "${APPSTREAMCLI};validate;--no-net;${usr}/share/metainfo/${app_id}.metainfo.xml"
              "${DESKTOP_FILE_VALIDATE};${usr}/share/applications/${app_id}.desktop")
  execute_process(COMMAND ${check} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fail("${check} (${rc}):\n${out}${err}")
  endif()
endforeach()
file(READ "${usr}/share/metainfo/${app_id}.metainfo.xml" metainfo)
foreach(want "<description>" "<screenshot type=\"default\">" ">${SITE_URL}/docs/screenshot.png</image>"
             "<launchable type=\"desktop-id\">${app_id}.desktop</launchable>")
  string(FIND "${metainfo}" "${want}" at)
  if(at EQUAL -1)
    fail("the AppStream file lacks ${want}")
  endif()
endforeach()
file(STRINGS "${usr}/share/applications/${app_id}.desktop" entries)
foreach(line "Exec=vellumark %f" "MimeType=application/pdf;")
  if(NOT line IN_LIST entries)
    fail("the desktop entry lacks ${line}")
  endif()
endforeach()

# The unpacked command line, run elsewhere with a fresh data directory.
function(run_unpacked out_rc out_stdout out_stderr)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "VELLUMARK_DATA_DIR=${root}/data"
                          "${usr}/bin/vellumark" ${ARGN}
                  WORKING_DIRECTORY "${root}/elsewhere"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_stdout} "${stdout}" PARENT_SCOPE)
  set(${out_stderr} "${stderr}" PARENT_SCOPE)
endfunction()

run_unpacked(rc stdout stderr --version)
if(NOT rc EQUAL 0 OR NOT stdout STREQUAL "${VERSION}\n")
  fail("vellumark --version (${rc}): ${stdout}${stderr}")
endif()
run_unpacked(rc stdout stderr templates list)
if(NOT rc EQUAL 0 OR NOT stdout MATCHES "^[a-z0-9_-]+\n")
  fail("vellumark templates list (${rc}): ${stdout}${stderr}")
endif()

file(WRITE "${root}/stamps.json" [=[
[{"template_id":"approved","template_name":"Approved","page_index":0,"x":20,"y":20,
  "width":120,"height":40,"fields":{},
  "elements":[{"type":"rect","x":0,"y":0,"w":120,"h":40,"stroke":"#cc0000"},
              {"type":"text","x":10,"y":12,"content":"APPROVED","fontSize":14,"color":"#cc0000"},
              {"type":"text","x":10,"y":30,"content":"Ελήφθη","fontSize":8,"color":"#cc0000"}]}]
]=])
file(COPY "${PDF}" DESTINATION "${root}/in")
get_filename_component(pdf_name "${PDF}" NAME)
get_filename_component(pdf_stem "${PDF}" NAME_WE)
run_unpacked(rc stdout stderr stamp --stamps "${root}/stamps.json" --out-dir "${root}/elsewhere"
             --json "${root}/in/${pdf_name}")
set(out_pdf "${root}/elsewhere/${pdf_stem}_stamped.pdf")
if(NOT rc EQUAL 0 OR NOT stdout MATCHES "\"status\":\"ok\"" OR NOT EXISTS "${out_pdf}")
  fail("vellumark stamp (${rc}): ${stdout}${stderr}")
endif()
execute_process(COMMAND "${QPDF}" --check "${out_pdf}" RESULT_VARIABLE rc OUTPUT_VARIABLE out)
execute_process(COMMAND "${QPDF}" --show-npages "${out_pdf}" OUTPUT_VARIABLE pages)
# The stamp may sit in a compressed object stream of the update: read it uncompressed.
execute_process(COMMAND "${QPDF}" --qdf --object-streams=disable "${out_pdf}" "${root}/plain.pdf")
file(READ "${root}/plain.pdf" bytes)
if(NOT rc EQUAL 0 OR NOT pages EQUAL 1 OR NOT bytes MATCHES "/Subtype */Stamp")
  fail("the stamped output is not a one-page PDF with a stamp (${rc}):\n${out}")
endif()
# The Greek line is shaped and its font embedded by the package's text module.
execute_process(COMMAND "${QPDF}" --json=2 --json-key=qpdf "${out_pdf}" OUTPUT_VARIABLE objects)
if(NOT objects MATCHES "/FontFile[23]")
  fail("the stamped output embeds no font for its shaped text")
endif()
# info loads PDFium from the package.
run_unpacked(rc stdout stderr info "${out_pdf}")
if(NOT rc EQUAL 0 OR NOT stdout MATCHES "\"page_count\":1")
  fail("vellumark info (${rc}): ${stdout}${stderr}")
endif()

file(REMOVE_RECURSE "${root}")
message(STATUS "the package installs and runs from ${root}/elsewhere")
