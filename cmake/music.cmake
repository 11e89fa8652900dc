# The sample issues' music: the composer turns each score of issue/music/ and issue21/music/
# into a module in the build's issue/ and issue21/ directories, and the signatures of the two
# title musics (the bytes the sound set-up checks, by issue code) are compiled into the sound
# library from the modules just made.
file(GLOB MUSIC_COMPOSER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/composer/*.cpp)
# The composer links nothing of the reader, so that the sound library can depend on its output.
add_executable(composer ${MUSIC_COMPOSER_SOURCES})

set(MUSIC_SIGNATURE ${CMAKE_BINARY_DIR}/generated/musicsignature.cpp)
set(MUSIC_FILES)
set(MUSIC_TITLES)
set(MUSIC_TITLE_FILES)
# Each issue: its code and its folder, in the source tree and in the build.
foreach(issue "20;issue" "21;issue21")
  list(GET issue 0 code)
  list(GET issue 1 folder)
  set(out ${CMAKE_BINARY_DIR}/${folder})
  foreach(name titulo musica1 musica2 musica3)
    add_custom_command(
      OUTPUT ${out}/${name}.mod
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND composer ${CMAKE_SOURCE_DIR}/${folder}/music/${name}.txt ${out}/${name}.mod
      DEPENDS composer ${CMAKE_SOURCE_DIR}/${folder}/music/${name}.txt
      COMMENT "Composing ${folder}/${name}.mod"
      VERBATIM)
    list(APPEND MUSIC_FILES ${out}/${name}.mod)
  endforeach()
  list(APPEND MUSIC_TITLES ${code}=${out}/titulo.mod)
  list(APPEND MUSIC_TITLE_FILES ${out}/titulo.mod)
endforeach()
add_custom_command(
  OUTPUT ${MUSIC_SIGNATURE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND composer --signatures ${MUSIC_SIGNATURE} ${MUSIC_TITLES}
  DEPENDS composer ${MUSIC_TITLE_FILES}
  COMMENT "Taking the title music's signatures"
  VERBATIM)
add_custom_target(sample_music ALL DEPENDS ${MUSIC_FILES} ${MUSIC_SIGNATURE})
target_sources(sound PRIVATE ${MUSIC_SIGNATURE})
