#pragma once
// Checks of a window against its form: every control with its name, kind, geometry,
// caption and visibility, and labels wide enough for their fixed texts.

#include "shell/controls.h"
#include "shell/qt_text.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <vector>

struct ControlRow {
    const char* name;
    const char* kind; // Qt class name
    QRect geometry;
    Text caption;
    bool visibleToUser = true;
};

inline void checkControls(QWidget* window, const std::vector<ControlRow>& rows) {
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto* control = window->findChild<QWidget*>(toQt(row.name));
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->inherits(row.kind)) << control->metaObject()->className();
        // A label may be wider or higher than its form says, where its text needs it.
        if (qobject_cast<QLabel*>(control)) {
            EXPECT_EQ(control->pos(), row.geometry.topLeft());
            EXPECT_GE(control->width(), row.geometry.width());
            EXPECT_GE(control->height(), row.geometry.height());
        } else {
            EXPECT_EQ(control->geometry(), row.geometry);
        }
        if (!row.caption.empty()) {
            EXPECT_EQ(caption(control), row.caption);
        }
        // Seen by the user: shown, and lying inside its parent's area.
        const bool seen =
            control->isVisible() && control->parentWidget()->rect().intersects(control->geometry());
        EXPECT_EQ(seen, row.visibleToUser);
    }
}

// Expects every label of the window with a fixed text to show all of it in the font it
// is drawn with (the installed CJK font for the Chinese characters); returns how many
// labels were measured.
inline int checkFixedTextsFit(QWidget* window) {
    int measured = 0;
    for (QLabel* lab : window->findChildren<QLabel*>()) {
        if (lab->text().isEmpty())
            continue;
        SCOPED_TRACE(lab->objectName().toStdString() + ": " + lab->text().toStdString());
        const QRect needed = lab->fontMetrics().boundingRect(
            QRect(0, 0, lab->wordWrap() ? lab->width() : 100000, 100000),
            int(lab->alignment()) | (lab->wordWrap() ? Qt::TextWordWrap : 0), lab->text());
        EXPECT_LE(needed.width(), lab->width());
        EXPECT_LE(needed.height(), lab->height());
        ++measured;
    }
    return measured;
}
