# Processor time while a song plays, the program against mpv: a script run by hand under
# an X display (`xvfb-run -a build/bench/player_cpu`); included from bench/CMakeLists.txt.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/player_cpu
    CONTENT "#!/bin/sh\nexec \"${CMAKE_CURRENT_LIST_DIR}/player_cpu.sh\" \"$<TARGET_FILE:tovrik>\" \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# The playlist box filled with a million rows (Google Benchmark, offscreen).
find_package(benchmark REQUIRED)
add_executable(playlist_bench ${CMAKE_CURRENT_LIST_DIR}/playlist_bench.cpp)
target_link_libraries(playlist_bench PRIVATE tovrik_shell benchmark::benchmark)

# The latency the voice route adds between the player and a voice chat, against the
# default output's: run by scripts/bench on each private sound server.
pkg_check_modules(PULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)
add_executable(voice_latency ${CMAKE_CURRENT_LIST_DIR}/voice_latency.cpp)
target_link_libraries(voice_latency PRIVATE tovrik_audio tovrik_mci PkgConfig::MPV
    PkgConfig::PULSE_SIMPLE Threads::Threads)
# The push-to-talk key's lead before the music reaches the virtual microphone and its tail
# after: the built program on each private sound server, run by scripts/bench.
add_executable(push_to_talk_latency ${CMAKE_CURRENT_LIST_DIR}/push_to_talk_latency.cpp)
target_link_libraries(push_to_talk_latency PRIVATE PkgConfig::X11 PkgConfig::PULSE_SIMPLE
    Threads::Threads)
# The longest block of the interface thread while a million-song list is saved.
add_executable(save_stall ${CMAKE_CURRENT_LIST_DIR}/save_stall.cpp)
target_link_libraries(save_stall PRIVATE tovrik_player)
# 添加文件夹 on a large folder: its duration and the interface's longest stall.
add_executable(add_folder_probe ${CMAKE_CURRENT_LIST_DIR}/add_folder_probe.cpp)
target_link_libraries(add_folder_probe PRIVATE tovrik_app)
