#include "platform/module/stand_in_libraries.h"

#include <algorithm>
#include <cctype>

namespace {

std::string normalised(std::string_view library) {
    std::string name(library);
    std::ranges::transform(name, name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name.find('.') == std::string::npos)
        name += ".dll";
    return name;
}

} // namespace

StandInLibraries::~StandInLibraries() {
    for (const Library& library : libraries_)
        gate_.memory().release(library.handle);
}

bool StandInLibraries::add(std::string_view library, const std::string& procedure,
                           NativeRoutine routine) {
    std::string name = normalised(library);
    auto found = std::ranges::find(libraries_, name, &Library::name);
    if (found == libraries_.end()) {
        std::uint32_t handle =
            gate_.memory().allocate(0, static_cast<std::uint32_t>(name.size() + 1));
        if (handle == 0)
            return false;
        std::ranges::copy(name, gate_.memory().region(handle).bytes.begin());
        libraries_.push_back({name, handle, {}});
        found = std::prev(libraries_.end());
    }
    if (std::ranges::find(found->procedures, procedure, &Procedure::name) !=
        found->procedures.end())
        return false;
    std::uint32_t address = gate_.publish(name + "!" + procedure, std::move(routine));
    if (address == 0)
        return false;
    found->procedures.push_back({procedure, address});
    return true;
}

std::uint32_t StandInLibraries::loadLibrary(std::string_view name) {
    auto found = std::ranges::find(libraries_, normalised(name), &Library::name);
    return found == libraries_.end() ? 0 : found->handle;
}

StandInLibraries::Library* StandInLibraries::find(std::uint32_t handle) {
    auto found = std::ranges::find(libraries_, handle, &Library::handle);
    return handle == 0 || found == libraries_.end() ? nullptr : &*found;
}

std::uint32_t StandInLibraries::procAddress(std::uint32_t module, std::string_view procedure) {
    Library* library = find(module);
    if (!library)
        return 0;
    auto found = std::ranges::find(library->procedures, procedure, &Procedure::name);
    return found == library->procedures.end() ? 0 : found->address;
}

std::uint32_t StandInLibraries::procAddress(std::uint32_t module, std::uint16_t ordinal) {
    Library* library = find(module);
    if (!library || ordinal == 0 || ordinal > library->procedures.size())
        return 0;
    return library->procedures[ordinal - 1].address;
}
