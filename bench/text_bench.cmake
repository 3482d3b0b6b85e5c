# General text operations, code page conversions and list-file reading (Google
# Benchmark); included from bench/CMakeLists.txt.
find_package(benchmark REQUIRED)
add_executable(text_bench ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp)
target_link_libraries(text_bench PRIVATE tovrik_text tovrik_player_core benchmark::benchmark)
