#include "shell/save_report.h"

#include "shell/dialogs.h"
#include "text/files.h"

#include <utility>

void SaveReport::finished(int error, const Text& path) {
    if (error == 0) {
        told_ = false;
        return;
    }
    if (std::exchange(told_, true))
        return;
    ShowMessage(what_ + "无法保存：" + ErrorText(error) + "。\r\n" + file_ + "保持原样：" + path,
                MB_OK | MB_EXCLAMATION, "错误！");
}
