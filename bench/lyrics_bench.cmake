# Lyric parsing benchmarks (Google Benchmark); included from bench/CMakeLists.txt.
find_package(benchmark REQUIRED)
add_executable(lyrics_bench ${CMAKE_CURRENT_LIST_DIR}/lyrics_bench.cpp)
target_link_libraries(lyrics_bench PRIVATE tovrik_lyrics_core benchmark::benchmark)
