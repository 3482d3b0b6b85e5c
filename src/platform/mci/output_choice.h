#pragma once
// Which of the media library's outputs a wanted output name stands for.

#include <optional>
#include <string>
#include <vector>

namespace mci {

// The output to select for `wanted` among the `available` ones (the media library's own
// list, names such as "auto", "pulse/speakers", "pipewire/tovrik_music"):
// - "" is the system's default output, "auto";
// - a listed name is taken as it is;
// - "pipewire/X" missing from the list becomes "pulse/X" when that is listed: a media
//   library built without PipeWire output reaches the same node through PipeWire's
//   PulseAudio service;
// - anything else has no output: nullopt.
std::optional<std::string> chooseOutput(const std::string& wanted,
                                        const std::vector<std::string>& available);

} // namespace mci
