#include "platform/mci/mpv_mci.h"

#include "platform/codepage/code_page_rules.h"
#include "platform/codepage/file_names.h"
#include "platform/mci/mci_command.h"
#include "platform/mci/mpv_device.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

namespace mci {
namespace {

bool knownDeviceType(const std::string& type) {
    static const char* const kTypes[] = {"avivideo",  "waveaudio", "cdaudio",
                                         "mpegvideo", "sequencer", "mpegvideo2"};
    const std::string lower = codepage::lowerAscii(type);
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

struct MpvMci::Devices {
    // A device and the alias it was last opened under, as it was spelt.
    struct Entry {
        std::string alias;
        std::unique_ptr<MpvDevice> device;
    };

    MpvDevice* open(const std::string& alias) {
        auto found = byAlias.find(codepage::lowerAscii(alias));
        if (found == byAlias.end() || !found->second.device || !found->second.device->isOpen())
            return nullptr;
        return found->second.device.get();
    }

    // From the device's own thread: the lock keeps every command out while the handler
    // hears of the end. Without a handler nothing is looked at. True while the song
    // plays on.
    bool lookForEnd(const Entry& entry) {
        std::lock_guard lock(mutex);
        if (!endHandler || !entry.device)
            return false;
        switch (entry.device->takeEnd()) {
        case MpvDevice::End::Quiet:
            return false;
        case MpvDevice::End::Playing:
            return true;
        case MpvDevice::End::Reached:
            endHandler(entry.alias);
            return false;
        }
        return false;
    }

    // Runs `step` on every device made, up to the first that fails; that one's error.
    template <class Step> int forEach(const Step& step) {
        for (auto& [alias, entry] : byAlias) {
            if (!entry.device)
                continue;
            if (int error = step(*entry.device); error != kOk)
                return error;
        }
        return kOk;
    }

    std::mutex mutex;
    MpvOptions options;
    EndHandler endHandler;
    std::string output; // "" = the default output
    bool normalised = false;
    bool fullVolume = false;
    // By lower-case alias. Last, so it goes first: a device ends its thread, which may
    // wait for the lock, before the lock goes.
    std::map<std::string, Entry> byAlias;
};

MpvMci::MpvMci(MpvOptions options) : devices_(std::make_unique<Devices>()) {
    devices_->options = std::move(options);
}

MpvMci::~MpvMci() {
    // Until each device has ended its thread, that thread may still look for an end:
    // without a handler it looks at nothing.
    setEndHandler(nullptr);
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

    std::lock_guard lock(devices_->mutex);
    Devices::Entry& entry = devices_->byAlias[codepage::lowerAscii(alias)];
    std::unique_ptr<MpvDevice>& device = entry.device;
    if (device && device->isOpen())
        return kDuplicateAlias;
    if (!device) {
        // A map entry stays where it is, and the device goes before it.
        device = MpvDevice::create(devices_->options, [devices = devices_.get(), &entry] {
            return devices->lookForEnd(entry);
        });
        // An output that is gone leaves this device on the default one: the song plays.
        if (device && !devices_->output.empty())
            (void)device->setAudioDevice(devices_->output);
        // A song that cannot be evened out still plays, as it was mastered.
        if (device && devices_->normalised)
            (void)device->setNormalised(true);
        if (device && devices_->fullVolume)
            (void)device->setFullVolume(true);
    }
    if (!device)
        return kCannotLoadDriver;
    entry.alias = alias;
    return device->load(path.string(), devices_->options.openTimeoutMs);
}

void MpvMci::setEndHandler(EndHandler handler) {
    std::lock_guard lock(devices_->mutex);
    devices_->endHandler = std::move(handler);
}

int MpvMci::setAudioDevice(const std::string& name) {
    std::lock_guard lock(devices_->mutex);
    const int error = devices_->forEach([&](MpvDevice& d) { return d.setAudioDevice(name); });
    if (error == kOk)
        devices_->output = name;
    return error;
}

int MpvMci::setLoudnessNormalised(bool on) {
    return switchAll(&Devices::normalised, &MpvDevice::setNormalised, on);
}

int MpvMci::setFullVolume(bool on) {
    return switchAll(&Devices::fullVolume, &MpvDevice::setFullVolume, on);
}

int MpvMci::switchAll(bool Devices::*kept, int (MpvDevice::*set)(bool), bool on) {
    std::lock_guard lock(devices_->mutex);
    const int error = devices_->forEach([&](MpvDevice& d) { return (d.*set)(on); });
    if (error == kOk)
        devices_.get()->*kept = on;
    return error;
}

int MpvMci::sendString(const std::string& text, std::string* reply, int replySize) {
    Command command;
    if (int error = parseCommand(text, command); error != kOk)
        return error;
    std::lock_guard lock(devices_->mutex);
    MpvDevice* device = devices_->open(command.alias);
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
