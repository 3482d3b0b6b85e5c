#pragma once
// The main window's note line as the user sees it: found by its name, and closed as the
// user closes it, with a click.

#include "shell/forms.h"
#include "shell/qt_text.h"

#include <QLabel>
#include <QTest>

inline QLabel* noteLine() {
    return mainForm().findChild<QLabel*>(u"提示栏"_qs);
}

inline void closeNoteLine() {
    if (QLabel* line = noteLine(); line && line->isVisible())
        QTest::mouseClick(line, Qt::LeftButton);
}
