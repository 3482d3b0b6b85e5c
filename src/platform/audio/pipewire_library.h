#pragma once
// PipeWire's client library, loaded when the route is opened (shared_library.h): the
// functions the route calls, bound once for the rest of the process.

#include "platform/audio/shared_library.h"

#include <optional>
#include <pipewire/impl-module.h>
#include <pipewire/pipewire.h>

namespace audio {

#define TOVRIK_PIPEWIRE_FUNCTIONS(X)                                                               \
    X(pw_init)                                                                                     \
    X(pw_thread_loop_new)                                                                          \
    X(pw_thread_loop_destroy)                                                                      \
    X(pw_thread_loop_start)                                                                        \
    X(pw_thread_loop_stop)                                                                         \
    X(pw_thread_loop_lock)                                                                         \
    X(pw_thread_loop_unlock)                                                                       \
    X(pw_thread_loop_signal)                                                                       \
    X(pw_thread_loop_timed_wait)                                                                   \
    X(pw_thread_loop_get_loop)                                                                     \
    X(pw_context_new)                                                                              \
    X(pw_context_destroy)                                                                          \
    X(pw_context_connect)                                                                          \
    X(pw_context_load_module)                                                                      \
    X(pw_core_disconnect)                                                                          \
    X(pw_impl_module_destroy)                                                                      \
    X(pw_impl_module_add_listener)                                                                 \
    X(pw_proxy_destroy)

struct PipeWireLibrary {
    TOVRIK_PIPEWIRE_FUNCTIONS(TOVRIK_LIBRARY_MEMBER)

    static const PipeWireLibrary* get() {
        static const std::optional<PipeWireLibrary> library =
            loadLibrary<PipeWireLibrary>("libpipewire-0.3.so.0", [](void* h, PipeWireLibrary& l) {
                bool complete = true;
                TOVRIK_PIPEWIRE_FUNCTIONS(TOVRIK_LIBRARY_BIND)
                if (complete)
                    l.pw_init(nullptr, nullptr);
                return complete;
            });
        return library ? &*library : nullptr;
    }
};

} // namespace audio
