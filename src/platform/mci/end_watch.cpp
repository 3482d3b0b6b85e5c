#include "platform/mci/end_watch.h"

#include "platform/mci/mpv_library.h"

namespace mci {
namespace {

// How often a playing song is looked at besides libmpv's reports, in seconds.
constexpr double kLookAgainSeconds = 0.25;

} // namespace

std::unique_ptr<EndWatch> EndWatch::start(mpv_handle* core, Look look) {
    const MpvLibrary& mpv = *MpvLibrary::get();
    mpv_handle* client = mpv.create_client(core, "end-watch");
    if (client == nullptr)
        return nullptr;
    if (mpv.observe_property(client, 0, "eof-reached", MPV_FORMAT_FLAG) < 0 ||
        mpv.observe_property(client, 0, "pause", MPV_FORMAT_FLAG) < 0) {
        mpv.destroy(client);
        return nullptr;
    }
    return std::unique_ptr<EndWatch>(new EndWatch(client, std::move(look)));
}

EndWatch::EndWatch(mpv_handle* client, Look look)
    : client_(client), look_(std::move(look)), thread_([this] { run(); }) {}

EndWatch::~EndWatch() {
    const MpvLibrary& mpv = *MpvLibrary::get();
    stopping_.store(true);
    mpv.wakeup(client_);
    thread_.join();
    mpv.destroy(client_);
}

void EndWatch::poke() {
    MpvLibrary::get()->wakeup(client_);
}

void EndWatch::run() {
    const MpvLibrary& mpv = *MpvLibrary::get();
    bool playing = look_();
    for (;;) {
        // A wake-up call (a poke, or the end of the watch) and the end of the wait come
        // as an empty event.
        mpv_event* event = mpv.wait_event(client_, playing ? kLookAgainSeconds : -1);
        bool shutdown = event->event_id == MPV_EVENT_SHUTDOWN;
        // Changes that came together are looked at once.
        while (!shutdown && event->event_id != MPV_EVENT_NONE) {
            event = mpv.wait_event(client_, 0);
            shutdown = event->event_id == MPV_EVENT_SHUTDOWN;
        }
        if (shutdown || stopping_.load())
            return;
        playing = look_();
    }
}

} // namespace mci
