# The fuzz targets in the project's own build (GCC, no libFuzzer, no sanitizers): each
# target's entry point with replay_main.cpp as a plain program of the same name, built by
# `make test` (and every full build) beside the tests and benchmarks, so that a change
# that breaks a target or its list of sources fails the build, not the next `make fuzz`.
# The literals of the program's sources are GBK already (-fexec-charset).
set(ROOT ${PROJECT_SOURCE_DIR})
set(FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

function(gbk_source out source)
    set(${out} ${ROOT}/${source} PARENT_SCOPE)
endfunction()

function(fuzzed_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC
        ${ROOT}/src ${ROOT}/tests ${ROOT}/tools ${FUZZ_DIR})
    target_link_libraries(${name} PUBLIC Iconv::Iconv)
endfunction()

# Named after the target, as `make fuzz` builds it: lrc_fuzz here replays, there fuzzes.
function(fuzz_target name)
    add_executable(${name} ${FUZZ_DIR}/${name}.cpp ${FUZZ_DIR}/replay_main.cpp)
    target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()

include(${FUZZ_DIR}/targets.cmake)
