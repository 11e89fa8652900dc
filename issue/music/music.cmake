# The sample issue's music: the composer turns each score into a module in
# ${CMAKE_BINARY_DIR}/issue/, and the title music's signature (the bytes the sound set-up
# checks) is compiled into the sound library from the module just made.
file(GLOB MUSIC_COMPOSER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/composer/*.cpp)
# The composer links nothing of the reader, so that the sound library can depend on its output.
add_executable(composer ${MUSIC_COMPOSER_SOURCES})

set(MUSIC_DIR ${CMAKE_SOURCE_DIR}/issue/music)
set(MUSIC_OUT ${CMAKE_BINARY_DIR}/issue)
set(MUSIC_SIGNATURE ${CMAKE_BINARY_DIR}/generated/musicsignature.cpp)
set(MUSIC_FILES)
foreach(name titulo musica1 musica2 musica3)
  set(extra)
  set(outputs ${MUSIC_OUT}/${name}.mod)
  if(name STREQUAL "titulo")
    set(extra --signature=${MUSIC_SIGNATURE})
    list(APPEND outputs ${MUSIC_SIGNATURE})
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MUSIC_OUT} ${CMAKE_BINARY_DIR}/generated
    COMMAND composer ${MUSIC_DIR}/${name}.txt ${MUSIC_OUT}/${name}.mod ${extra}
    DEPENDS composer ${MUSIC_DIR}/${name}.txt
    COMMENT "Composing ${name}.mod"
    VERBATIM)
  list(APPEND MUSIC_FILES ${MUSIC_OUT}/${name}.mod)
endforeach()
add_custom_target(sample_music ALL DEPENDS ${MUSIC_FILES} ${MUSIC_SIGNATURE})
target_sources(sound PRIVATE ${MUSIC_SIGNATURE})
