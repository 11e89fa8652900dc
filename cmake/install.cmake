# Installation and the Debian package.
#   cmake --install build --prefix DIR    bin/reader, cpz, modrender; share/reader/issue and
#                                         issue21 (the two sample issues); the desktop entry, the
#                                         archive's MIME type, icon, manual pages, copyright and
#                                         changelog
#   cd build && cpack -G DEB              hojeador-revista_VERSION_ARCH.deb for /usr
# The version comes from src/platform/version.h, which --version shows. The package is named
# hojeador-revista ("magazine leafer"); the programs and their folders keep their own names.
set(PACKAGE_NAME hojeador-revista)
set(CMAKE_INSTALL_DOCDIR share/doc/${PACKAGE_NAME})
include(GNUInstallDirs)

file(STRINGS ${CMAKE_SOURCE_DIR}/src/platform/version.h READER_VERSION_LINE REGEX "ProgramVersion\\[\\] = ")
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" READER_VERSION "${READER_VERSION_LINE}")

# The date of the newest changelog entry is the date of everything in the package (the
# manual pages' date, every file's time in the .deb), so that two builds give the same bytes.
file(STRINGS ${CMAKE_SOURCE_DIR}/share/debian/changelog PACKAGE_CHANGELOG_DATE REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE ".*>  " "" PACKAGE_CHANGELOG_DATE "${PACKAGE_CHANGELOG_DATE}")
execute_process(COMMAND date -u -d "${PACKAGE_CHANGELOG_DATE}" +%s OUTPUT_VARIABLE PACKAGE_DATE_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE date_failed)
if(date_failed OR NOT PACKAGE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "share/debian/changelog: the date of its newest entry cannot be read")
endif()
execute_process(COMMAND date -u -d "@${PACKAGE_DATE_EPOCH}" +%Y-%m-%d OUTPUT_VARIABLE READER_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(STRINGS ${CMAKE_SOURCE_DIR}/share/debian/changelog changelog_first LIMIT_COUNT 1)
if(NOT changelog_first MATCHES "^${PACKAGE_NAME} \\(${READER_VERSION}\\) ")
  message(FATAL_ERROR "share/debian/changelog does not begin with ${PACKAGE_NAME} (${READER_VERSION})")
endif()

# Compressed as Debian keeps them, without a name or time in the gzip header.
function(install_gzipped source destination name)
  execute_process(COMMAND gzip -9 -n -c ${source} OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/${name}.gz
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source} failed")
  endif()
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${name}.gz DESTINATION ${destination})
endfunction()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/share/debian/changelog)

install(TARGETS reader cpz modrender RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The built issues, without what a person reading them in the build tree left there (the reader
# finds the first at ../share/reader/issue from its own directory).
foreach(folder issue issue21)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/${folder}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/reader/${folder}
          PATTERN "*.cfg" EXCLUDE PATTERN "*.pag" EXCLUDE PATTERN "n*.idx" EXCLUDE PATTERN "n*-*.txt" EXCLUDE
          PATTERN "*.$$$" EXCLUDE PATTERN "PRN.txt" EXCLUDE PATTERN "LPT?.txt" EXCLUDE PATTERN "*.png" EXCLUDE)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/share/reader.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The issue archive's MIME type, which the desktop entry opens (shared-mime-info's trigger
# rebuilds the database when the package is installed).
install(FILES ${CMAKE_SOURCE_DIR}/share/mime/hojeador-revista.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
# Drawn by tools/picgen (--icon).
install(FILES ${CMAKE_SOURCE_DIR}/share/reader.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
foreach(page reader cpz modrender)
  configure_file(${CMAKE_SOURCE_DIR}/share/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  install_gzipped(${CMAKE_BINARY_DIR}/man/${page}.1 ${CMAKE_INSTALL_MANDIR}/man1 ${page}.1)
endforeach()
# Every licence, the fonts' included (NOTICE quotes the same notices).
install(FILES ${CMAKE_SOURCE_DIR}/share/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install_gzipped(${CMAKE_SOURCE_DIR}/share/debian/changelog ${CMAKE_INSTALL_DOCDIR} changelog)

set(CPACK_PACKAGE_NAME ${PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${READER_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for a Spanish-language electronic magazine")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Shows an issue of the magazine page by page, with its pictures, charts,
links, notes and music, on a virtual PC of its own: a graphics adapter
(VGA, EGA, CGA, Hercules or PC 3270), keyboard, mouse and sound devices,
in a window or headless. Two sample issues come with it.
.
The package also holds cpz, which builds, inspects and extracts issue
archives and exports an issue as HTML (a site or one file) or as an
EPUB book, and modrender, which renders module music to WAV with the
reader's own player.")
set(CPACK_PACKAGE_CONTACT "The hojeador-revista developers <developers@hojeador-revista.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# cpack reads the time of every file from SOURCE_DATE_EPOCH (unless the caller sets another).
configure_file(${CMAKE_SOURCE_DIR}/cmake/cpack_project.cmake.in ${CMAKE_BINARY_DIR}/packaging/cpack_project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/cpack_project.cmake)
include(CPack)

# The package built twice (the same bytes), checked by lintian, unpacked into a scratch root
# and its reader run headless on the installed issue.
add_test(NAME Package.InstallsIntoAScratchRootAndOpensTheIssue
         COMMAND ${CMAKE_SOURCE_DIR}/cmake/package_test.sh ${CMAKE_CPACK_COMMAND} ${CMAKE_BINARY_DIR})
# Alone: cpack builds the install step in the build tree, and e2e tests running beside it
# have found the programs there briefly not executable.
set_tests_properties(Package.InstallsIntoAScratchRootAndOpensTheIssue PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
# cmake --install into a scratch prefix: the installed reader keeps a bookmark and a note in
# the user's data directory and changes nothing under the prefix, even as root.
add_test(NAME Install.TheInstalledIssueIsNeverWritten
         COMMAND ${CMAKE_SOURCE_DIR}/cmake/install_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
set_tests_properties(Install.TheInstalledIssueIsNeverWritten PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
