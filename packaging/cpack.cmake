# The Debian package: `cmake --build BUILD --target package` writes vellumark_VERSION_ARCH.deb
# into BUILD. It holds the install layout (CMakeLists.txt beside this file) under /usr, with
# stripped binaries and dependencies computed from them by dpkg-shlibdeps.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vellumark")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)  # the Debian revision: VERSION-1 (changelog.Debian)
set(CPACK_PACKAGE_VENDOR "Vellumark")
string(REGEX REPLACE "^[a-z]+://([^/]+).*$" "\\1" vm_site_host "${VELLUMARK_SITE_URL}")
set(CPACK_PACKAGE_CONTACT "Vellumark <packages@${vm_site_host}>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "put rubber-stamp marks on PDF documents")
# Lines of the extended description stay under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Vellumark opens a PDF, lets you place stamps such as Approved or Paid,
with fields for a name or a date, on its pages, and saves a copy in which
every stamp is a PDF stamp annotation, or burns the stamps into the pages.
Stamps are designed in a built-in editor. The command line stamps many files
at once on every processor.")
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELLUMARK_SITE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded on first use rather than linked (src/util/gnutls_on_demand.cc), so the binaries do not
# name it: qpdf's hashes and ciphers for encrypted documents.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgnutls30 (>= 3.7)")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
