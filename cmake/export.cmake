# The exported pages through real validators: the Nu HTML checker, axe-core in Chromium and
# epubcheck, over both sample issues as cpz html, cpz html --single-file and cpz epub export
# them (tests/tools/export_all.sh is their fixture). Each validator runs once over all the
# files it checks; a missing validator skips, except under CI=true, where it fails.
set(EXPORT_CHECK_DIR ${CMAKE_BINARY_DIR}/export-check)
add_test(NAME Export.TheIssuesInEveryForm
         COMMAND ${CMAKE_SOURCE_DIR}/tests/tools/export_all.sh ${CMAKE_BINARY_DIR} ${EXPORT_CHECK_DIR})
set_tests_properties(Export.TheIssuesInEveryForm PROPERTIES FIXTURES_SETUP exports)
add_test(NAME Export.NuHtmlChecker COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/tools/export_validate.py vnu ${EXPORT_CHECK_DIR})
add_test(NAME Export.Epubcheck COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/tools/export_validate.py epubcheck ${EXPORT_CHECK_DIR})
find_program(NODE_PROGRAM node)
if(NODE_PROGRAM)
  add_test(NAME Export.Axe COMMAND ${NODE_PROGRAM} ${CMAKE_SOURCE_DIR}/tests/web/export_axe_test.js ${EXPORT_CHECK_DIR})
else()
  add_test(NAME Export.Axe COMMAND ${CMAKE_COMMAND} -E echo "SKIP: node is not installed; scripts/setup.sh installs it")
  set_tests_properties(Export.Axe PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP:")
endif()
set_tests_properties(Export.NuHtmlChecker Export.Epubcheck Export.Axe PROPERTIES
                     FIXTURES_REQUIRED exports SKIP_RETURN_CODE 77 TIMEOUT 300)
