# One way to register a test executable: GoogleTest with our own main (a QApplication
# on Qt's offscreen platform, a private XDG_RUNTIME_DIR), discovered by CTest.
#   tovrik_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [X11]
#                   [DEFINITIONS A="x" B=1] [FIXTURE name])
# X11 marks tests that need a real X server (pointer and key input, window-manager
# moves): they run on Qt's xcb platform against the display that `make test` starts,
# one at a time, since they share the one pointer.
# FIXTURE names a CTest fixture (a service that setup and cleanup tests start and stop)
# that every test of the executable needs; they also take it one at a time, and their
# names start with the fixture's, so that one source built against two fixtures gives
# distinct test names (CTest would give a repeated name the other's properties). Values for a
# test go in as DEFINITIONS: gtest_discover_tests mangles lists in an ENVIRONMENT.
include(GoogleTest)
function(tovrik_add_test)
    cmake_parse_arguments(T "X11" "NAME;FIXTURE" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tovrik_test_support)
    target_compile_definitions(${T_NAME} PRIVATE
        TOVRIK_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        TOVRIK_BUILD_DIR="${PROJECT_BINARY_DIR}" ${T_DEFINITIONS})
    set(fixture)
    set(prefix)
    if(T_FIXTURE)
        set(fixture FIXTURES_REQUIRED ${T_FIXTURE} RESOURCE_LOCK ${T_FIXTURE})
        set(prefix TEST_PREFIX ${T_FIXTURE}:)
    endif()
    if(T_X11)
        target_compile_definitions(${T_NAME} PRIVATE TOVRIK_TEST_NEEDS_X=1)
        # Listed when the tests run, under the X server they need, not at build time.
        gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST ${prefix}
            PROPERTIES RUN_SERIAL TRUE LABELS x11 ${fixture})
    else()
        gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 ${prefix} PROPERTIES ${fixture})
    endif()
endfunction()
