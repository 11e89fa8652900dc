# The test issue: tests/issue/ is built with cpz into ${CMAKE_BINARY_DIR}/testissue, with a
# copy of the sample issue's music (its catalogue names the same module files). The end-to-end
# tests read it, so that the sample issue can change without moving their pages.
file(GLOB TEST_ISSUE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/issue/*.txt ${CMAKE_SOURCE_DIR}/tests/issue/*.bin ${CMAKE_SOURCE_DIR}/tests/issue/*.png)
set(TEST_ISSUE_OUT ${CMAKE_BINARY_DIR}/testissue)
set(TEST_ISSUE_MUSIC)
foreach(name titulo musica1 musica2 musica3)
  list(APPEND TEST_ISSUE_MUSIC ${CMAKE_BINARY_DIR}/issue/${name}.mod)
endforeach()
add_custom_command(
  OUTPUT ${TEST_ISSUE_OUT}/20.cpz
  COMMAND cpz build ${CMAKE_SOURCE_DIR}/tests/issue ${TEST_ISSUE_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy ${TEST_ISSUE_MUSIC} ${TEST_ISSUE_OUT}
  DEPENDS cpz ${TEST_ISSUE_SOURCES} ${TEST_ISSUE_MUSIC}
  COMMENT "Building the test issue"
  VERBATIM)
add_custom_target(test_issue ALL DEPENDS ${TEST_ISSUE_OUT}/20.cpz)
add_dependencies(test_issue sample_music)
