# Fuzzing harnesses (libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer), built
# with clang when configured with -DFUZZ=ON, in a build directory of their own (build-fuzz;
# see docs/fuzzing.md). Everything in that build, the reader included, carries the
# sanitizers, so the random-session soak runs the sanitizer build of the reader.
option(FUZZ "Build the libFuzzer harnesses (clang)" OFF)
if(FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FUZZ=ON needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Every library gets the coverage instrumentation; only the harnesses link libFuzzer.
  # (The flag variables, unlike add_compile_options, reach the targets defined before this file.)
  string(APPEND CMAKE_CXX_FLAGS " -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
         " -fno-omit-frame-pointer")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -fsanitize=address,undefined")

  set(FUZZ_HARNESSES archive lzss page pictures module settings notes sources png extract script)
  set(FUZZ_CPZ_HARNESSES sources png extract)
  # cpz's code without its main(), for the harnesses of cpz.
  file(GLOB FUZZ_CPZ_SOURCES ${CMAKE_SOURCE_DIR}/tools/cpz/*.cpp)
  list(FILTER FUZZ_CPZ_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz_cpz_main.cpp
       "#define main CpzMain\n#include \"${CMAKE_SOURCE_DIR}/tools/cpz/main.cpp\"\n")
  add_library(fuzz_cpz STATIC ${FUZZ_CPZ_SOURCES} ${CMAKE_BINARY_DIR}/fuzz_cpz_main.cpp)
  target_link_libraries(fuzz_cpz PUBLIC print toolfiles PNG::PNG)

  add_custom_target(fuzzers)
  foreach(h ${FUZZ_HARNESSES})
    add_executable(fuzz_${h} ${CMAKE_SOURCE_DIR}/fuzz/${h}.cpp)
    target_link_libraries(fuzz_${h} PRIVATE shell backend_null)
    if(h IN_LIST FUZZ_CPZ_HARNESSES)
      target_link_libraries(fuzz_${h} PRIVATE fuzz_cpz)
    endif()
    target_link_options(fuzz_${h} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers fuzz_${h})
    # A short run over the seeds and every kept fault, then a few seconds of fuzzing; new
    # inputs go to a scratch directory, never into the repository.
    add_test(NAME fuzz_${h}
             COMMAND ${CMAKE_SOURCE_DIR}/fuzz/run.sh ${CMAKE_BINARY_DIR}/fuzz_${h} ${h} 8)
    set_tests_properties(fuzz_${h} PROPERTIES LABELS fuzz TIMEOUT 120)
  endforeach()
  # The random-session soak: its script generator and checker, and 1,000 events of it. The
  # test run takes one known seed, so a pass or a fault is the same on every machine; new
  # seeds are for hand runs (fuzz/soak.sh 1000 20), which print the seed to replay.
  # Known fault found that way: fuzz/soak.sh 1000 1131488296 (the colour dialog's short record
  # left as the settings file by a run that ends without its leaving save).
  add_executable(soak ${CMAKE_SOURCE_DIR}/fuzz/soak.cpp)
  target_link_libraries(soak PRIVATE shell backend_null)
  add_dependencies(fuzzers soak reader sample_issue sample_music)
  add_test(NAME soak COMMAND ${CMAKE_SOURCE_DIR}/fuzz/soak.sh 1000 20)
  set_tests_properties(soak PROPERTIES LABELS fuzz TIMEOUT 600)
endif()
