#include "platform/mci/mpv_library.h"

#include <dlfcn.h>
#include <optional>
#include <string>

namespace mci {
namespace {

std::optional<MpvLibrary> load() {
    // The library's major version follows the client API's: libmpv.so.2 serves 2.x.
    const std::string name = "libmpv.so." + std::to_string(MPV_CLIENT_API_VERSION >> 16);
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return std::nullopt;
    MpvLibrary library;
    bool complete = true;
#define TOVRIK_MPV_BIND(name)                                                                      \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, "mpv_" #name));          \
    complete = complete && library.name != nullptr;
    TOVRIK_MPV_FUNCTIONS(TOVRIK_MPV_BIND)
#undef TOVRIK_MPV_BIND
    if (!complete) {
        dlclose(handle);
        return std::nullopt;
    }
    return library;
}

} // namespace

const MpvLibrary* MpvLibrary::get() {
    static const std::optional<MpvLibrary> library = load();
    return library ? &*library : nullptr;
}

} // namespace mci
