# The second sample issue: issue21/ is built with cpz into ${CMAKE_BINARY_DIR}/issue21.
file(GLOB_RECURSE ISSUE21_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/issue21/*.txt ${CMAKE_SOURCE_DIR}/issue21/*.png)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/issue21/20.cpz ${CMAKE_BINARY_DIR}/issue21/21.cpz
  COMMAND cpz build ${CMAKE_SOURCE_DIR}/issue21 ${CMAKE_BINARY_DIR}/issue21
  DEPENDS cpz ${ISSUE21_SOURCES}
  COMMENT "Building the second sample issue"
  VERBATIM)
add_custom_target(sample_issue21 ALL DEPENDS ${CMAKE_BINARY_DIR}/issue21/20.cpz ${CMAKE_BINARY_DIR}/issue21/21.cpz)
