#pragma once
// libmpv options for the tests that play songs.

#include "platform/mci/mpv_mci.h"

#include <string>
#include <utility>
#include <vector>

// The null output unless `extra` chooses another, so no sound card is needed. An open
// may take as long as a sanitized build on a busy machine needs: the tests check what
// an open answers, not how quickly (the program's own limit is MpvOptions' default).
inline mci::MpvOptions mpvTestOptions(std::vector<std::pair<std::string, std::string>> extra = {
                                          {"ao", "null"}}) {
    return {std::move(extra), 30000};
}
