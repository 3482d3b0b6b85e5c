#pragma once
// A key held down for as long as the program asks: a voice chat's push-to-talk key, held
// while the music plays into the virtual microphone. The program uses a guard process of
// its own (key_guard.h), so the key never stays down after the program ends; tests use a
// recording double.

class KeyHolder {
  public:
    virtual ~KeyHolder() = default;
    // Puts the key down; false when it could not be (the key stays up then).
    [[nodiscard]] virtual bool press() = 0;
    // Lets the key go that press() put down.
    virtual void release() = 0;
};
