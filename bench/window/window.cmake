# The window's first-frame benchmark (bench/window/README.md): the bare SDL2 yardstick and
# the X11 watcher that times a program's first picture. Built where X11 is there to build on.
find_package(X11)
add_executable(bench_bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(bench_bare_window PRIVATE PkgConfig::SDL2)
if(X11_FOUND)
  add_executable(bench_first_picture ${CMAKE_CURRENT_LIST_DIR}/first_picture.cpp)
  target_include_directories(bench_first_picture PRIVATE ${X11_INCLUDE_DIR})
  target_link_libraries(bench_first_picture PRIVATE ${X11_LIBRARIES})
endif()
# The window's side of bench/web_pageturn.js: the reader itself, its key input and its pictures
# wrapped by the linker so that the benchmark drives and times them from inside.
add_executable(bench_window_turns ${CMAKE_CURRENT_LIST_DIR}/page_turns.cpp)
target_link_libraries(bench_window_turns PRIVATE shell backend_sdl)
target_link_options(bench_window_turns PRIVATE
  -Wl,--wrap=_Z11ShowPicturePKjiijb -Wl,--wrap=_Z17PumpDisplayEventsv)
