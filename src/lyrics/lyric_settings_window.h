#pragma once
// The modal lyric settings window: lyrics folder and the two lyric colours.

#include "shell/forms.h"

#include <QLineEdit>

namespace lyrics {

class LyricSettingsForm : public Form {
    Q_OBJECT
  public:
    explicit LyricSettingsForm(QWidget* owner);

    QLabel *标签1, *标签2, *标签3, *标签4;
    QLineEdit* 编辑框1;
    QPushButton *浏览按钮, *确定按钮, *取消按钮;
    ColourPicker *歌词颜色选择器, *高亮歌词颜色选择器;
};

// The settings window while it is open, nullptr otherwise.
LyricSettingsForm* lyricSettingsForm();

// Registers the window's factory and binds its handlers.
void registerLyricSettingsHandlers();

} // namespace lyrics
