# Whole-program measurements and their baselines, run by scripts/bench (`make bench`);
# included from bench/CMakeLists.txt.
add_executable(startup_probe ${CMAKE_CURRENT_LIST_DIR}/startup_probe.cpp)
target_link_libraries(startup_probe PRIVATE PkgConfig::X11)

add_executable(bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
target_link_libraries(bare_window PRIVATE Qt6::Widgets)

add_executable(bare_player ${CMAKE_CURRENT_LIST_DIR}/bare_player.cpp)
target_link_libraries(bare_player PRIVATE Qt6::Widgets PkgConfig::MPV)

add_executable(lyric_latency ${CMAKE_CURRENT_LIST_DIR}/lyric_latency.cpp)
target_link_libraries(lyric_latency PRIVATE tovrik_app)

add_executable(stall_probe ${CMAKE_CURRENT_LIST_DIR}/stall_probe.cpp)

add_executable(bare_forms ${CMAKE_CURRENT_LIST_DIR}/bare_forms.cpp)
target_link_libraries(bare_forms PRIVATE tovrik_app)

# Qt's own floor under the program's start-up: as many controls and captions, none of
# the program's code.
add_executable(bare_controls ${CMAKE_CURRENT_LIST_DIR}/bare_controls.cpp)
target_link_libraries(bare_controls PRIVATE Qt6::Widgets)

# A title marquee alone: the floor under the program with a song stopped.
add_executable(bare_marquee ${CMAKE_CURRENT_LIST_DIR}/bare_marquee.cpp)
target_link_libraries(bare_marquee PRIVATE Qt6::Widgets)

# A sung line's fill alone: the floor under a word-timed song.
add_executable(bare_karaoke ${CMAKE_CURRENT_LIST_DIR}/bare_karaoke.cpp)
target_link_libraries(bare_karaoke PRIVATE Qt6::Widgets)
