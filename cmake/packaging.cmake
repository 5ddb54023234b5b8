# The Debian package: `cpack -G DEB` in a build directory makes kalven_VERSION_amd64.deb of
# what `cmake --install` puts in place, under /usr, with the dependencies dpkg-shlibdeps finds
# in the programs. tools/build_deb.sh builds it; tools/test_deb.sh installs and checks it.

# The version is the one the program prints in its usage text; the manual page and the
# package's changelog must name the same one.
file(STRINGS ${PROJECT_SOURCE_DIR}/app/entry.cc kalven_usage_line REGEX "\"KALVEN [0-9.]+ - ")
if(NOT kalven_usage_line MATCHES "KALVEN ([0-9]+\\.[0-9]+(\\.[0-9]+)?) - ")
  message(FATAL_ERROR "No version found in the usage text of app/entry.cc")
endif()
set(KALVEN_VERSION ${CMAKE_MATCH_1})
if(PROJECT_VERSION AND NOT PROJECT_VERSION VERSION_EQUAL KALVEN_VERSION)
  message(FATAL_ERROR "project() says version ${PROJECT_VERSION}, the program ${KALVEN_VERSION}")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/docs/kalven.1 kalven_man_title REGEX "^\\.TH ")
if(NOT kalven_man_title MATCHES "\"KALVEN ${KALVEN_VERSION}\"")
  message(FATAL_ERROR "The manual page's title (${kalven_man_title}) does not name KALVEN "
          "${KALVEN_VERSION}, the version of the program")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog kalven_changelog_top LIMIT_COUNT 1)
if(NOT kalven_changelog_top MATCHES "^kalven \\(${KALVEN_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog does not begin with version ${KALVEN_VERSION}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalven)
set(CPACK_PACKAGE_VERSION ${KALVEN_VERSION})
set(CPACK_PACKAGE_VENDOR "the KALVEN developers")
set(CPACK_PACKAGE_CONTACT "KALVEN developers <kalven@c-seed-2e5391e1.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert HP 100LX Memo documents to RTF and back")
# The long description under the summary; cpack indents its lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KALVEN converts documents of the HP 100LX palmtop's Memo application
(.DOC files) into Rich Text Format, and RTF files into Memo documents:
text, paragraphs, tabs, bold, underline, the page header and footer,
date, time and page-number fields and page breaks, with the palmtop's
code page 850 letters.

kalven converts one file from the command line (kalven /d in.doc out.rtf,
kalven /r in.rtf out.doc). kalven-window runs the palmtop's interactive
program, with its menus and dialogs, on a simulated 640x200 screen in a
desktop window; kalven-headless runs it without a display, fed by a key
script. pick is the file picker of the dialogs' star fields (it uses
zenity or kdialog).
")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "zenity | kdialog")
# Directories as dpkg expects them whatever the umask of the build (0755).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The files only the package has, and the compression Debian gives manual pages and long
# documents (gzip -9n), applied to the staged tree just before it is packed.
set(KALVEN_DEB_DOCDIR share/doc/${CPACK_PACKAGE_NAME})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/stage.cmake)
set(CPACK_KALVEN_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/cmake/debian)
set(CPACK_KALVEN_COMPRESS ${CMAKE_INSTALL_MANDIR}/man1/kalven.1 ${KALVEN_DEB_DOCDIR}/README.md)
set(CPACK_KALVEN_DOCDIR ${KALVEN_DEB_DOCDIR})

include(CPack)
