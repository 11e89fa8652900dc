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
