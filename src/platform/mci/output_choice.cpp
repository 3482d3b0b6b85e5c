#include "platform/mci/output_choice.h"

#include <algorithm>

namespace mci {

std::optional<std::string> chooseOutput(const std::string& wanted,
                                        const std::vector<std::string>& available) {
    if (wanted.empty())
        return std::string("auto");
    const auto listed = [&](const std::string& name) {
        return std::find(available.begin(), available.end(), name) != available.end();
    };
    if (listed(wanted))
        return wanted;
    const std::string pipewire = "pipewire/";
    if (wanted.compare(0, pipewire.size(), pipewire) == 0) {
        std::string pulse = "pulse/" + wanted.substr(pipewire.size());
        if (listed(pulse))
            return pulse;
    }
    return std::nullopt;
}

} // namespace mci
