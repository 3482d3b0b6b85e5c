# Processor time of the whole program during an AFK run; included from
# bench/CMakeLists.txt. Starts the built program, so it needs an X server (xvfb-run).
add_executable(automation_cpu ${CMAKE_CURRENT_LIST_DIR}/automation_cpu.cpp)
target_include_directories(automation_cpu PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(automation_cpu PRIVATE tovrik_input Qt6::Core)
target_compile_definitions(automation_cpu PRIVATE TOVRIK_PROGRAM="$<TARGET_FILE:tovrik>")
add_dependencies(automation_cpu tovrik)

# Processor time and wake-ups of the whole program with a song stopped after playing.
add_executable(idle_cpu ${CMAKE_CURRENT_LIST_DIR}/idle_cpu.cpp)
target_include_directories(idle_cpu PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(idle_cpu PRIVATE tovrik_input Qt6::Core)
target_compile_definitions(idle_cpu PRIVATE TOVRIK_PROGRAM="$<TARGET_FILE:tovrik>")
add_dependencies(idle_cpu tovrik)
