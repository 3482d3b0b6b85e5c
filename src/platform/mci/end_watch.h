#pragma once
// Watches one libmpv instance for the end of its song. It listens on a second client of
// the same instance, so the device's own client and its event queue are left as they
// are, and asks a callback, on a thread of its own, each time libmpv reaches the end of
// the file or pauses. libmpv tells only the last value of each, so a change undone
// before the watch looked goes unseen: while the callback says a song plays, it is
// asked again every quarter second as well.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

struct mpv_handle;

namespace mci {

class EndWatch {
  public:
    // Answers true while a song plays that has not yet been told ended.
    using Look = std::function<bool()>;

    // Starts watching `core`; nullptr if libmpv cannot add a client to it. `look` runs
    // on the watch's thread, the first time right after the start.
    static std::unique_ptr<EndWatch> start(mpv_handle* core, Look look);
    // Ends the thread and waits for it, so `look` must not be blocked on anything the
    // destroying thread holds. Comes before the core is destroyed, which waits for
    // every client of it to go.
    ~EndWatch();

    EndWatch(const EndWatch&) = delete;
    EndWatch& operator=(const EndWatch&) = delete;

    // Runs `look` once more soon, e.g. after a song was started.
    void poke();

  private:
    EndWatch(mpv_handle* client, Look look);
    void run();

    mpv_handle* client_;
    Look look_;
    std::atomic<bool> stopping_{false};
    std::thread thread_; // last: started once everything it reads is set
};

} // namespace mci
