#pragma once
// A hotkey that grabs nothing on a desktop: it reads the setting as the real one does,
// answers grabs as a test tells it, and presses the grabbed key when the test says so.

#include "platform/input/hotkey.h"

#include <string>
#include <vector>

class RecordingHotkey : public Hotkey {
  public:
    // What a grab of a key the setting names answers (Taken: another program has it).
    HotkeyResult answer = HotkeyResult::Grabbed;
    // Every grab's setting, and "release" for every release of a grabbed key, in order.
    std::vector<std::string> calls;

    HotkeyResult grab(std::string_view name, std::function<void()> onPress) override {
        release();
        calls.emplace_back(name);
        const std::optional<HotkeyKey> key = parseHotkey(name);
        if (!key)
            return HotkeyResult::UnknownKey;
        if (answer != HotkeyResult::Grabbed)
            return answer;
        key_ = key;
        onPress_ = std::move(onPress);
        return HotkeyResult::Grabbed;
    }

    void release() override {
        if (!key_)
            return;
        calls.emplace_back("release");
        key_.reset();
        onPress_ = nullptr;
    }

    // The key grabbed now, if any.
    const std::optional<HotkeyKey>& grabbed() const { return key_; }

    // The user presses the key the setting `name` names: it calls the callback when that
    // key is the grabbed one. It calls at once, where the real one calls from the event
    // loop, so a test sees the effects when press returns.
    void press(std::string_view name) {
        if (key_ && parseHotkey(name) == key_) {
            const std::function<void()> onPress = onPress_;
            onPress();
        }
    }

  private:
    std::optional<HotkeyKey> key_;
    std::function<void()> onPress_;
};
