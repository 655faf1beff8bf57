# The packaging files say which version this is, when it was released and where the product
# lives, as the top-level CMakeLists.txt does: the configured files carry exactly those values
# (nothing left unfilled), and the Debian changelog's newest entry is this version's.
#   cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DVERSION=... -DRELEASE_DATE=... -DSITE_URL=...
#         -P identity_test.cmake
function(fail message)
  message(FATAL_ERROR "identity: ${message}")
endfunction()

set(dir "${BUILD_DIR}/packaging")
foreach(check
    "app.vellumark.desktop.metainfo.xml|<release version=\"${VERSION}\" date=\"${RELEASE_DATE}\"/>"
    "app.vellumark.desktop.metainfo.xml|<url type=\"homepage\">${SITE_URL}</url>"
    "vellumark.1|.TH VELLUMARK 1 \"${RELEASE_DATE}\" \"Vellumark ${VERSION}\""
    "copyright|Source: ${SITE_URL}\n")
  string(FIND "${check}" "|" bar)
  string(SUBSTRING "${check}" 0 ${bar} file)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${check}" ${from} -1 want)
  if(NOT EXISTS "${dir}/${file}")
    fail("${dir}/${file} is missing")
  endif()
  file(READ "${dir}/${file}" text)
  string(FIND "${text}" "${want}" at)
  if(at EQUAL -1)
    fail("${file} lacks ${want}")
  endif()
  if(text MATCHES "@[A-Z_]+@")
    fail("${file} has an unfilled ${CMAKE_MATCH_0}")
  endif()
endforeach()

file(STRINGS "${SOURCE_DIR}/packaging/changelog" first LIMIT_COUNT 1)
if(NOT first MATCHES "^vellumark \\(${VERSION}-1\\) ")
  fail("the changelog's newest entry is not ${VERSION}-1: ${first}")
endif()
