# The Debian package of the three programs: `cpack -G DEB` in a build tree
# (configure with -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr). Its
# Depends come from the programs' shared libraries (dpkg-shlibdeps), plus
# the Qt platform plugins, which nothing links.
set(SUITE_PACKAGE_NAME kelmar-suite)
set(SUITE_PACKAGE_MAINTAINER "Kelmar <packages@kelmar.org>" CACHE STRING "The package's Maintainer")

# Debian's copyright file and changelog, the changelog compressed as Debian
# keeps it (no time stamp inside, so the package builds reproducibly).
set(doc share/doc/${SUITE_PACKAGE_NAME})
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" _ ${PROJECT_SOURCE_DIR}/packaging/changelog ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(suite_changelog ALL DEPENDS ${changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog} DESTINATION ${doc})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${SUITE_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kelmar)
set(CPACK_PACKAGE_CONTACT "${SUITE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hotkey launcher, address book and dialer, time synchroniser")
# The extended description: CPack starts each line with a blank.
set(CPACK_PACKAGE_DESCRIPTION "Three small Qt desktop utilities:
 * vantrel: hold Shift, Ctrl or Alt with a key anywhere on the desktop to
   start a program, open a document, folder or web address, or run a
   desktop function;
 * ombrel: an address book with find-as-you-type, clipboard layouts,
   vCard import and export, printing and modem dialling;
 * orvane: keeps the clock right by the Time Protocol (RFC 868) and can
   serve the time to other machines.
Each has a manual page and HTML help.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SUITE_HOMEPAGE_URL}")
# Directories 0755 whatever the packager's umask (0002 for a normal user on
# Debian 13): the staged tree and the package's own folders.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Libraries the programs open only when first needed (CUPS for a printer's
# answer, GIO for a scheme's handler: platform/linux/latelibrary.h) are not
# linked, so dpkg-shlibdeps cannot see them: named here by the package that
# holds them on the building machine (libcups2, or libcups2t64 on Debian 13).
set(suite_late_depends "")
foreach(soname libcups.so.2 libgio-2.0.so.0)
  execute_process(COMMAND sh -c "dpkg -S '*/${soname}' 2>/dev/null | head -n 1 | cut -d: -f1"
    OUTPUT_VARIABLE suite_package OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(suite_package)
    string(APPEND suite_late_depends ", ${suite_package}")
  else()
    message(WARNING "No Debian package holds ${soname}: the package will not depend on it")
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins${suite_late_depends}")
# Wayland sessions, the dialer's printing font, opening documents.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-liberation2, xdg-utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
