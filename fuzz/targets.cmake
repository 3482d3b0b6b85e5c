# The fuzz targets and the code each one drives, shared by the two builds that make them:
# fuzz/CMakeLists.txt (clang, libFuzzer and sanitizers: `make fuzz`) and the project's own
# build (fuzz/replay.cmake: plain programs that replay inputs, built with every change so
# that no target falls behind the code). The including file defines gbk_source(),
# fuzzed_library() and fuzz_target(), and sets ROOT to the repository.

gbk_source(list_file_gbk src/player/list_file.cpp)
gbk_source(settings_file_gbk src/settings/settings_file.cpp)

fuzzed_library(text_under_test
    ${ROOT}/src/text/text.cpp
    ${ROOT}/src/text/numbers.cpp
    ${ROOT}/src/text/files.cpp
    ${ROOT}/src/platform/codepage/codepage.cpp
    ${ROOT}/src/platform/codepage/file_names.cpp
    ${ROOT}/src/platform/codepage/iconv_handle.cpp
    ${list_file_gbk})

fuzzed_library(lyrics_under_test
    ${ROOT}/src/lyrics/lrc.cpp
    ${ROOT}/src/lyrics/lyric_file.cpp
    ${ROOT}/src/lyrics/timeline.cpp)
target_link_libraries(lyrics_under_test PUBLIC text_under_test)

# The settings file lies in the program's configuration folder (platform/paths).
include(GNUInstallDirs)
fuzzed_library(settings_under_test ${settings_file_gbk}
    ${ROOT}/src/platform/paths/paths.cpp
    ${ROOT}/src/platform/paths/program_folders.cpp)
target_compile_definitions(settings_under_test PRIVATE
    TOVRIK_INSTALL_BINDIR="${CMAKE_INSTALL_FULL_BINDIR}"
    TOVRIK_INSTALL_MARKER="../share/applications/tovrik.desktop")
target_link_libraries(settings_under_test PUBLIC text_under_test)

fuzzed_library(picture_under_test ${ROOT}/src/platform/picture/picture.cpp)
target_link_libraries(picture_under_test PUBLIC Qt6::Gui PRIVATE JPEG::JPEG PNG::PNG GIF::GIF)

# The module loader and what it stands on.
fuzzed_library(loader_under_test
    ${ROOT}/src/appearance/memory_library.cpp
    ${ROOT}/src/appearance/loader_probe.cpp
    ${ROOT}/src/platform/module/module_memory.cpp
    ${ROOT}/src/platform/module/call_gate.cpp
    ${ROOT}/src/platform/module/stand_in_libraries.cpp
    ${ROOT}/src/platform/module/mapped_memory.cpp
    ${ROOT}/src/platform/module/module_platform.cpp
    ${ROOT}/tools/pe_builder.cpp
    ${FUZZ_DIR}/loader_fuzz_platform.cpp)
target_link_libraries(loader_under_test PUBLIC text_under_test)

fuzz_target(lrc_fuzz lyrics_under_test)
fuzz_target(lyric_file_fuzz lyrics_under_test)
fuzz_target(list_file_fuzz text_under_test)
fuzz_target(settings_fuzz settings_under_test)
fuzz_target(picture_fuzz picture_under_test)
fuzz_target(loader_fuzz loader_under_test)

# Seed writers: PE images for the loader, pictures of each kind for the decoders.
add_executable(make_loader_seeds ${FUZZ_DIR}/make_loader_seeds.cpp)
target_link_libraries(make_loader_seeds PRIVATE loader_under_test)
add_executable(make_picture_seeds ${FUZZ_DIR}/make_picture_seeds.cpp)
target_link_libraries(make_picture_seeds PRIVATE Qt6::Gui GIF::GIF)
