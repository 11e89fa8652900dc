# The reader in a web page. scripts/build-web.sh builds build-web/ with emscripten from this
# build's sample issue, and tests/web/web_test.js checks it in Chromium. Both run as tests
# (the build as the browser test's fixture), so only ./test pays for them, in parallel with
# the other tests.
find_program(EMCMAKE_PROGRAM emcmake)
find_program(NODE_PROGRAM node)
set(WEB_BUILD_DIR ${CMAKE_SOURCE_DIR}/build-web CACHE PATH "where the web build goes")
if(EMCMAKE_PROGRAM AND NODE_PROGRAM)
  add_test(NAME web_build COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-web.sh ${CMAKE_BINARY_DIR} ${WEB_BUILD_DIR})
  set_tests_properties(web_build PROPERTIES FIXTURES_SETUP web_page TIMEOUT 600)
  add_test(NAME web_browser
           COMMAND ${NODE_PROGRAM} ${CMAKE_SOURCE_DIR}/tests/web/web_test.js ${WEB_BUILD_DIR} ${CMAKE_BINARY_DIR})
  set_tests_properties(web_browser PROPERTIES FIXTURES_REQUIRED web_page SKIP_RETURN_CODE 77 TIMEOUT 300)
  add_test(NAME web_mobile COMMAND ${NODE_PROGRAM} ${CMAKE_SOURCE_DIR}/tests/web/mobile_test.js ${WEB_BUILD_DIR})
  set_tests_properties(web_mobile PROPERTIES FIXTURES_REQUIRED web_page SKIP_RETURN_CODE 77 TIMEOUT 300)
  add_test(NAME web_library
           COMMAND ${NODE_PROGRAM} ${CMAKE_SOURCE_DIR}/tests/web/library_test.js ${WEB_BUILD_DIR} ${CMAKE_BINARY_DIR})
  # Its many page loads time out when the machine is busy with the other tests: it runs alone.
  set_tests_properties(web_library PROPERTIES FIXTURES_REQUIRED web_page SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE)
else()
  add_test(NAME web_browser COMMAND ${CMAKE_COMMAND} -E echo
           "SKIP: emscripten (emcmake) or node is not installed; scripts/setup.sh installs them")
  set_tests_properties(web_browser PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP:")
endif()
