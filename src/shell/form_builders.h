#pragma once
// The builders of a window's controls (in its constructor, or in an owner's panel of
// the main window): each names the control with its form name, places it in its parent
// and gives it its initial caption.

#include "shell/controls.h"
#include "shell/qt_text.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>

template <class W>
W* place(W* control, const char* name, int left, int top, int width, int height,
         const Text& text = {}) {
    control->setObjectName(toQt(name));
    control->setGeometry(left, top, width, height);
    if (!text.empty())
        setCaption(control, text);
    return control;
}

// The forms were laid out for another system's font: a label whose fixed text does
// not fit in the font it is shown with is made as wide (and as high) as its text, from
// its own left and top edge.
template <class L> L* fitToText(L* lab) {
    const QRect needed = lab->fontMetrics().boundingRect(
        QRect(0, 0, lab->wordWrap() ? lab->width() : 100000, 100000),
        int(lab->alignment()) | (lab->wordWrap() ? Qt::TextWordWrap : 0), lab->text());
    lab->resize(std::max(lab->width(), needed.width()), std::max(lab->height(), needed.height()));
    return lab;
}

QPushButton* button(QWidget* parent, const char* name, int l, int t, int w, int h,
                    const Text& text);
// The same, with `clicked` run on each click.
template <class Handler>
QPushButton* button(QWidget* parent, const char* name, int l, int t, int w, int h, const Text& text,
                    Handler clicked) {
    QPushButton* b = button(parent, name, l, t, w, h, text);
    QObject::connect(b, &QPushButton::clicked, b, std::move(clicked));
    return b;
}
// Static text that lets mouse presses through to the window.
QLabel* label(QWidget* parent, const char* name, int l, int t, int w, int h, const Text& text);
TransparentLabel* tlabel(QWidget* parent, const char* name, int l, int t, int w, int h,
                         const Text& text = {});
QLineEdit* edit(QWidget* parent, const char* name, int l, int t, int w, int h, const Text& text);
// A horizontal slider over 0..100 at `position`.
QSlider* slider(QWidget* parent, const char* name, int l, int t, int w, int h, int position);
QGroupBox* group(QWidget* parent, const char* name, int l, int t, int w, int h, const Text& text);
