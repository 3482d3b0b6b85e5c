#include "shell/form_builders.h"

QPushButton* button(QWidget* parent, const char* name, int l, int t, int w, int h,
                    const Text& text) {
    return place(new QPushButton(parent), name, l, t, w, h, text);
}

QLabel* label(QWidget* parent, const char* name, int l, int t, int w, int h, const Text& text) {
    auto* lab = place(new QLabel(parent), name, l, t, w, h, text);
    lab->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lab->setAttribute(Qt::WA_TransparentForMouseEvents);
    return fitToText(lab);
}

TransparentLabel* tlabel(QWidget* parent, const char* name, int l, int t, int w, int h,
                         const Text& text) {
    auto* lab = place(new TransparentLabel(parent), name, l, t, w, h, text);
    lab->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return fitToText(lab);
}

QLineEdit* edit(QWidget* parent, const char* name, int l, int t, int w, int h, const Text& text) {
    return place(new QLineEdit(parent), name, l, t, w, h, text);
}

QSlider* slider(QWidget* parent, const char* name, int l, int t, int w, int h, int position) {
    auto* s = place(new QSlider(Qt::Horizontal, parent), name, l, t, w, h);
    s->setRange(0, 100);
    s->setValue(position);
    return s;
}

QGroupBox* group(QWidget* parent, const char* name, int l, int t, int w, int h, const Text& text) {
    return place(new QGroupBox(parent), name, l, t, w, h, text);
}
