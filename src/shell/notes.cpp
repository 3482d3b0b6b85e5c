#include "shell/notes.h"

#include "shell/forms.h"
#include "shell/qt_text.h"

#include <QLabel>
#include <QMouseEvent>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kNotesKept = 3;

// The line at the foot of the main window: a click closes it and forgets its notes.
class NoteLine : public QLabel {
  public:
    explicit NoteLine(QWidget* window) : QLabel(window) {
        setObjectName(u"提示栏"_qs);
        setWordWrap(true);
        setFocusPolicy(Qt::NoFocus);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setToolTip(u"点击关闭提示"_qs);
        // Readable over any skin picture.
        setAutoFillBackground(true);
        setStyleSheet(u"QLabel { background: #fff6c8; color: black; border: 1px solid #c8a000;"
                      " padding: 1px 4px; }"_qs);
        hide();
    }

    std::vector<Text> notes;

    void add(const Text& text) {
        notes.push_back(text);
        if (notes.size() > kNotesKept)
            notes.erase(notes.begin());
        QStringList lines;
        for (const Text& note : notes)
            lines << toQt(note).replace(u"\r\n"_qs, u"\n"_qs);
        setText(lines.join(u'\n'));
        // Placed each time at the window's foot: its size may have changed since.
        const QWidget* window = parentWidget();
        const int width = window->width() - 16;
        const int height = std::min(heightForWidth(width), window->height() / 3);
        setGeometry(8, window->height() - height - 4, width, height);
        raise(); // above the window's controls, inside the window
        show();
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        notes.clear();
        hide();
    }
};

NoteLine* noteLine() {
    Form* window = form(FormId::Main);
    if (!window)
        return nullptr;
    // Only this file makes a child of that name.
    if (auto* line = window->findChild<QLabel*>(u"提示栏"_qs, Qt::FindDirectChildrenOnly))
        return static_cast<NoteLine*>(line);
    return new NoteLine(window);
}

} // namespace

void ShowNote(const Text& text) {
    std::fprintf(stderr, "tovrik: %s\n", toQt(text).toUtf8().constData());
    std::fflush(stderr);
    if (NoteLine* line = noteLine())
        line->add(text);
}

std::vector<Text> notesShown() {
    NoteLine* line = noteLine();
    return line ? line->notes : std::vector<Text>{};
}
