# The sample issue: issue/ is built with cpz into ${CMAKE_BINARY_DIR}/issue.
file(GLOB_RECURSE ISSUE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/issue/*.txt ${CMAKE_SOURCE_DIR}/issue/*.bin ${CMAKE_SOURCE_DIR}/issue/*.png)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/issue/20.cpz
  COMMAND cpz build ${CMAKE_SOURCE_DIR}/issue ${CMAKE_BINARY_DIR}/issue
  DEPENDS cpz ${ISSUE_SOURCES}
  COMMENT "Building the sample issue"
  VERBATIM)
add_custom_target(sample_issue ALL DEPENDS ${CMAKE_BINARY_DIR}/issue/20.cpz)
