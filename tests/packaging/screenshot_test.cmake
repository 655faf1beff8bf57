# The window's picture in the README and the AppStream metainfo is one file, docs/screenshot.png:
# the README shows it, the metainfo names it with its true size, and it stays small enough to
# keep in the repository.
# cmake -DSOURCE_DIR=... -DMETAINFO=BUILD/packaging/...metainfo.xml -DSITE_URL=... -P screenshot_test.cmake
function(fail message)
  message(FATAL_ERROR "screenshot: ${message}")
endfunction()

set(picture "${SOURCE_DIR}/docs/screenshot.png")
if(NOT EXISTS "${picture}")
  fail("${picture} is missing")
endif()
file(SIZE "${picture}" size)
if(size GREATER 200000)
  fail("${picture} is ${size} bytes; keep it under 200,000 (fewer colours)")
endif()
# PNG: the 8-byte signature, then the IHDR chunk whose data starts with width and height.
file(READ "${picture}" head LIMIT 24 HEX)
string(SUBSTRING "${head}" 0 16 signature)
string(SUBSTRING "${head}" 24 8 chunk)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT chunk STREQUAL "49484452")
  fail("${picture} is not a PNG")
endif()
string(SUBSTRING "${head}" 32 8 width_hex)
string(SUBSTRING "${head}" 40 8 height_hex)
math(EXPR width "0x${width_hex}")
math(EXPR height "0x${height_hex}")

file(READ "${METAINFO}" metainfo)
set(image "<image type=\"source\" width=\"${width}\" height=\"${height}\">${SITE_URL}/docs/screenshot.png</image>")
string(FIND "${metainfo}" "${image}" at)
if(at EQUAL -1)
  fail("the metainfo does not name the picture with its size: want ${image}")
endif()
file(READ "${SOURCE_DIR}/README.md" readme)
string(FIND "${readme}" "](docs/screenshot.png)" at)
if(at EQUAL -1)
  fail("the README does not show docs/screenshot.png")
endif()
