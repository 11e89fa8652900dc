# Installation and the Debian package.
#   cmake --install build --prefix DIR    bin/reader, cpz, modrender; share/reader/issue (the
#                                         sample issue); the desktop entry, icon, manual pages
#   cd build && cpack -G DEB              reader_VERSION_ARCH.deb for /usr
# The version comes from src/platform/version.h, which --version shows.
include(GNUInstallDirs)

file(STRINGS ${CMAKE_SOURCE_DIR}/src/platform/version.h READER_VERSION_LINE REGEX "ProgramVersion\\[\\] = ")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" READER_VERSION "${READER_VERSION_LINE}")

install(TARGETS reader cpz modrender RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The built issue, without what a person reading it in the build tree left there (the reader
# finds the installed copy at ../share/reader/issue from its own directory).
install(DIRECTORY ${CMAKE_BINARY_DIR}/issue/ DESTINATION ${CMAKE_INSTALL_DATADIR}/reader/issue
        PATTERN "*.cfg" EXCLUDE PATTERN "n*.idx" EXCLUDE PATTERN "n*-*.txt" EXCLUDE PATTERN "*.$$$" EXCLUDE
        PATTERN "PRN.txt" EXCLUDE PATTERN "LPT?.txt" EXCLUDE PATTERN "*.png" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/share/reader.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Drawn by tools/picgen (--icon).
install(FILES ${CMAKE_SOURCE_DIR}/share/reader.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
foreach(page reader cpz modrender)
  configure_file(${CMAKE_SOURCE_DIR}/share/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

set(CPACK_PACKAGE_NAME reader)
set(CPACK_PACKAGE_VERSION ${READER_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for an electronic magazine, with its sample issue")
set(CPACK_PACKAGE_DESCRIPTION "Shows an issue of a Spanish-language electronic magazine page by page, with its pictures, charts and music, on a virtual PC of its own (in a window, or headless). With cpz, the issue toolchain, and modrender, which renders module music to WAV.")
set(CPACK_PACKAGE_CONTACT "The reader's developers <reader@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libpng16-16, libstdc++6, libc6")
include(CPack)

# The package built, unpacked into a scratch root and its reader run headless on the
# installed issue.
add_test(NAME Package.InstallsIntoAScratchRootAndOpensTheIssue
         COMMAND ${CMAKE_SOURCE_DIR}/cmake/package_test.sh ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR})
set_tests_properties(Package.InstallsIntoAScratchRootAndOpensTheIssue PROPERTIES TIMEOUT 300)
# cmake --install into a scratch prefix: the installed reader keeps a bookmark and a note in
# the user's data directory and changes nothing under the prefix, even as root.
add_test(NAME Install.TheInstalledIssueIsNeverWritten
         COMMAND ${CMAKE_SOURCE_DIR}/cmake/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
set_tests_properties(Install.TheInstalledIssueIsNeverWritten PROPERTIES TIMEOUT 120)
