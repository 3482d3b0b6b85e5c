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

# 添加文件夹 on a large folder: its duration and the interface's longest stall.
add_executable(add_folder_probe ${CMAKE_CURRENT_LIST_DIR}/add_folder_probe.cpp)
target_link_libraries(add_folder_probe PRIVATE tovrik_app)
