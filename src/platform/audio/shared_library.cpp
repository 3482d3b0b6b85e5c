#include "platform/audio/shared_library.h"

#include <dlfcn.h>

namespace audio {

bool bindSymbolAddress(void* handle, const char* name, void** address) {
    *address = dlsym(handle, name);
    return *address != nullptr;
}

void* openSharedLibrary(const char* soname) {
    return dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

void closeSharedLibrary(void* handle) {
    dlclose(handle);
}

} // namespace audio
