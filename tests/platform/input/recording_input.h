#pragma once
// An input layer that records what the program does with the pointer, the buttons and
// the keys, with the time of each step, on a desktop of a given size.

#include "platform/input/input.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct InputRecord {
    std::int64_t time = 0;
    // "place 80,700", "down left", "up right", "key down 0x1B", "activate 80,700", ...
    std::string what;
    bool operator==(const InputRecord&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const InputRecord& record) {
    return out << record.time << " " << record.what;
}

class RecordingInput : public Input {
  public:
    explicit RecordingInput(ScreenPoint desktop = {1280, 1024}) : desktop_(desktop) {}

    // Where the time of each record comes from; 0 without one.
    std::function<std::int64_t()> now;
    // Runs after each placement the program makes, with the pointer already there.
    std::function<void()> afterPlace;
    std::vector<InputRecord> records;

    ScreenPoint pointer() override { return pointer_; }
    ScreenPoint screenSize() override { return desktop_; }
    void placePointer(int x, int y) override {
        // Like the window system, keep the pointer on the desktop.
        pointer_ = {std::clamp(x, 0, desktop_.x - 1), std::clamp(y, 0, desktop_.y - 1)};
        note("place " + std::to_string(pointer_.x) + "," + std::to_string(pointer_.y));
        if (afterPlace)
            afterPlace();
    }
    void button(MouseButton button, bool down) override {
        note(std::string(down ? "down " : "up ") +
             (button == MouseButton::Left ? "left" : "right"));
    }
    void key(int virtualKey, bool down) override {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", virtualKey);
        note(std::string(down ? "key down " : "key up ") + code);
    }
    void activateWindowAt(int x, int y) override {
        note("activate " + std::to_string(x) + "," + std::to_string(y));
    }

    // The user's own hand on the mouse: moves the pointer without a record.
    void userMoves(int x, int y) { pointer_ = {x, y}; }
    // Adds a record of something else that happened, in order with the input.
    void note(const std::string& what) { records.push_back({now ? now() : 0, what}); }
    // The records whose text begins with `prefix`.
    std::vector<InputRecord> recordsOf(const std::string& prefix) const {
        std::vector<InputRecord> found;
        for (const InputRecord& record : records)
            if (record.what.rfind(prefix, 0) == 0)
                found.push_back(record);
        return found;
    }

  private:
    ScreenPoint desktop_;
    ScreenPoint pointer_;
};
