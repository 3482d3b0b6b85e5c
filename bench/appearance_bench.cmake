# Appearance benchmarks (Google Benchmark): mapping the skin engine, finding its export,
# decoding a full-HD default-skin picture; included from bench/CMakeLists.txt.
find_package(benchmark REQUIRED)
add_executable(appearance_bench ${CMAKE_CURRENT_LIST_DIR}/appearance_bench.cpp)
target_link_libraries(appearance_bench PRIVATE tovrik_appearance benchmark::benchmark)
