#include "desktop/one_program.h"

#include "shell/forms.h"
#include "shell/runtime.h"

#include <QApplication>
#include <QDBusConnection>
#include <QWidget>
#include <cstdlib>
#include <deque>

namespace desktop {

namespace {

struct Held {
    std::vector<std::unique_ptr<InstanceChannel>> channels;
    std::function<void(const Words&)> handler;
    std::deque<Words> waiting; // came before the handler
};

Held held;

// On the user-interface thread.
void deliver(const Words& words) {
    if (held.handler)
        held.handler(words);
    else
        held.waiting.push_back(words);
}

void received(Words words) {
    postToUi([words = std::move(words)] { deliver(words); });
}

// A holder that ends between the claim and the hand-over leaves the channel free: the
// claim is tried again, a few times.
constexpr int kAttempts = 3;

} // namespace

Start claimOrHandOver(std::vector<std::unique_ptr<InstanceChannel>> channels, const Words& words,
                      std::string& message) {
    std::vector<std::unique_ptr<InstanceChannel>> ours;
    std::vector<std::string> unavailable;
    for (std::unique_ptr<InstanceChannel>& channel : channels) {
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            std::string whyNot;
            const InstanceChannel::Claim claim = channel->claim(received, whyNot);
            if (claim == InstanceChannel::Claim::Ours) {
                ours.push_back(std::move(channel));
                break;
            }
            if (claim == InstanceChannel::Claim::Unavailable) {
                unavailable.push_back(whyNot);
                break;
            }
            if (channel->handOver(words, whyNot))
                return Start::HandedOver; // the channels claimed so far go with `ours`
            if (attempt == kAttempts) {
                message = "the running program did not take this start's songs: " + whyNot;
                return Start::Failed;
            }
        }
    }
    if (ours.empty()) {
        message = "a second start will open a second program, as nothing tells it of this "
                  "one:";
        for (const std::string& why : unavailable)
            message += " " + why + ";";
        message.back() = '.';
    }
    held.channels = std::move(ours);
    return Start::First;
}

Start claimOrHandOver(const Words& words, std::string& message) {
    std::vector<std::unique_ptr<InstanceChannel>> channels;
    channels.push_back(busChannel(QDBusConnection::sessionBus()));
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    channels.push_back(socketChannel(runtime ? runtime : ""));
    return claimOrHandOver(std::move(channels), words, message);
}

void takeLaterStarts(std::function<void(const Words&)> handler) {
    held.handler = std::move(handler);
    while (!held.waiting.empty() && held.handler) {
        const Words words = std::move(held.waiting.front());
        held.waiting.pop_front();
        held.handler(words);
    }
}

void releaseClaim() {
    held.channels.clear();
    held.handler = {};
    held.waiting.clear();
}

void raiseWindows() {
    MainForm& main = mainForm();
    if (main.isMinimized())
        main.showNormal();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->raise();
    main.raise();
    main.activateWindow();
}

} // namespace desktop
