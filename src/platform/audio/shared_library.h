#pragma once
// Sound-server client libraries, loaded when the route is opened instead of with the
// program: a machine may have PulseAudio without PipeWire's library, or neither, and the
// program must still start; and a program that never opens the route pays nothing.
//
// A library is a struct with one member per function, listed once as X(function):
//   #define MY_FUNCTIONS(X) X(pa_context_new) X(pa_context_unref)
//   struct MyLibrary { MY_FUNCTIONS(TOVRIK_LIBRARY_MEMBER) };
//   loadLibrary<MyLibrary>("libfoo.so.0", [](void* h, MyLibrary& l) {
//       bool complete = true; MY_FUNCTIONS(TOVRIK_LIBRARY_BIND) return complete; });

#include <optional>

namespace audio {

#define TOVRIK_LIBRARY_MEMBER(function) decltype(&::function) function = nullptr;
#define TOVRIK_LIBRARY_BIND(function) complete = bindSymbol(h, l.function, #function) && complete;

// The symbol `name` of the library `handle` as `function`; false if it is missing.
[[nodiscard]] bool bindSymbolAddress(void* handle, const char* name, void** address);

template <class Function> bool bindSymbol(void* handle, Function& function, const char* name) {
    void* address = nullptr;
    const bool found = bindSymbolAddress(handle, name, &address);
    function = reinterpret_cast<Function>(address);
    return found;
}

// Opens `soname`; nullptr if the machine lacks it.
void* openSharedLibrary(const char* soname);
void closeSharedLibrary(void* handle);

// The library `soname` with every function bound, or nothing if the library or one of
// its functions is missing. Loaded libraries stay for the rest of the process.
template <class Library, class Binder>
std::optional<Library> loadLibrary(const char* soname, Binder bindAll) {
    void* handle = openSharedLibrary(soname);
    if (handle == nullptr)
        return std::nullopt;
    Library library;
    if (!bindAll(handle, library)) {
        closeSharedLibrary(handle);
        return std::nullopt;
    }
    return library;
}

} // namespace audio
