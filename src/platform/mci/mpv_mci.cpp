#include "platform/mci/mpv_mci.h"

#include "platform/codepage/file_names.h"
#include "platform/mci/mci_command.h"

#include <algorithm>
#include <filesystem>

namespace mci {
namespace {

std::string lowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool knownDeviceType(const std::string& type) {
    static const char* const kTypes[] = {"avivideo",  "waveaudio", "cdaudio",
                                         "mpegvideo", "sequencer", "mpegvideo2"};
    const std::string lower = lowerCase(type);
    return std::any_of(std::begin(kTypes), std::end(kTypes),
                       [&](const char* known) { return lower == known; });
}

// An alias is one word: it has to fit into command strings.
bool validAlias(const std::string& alias) {
    return !alias.empty() && std::none_of(alias.begin(), alias.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
}

} // namespace

MpvMci::MpvMci(MpvOptions options) : options_(std::move(options)) {}

MpvMci::~MpvMci() = default;

MpvDevice* MpvMci::openDevice(const std::string& alias) {
    auto found = devices_.find(lowerCase(alias));
    if (found == devices_.end() || !found->second->isOpen())
        return nullptr;
    return found->second.get();
}

int MpvMci::open(const std::string& deviceType, const std::string& element,
                 const std::string& alias) {
    if (!validAlias(alias) || !knownDeviceType(deviceType))
        return kInvalidDeviceName;
    // Only a regular file is played. An absolute path also keeps libmpv from reading
    // the name as an address ("http://...") or as standard input ("-").
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = fs::absolute(fs::path(codepage::diskPath(element)), error);
    if (element.empty() || error || !fs::is_regular_file(path, error))
        return kFileNotFound;

    std::lock_guard lock(mutex_);
    std::unique_ptr<MpvDevice>& device = devices_[lowerCase(alias)];
    if (device && device->isOpen())
        return kDuplicateAlias;
    if (!device)
        device = MpvDevice::create(options_);
    if (!device)
        return kCannotLoadDriver;
    return device->load(path.string(), options_.openTimeoutMs);
}

int MpvMci::sendString(const std::string& text, std::string* reply, int replySize) {
    Command command;
    if (int error = parseCommand(text, command); error != kOk)
        return error;
    std::lock_guard lock(mutex_);
    MpvDevice* device = openDevice(command.alias);
    if (device == nullptr)
        return kInvalidDeviceName;

    using V = Command::Verb;
    long long number = 0;
    int result = kOk;
    switch (command.verb) {
    case V::Close:
        device->unload();
        break;
    case V::Play:
        result = device->play();
        break;
    case V::PlayFrom:
        result = device->playFrom(command.value);
        break;
    case V::Stop:
        result = device->stop();
        break;
    case V::SeekToStart:
        result = device->seekToStart();
        break;
    case V::StatusPosition:
        result = device->positionMs(number);
        break;
    case V::StatusLength:
        result = device->lengthMs(number);
        break;
    case V::SetTimeFormat:
        break; // milliseconds are the only format, and the initial one
    case V::SetVolume:
        result = device->setVolume(command.channel == Command::Channel::Right, command.value);
        break;
    }
    if (result == kOk && reply != nullptr) {
        const bool hasNumber = command.verb == V::StatusPosition || command.verb == V::StatusLength;
        std::string answer = hasNumber ? std::to_string(number) : std::string();
        *reply = answer.substr(0, static_cast<std::size_t>(std::max(replySize - 1, 0)));
    }
    return result;
}

} // namespace mci
