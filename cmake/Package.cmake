# SPDX-FileCopyrightText: 2026 Korvex developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package: cmake --build <dir> --target package writes korvex_<version>_<arch>.deb
# from the install rules, the program stripped (the German catalogs are linked in as data, so
# they survive). tools/check-package.sh builds it, runs lintian and tries the installed program.

set(KORVEX_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(KORVEX_MAINTAINER "Korvex developers <korvex@example.org>")
set(KORVEX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/korvex)

# Debian wants the changelog beside the copyright, compressed without a time stamp; its newest
# entry names the version the package carries.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^korvex \\(${KORVEX_PACKAGE_VERSION}\\) ")
  message(WARNING "packaging/changelog has no entry for version ${KORVEX_PACKAGE_VERSION} first")
endif()
find_program(GZIP_PROGRAM gzip REQUIRED)
set(compressed)
foreach(file IN ITEMS changelog korvex.1)
  set(gz ${CMAKE_BINARY_DIR}/packaging/${file}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${GZIP_PROGRAM} -9nc ${CMAKE_SOURCE_DIR}/packaging/${file} > ${gz}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${file}
    VERBATIM)
  list(APPEND compressed ${gz})
endforeach()
add_custom_target(korvex_package_docs ALL DEPENDS ${compressed})
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${KORVEX_DOC_DIR})
install(FILES ${CMAKE_BINARY_DIR}/packaging/korvex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME korvex)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvex)
set(CPACK_PACKAGE_VENDOR "Korvex developers")
set(CPACK_PACKAGE_VERSION ${KORVEX_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT ${KORVEX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "runs text-processing scripts (awk, perl, python) on files")
set(CPACK_PACKAGE_DESCRIPTION "\
Korvex keeps a list of input files and a list of scripts, applies the
selected script to the selected file through its interpreter and shows
what the script writes. Any console interpreter can be registered with a
command-line template; gawk is set up on the first start.
A built-in editor with syntax highlighting writes the scripts; sample
scripts for awk, Perl and Python come with the program.
The program speaks English and German.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plug-ins, so dpkg-shlibdeps cannot see them: the platform plug-in that shows the
# window (libqt6gui6 only recommends it) and the SVG reader the button pictures need.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
# gawk runs the application set up on the first start; Qt's German texts for its own dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gawk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "perl, python3")
include(CPack)
