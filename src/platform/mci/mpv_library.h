#pragma once
// libmpv, loaded on first use instead of with the program: linking it costs about
// 100 ms of library loading (over two hundred shared libraries) before main(), which a
// program that has not played yet should not wait for.

#include <mpv/client.h>

namespace mci {

// The libmpv functions the device and its end watch call, as X(name) for mpv_<name>.
#define TOVRIK_MPV_FUNCTIONS(X)                                                                    \
    X(create)                                                                                      \
    X(create_client)                                                                               \
    X(initialize)                                                                                  \
    X(terminate_destroy)                                                                           \
    X(destroy)                                                                                     \
    X(set_option_string)                                                                           \
    X(wait_event)                                                                                  \
    X(wakeup)                                                                                      \
    X(set_wakeup_callback)                                                                         \
    X(observe_property)                                                                            \
    X(set_property)                                                                                \
    X(set_property_string)                                                                         \
    X(request_log_messages)                                                                        \
    X(get_property)                                                                                \
    X(get_property_string)                                                                         \
    X(command)                                                                                     \
    X(command_ret)                                                                                 \
    X(free_node_contents)                                                                          \
    X(free)

struct MpvLibrary {
#define TOVRIK_MPV_MEMBER(name) decltype(&::mpv_##name) name = nullptr;
    TOVRIK_MPV_FUNCTIONS(TOVRIK_MPV_MEMBER)
#undef TOVRIK_MPV_MEMBER

    // The library of the client API these headers describe, loaded on the first call
    // and kept for the rest of the process; nullptr if it or one of its functions is
    // missing. Safe to call from any thread.
    static const MpvLibrary* get();
};

} // namespace mci
