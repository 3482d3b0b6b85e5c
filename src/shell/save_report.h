#pragma once
// How a failed save of one of the program's files reaches the user: told once, with the
// reason, and that the file on disk is kept as it was. The saves after a failure usually
// fail alike and are not told again; a save that works makes the next failure worth
// telling.

#include "text/text.h"

class SaveReport {
  public:
    // `what` is what was not saved ("播放列表"), `file` how the message calls its file
    // ("列表文件").
    SaveReport(Text what, Text file) : what_(std::move(what)), file_(std::move(file)) {}

    // After each save of the file at `path`: 0, or the system's error number.
    void finished(int error, const Text& path);

  private:
    Text what_;
    Text file_;
    bool told_ = false;
};
