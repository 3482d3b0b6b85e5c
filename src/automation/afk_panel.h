#pragma once
// The unattended script's panel of the main window: the calibration rows with their
// 定位测试 buttons, the trajectory switch, the instructions and 启动. Automation-internal
// (and for its tests).

#include "shell/controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

namespace automation {

struct AfkPanel {
    QLabel* 标签1 = nullptr; // the title; the pointer trajectory writes its direction here
    QGroupBox* 分组框1 = nullptr;
    QLabel *标签2 = nullptr, *标签21 = nullptr, *标签3 = nullptr, *标签4 = nullptr,
           *标签5 = nullptr, *标签6 = nullptr, *标签7 = nullptr, *标签8 = nullptr, *标签9 = nullptr,
           *标签10 = nullptr;
    // The calibrated positions: start (x, y), exit (a, b) and confirm (c, d).
    QLineEdit *测试_x = nullptr, *测试_y = nullptr, *测试_a = nullptr, *测试_b = nullptr,
              *qr_c = nullptr, *qr_d = nullptr;
    QPushButton *定位1 = nullptr, *定位2 = nullptr, *定位3 = nullptr;
    QCheckBox* 点击_鼠标轨迹 = nullptr;
    QLineEdit* 编辑框1 = nullptr;
    QGroupBox* 分组框2 = nullptr;
    QLabel* 标签11 = nullptr;
    QPushButton* 启动 = nullptr;
    FormTimer *时钟2 = nullptr, *时钟3 = nullptr;
};

// The panel built last (every pointer null before the first build).
AfkPanel& panel();

} // namespace automation
