// Which output a wanted output name selects among those libmpv lists.

#include "platform/mci/output_choice.h"

#include <gtest/gtest.h>

namespace {

TEST(OutputChoiceTest, SelectsTheListedOutputOrItsPulseAudioTwin) {
    const std::vector<std::string> withPipewire{"auto", "pipewire", "pipewire/tovrik_music",
                                                "pulse/tovrik_music", "null"};
    const std::vector<std::string> pulseOnly{"auto", "pulse", "pulse/tovrik_music", "null"};
    const std::vector<std::string> nullOnly{"auto", "null"};
    struct Case {
        const char* wanted;
        const std::vector<std::string>& available;
        std::optional<std::string> chosen;
    } cases[] = {
        {"", nullOnly, "auto"},
        {"", {}, "auto"},
        {"auto", nullOnly, "auto"},
        {"pipewire/tovrik_music", withPipewire, "pipewire/tovrik_music"},
        {"pipewire/tovrik_music", pulseOnly, "pulse/tovrik_music"},
        {"pulse/tovrik_music", pulseOnly, "pulse/tovrik_music"},
        {"pipewire/tovrik_music", nullOnly, std::nullopt},
        {"pulse/tovrik_music", nullOnly, std::nullopt},
        // Only PipeWire names fall back; a PulseAudio name never turns into PipeWire.
        {"pulse/elsewhere", withPipewire, std::nullopt},
        {"pipewire/", pulseOnly, std::nullopt},
        {"pipewire", pulseOnly, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("wanted \"") + c.wanted + "\" among " +
                     std::to_string(c.available.size()));
        EXPECT_EQ(mci::chooseOutput(c.wanted, c.available), c.chosen);
    }
}

} // namespace
