#include "shell/controls.h"

#include "shell/dialogs.h"
#include "shell/qt_text.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QStyle>

namespace {

// Non-editable captions keep the program's bytes exactly as written (a caption may hold
// CR LF line breaks, which the widget shows as plain line breaks).
const char* const kCaptionProperty = "tovrikCaption";

QString displayText(const Text& text) {
    return toQt(text).replace(u"\r\n"_qs, u"\n"_qs);
}

} // namespace

Text caption(const QWidget* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return fromQt(edit->text());
    QVariant stored = control->property(kCaptionProperty);
    if (stored.isValid())
        return stored.toByteArray().toStdString();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return fromQt(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return fromQt(button->text());
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return fromQt(group->title());
    return {};
}

void setCaption(QWidget* control, const Text& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(toQt(text));
        return;
    }
    control->setProperty(kCaptionProperty, QByteArray::fromStdString(text));
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(displayText(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(displayText(text));
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(displayText(text));
}

QColor toQColor(int rgb) {
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

int fromQColor(const QColor& colour) {
    return colour.red() | colour.green() << 8 | colour.blue() << 16;
}

TransparentLabel::TransparentLabel(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setTextColour(0);
}

void TransparentLabel::setTextColour(int rgb) {
    textColour_ = rgb & 0xFFFFFF;
    // A palette entry rather than a style sheet of its own: the label needs no more, and
    // a widget style sheet costs a style sheet engine and a polish per label and change.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, toQColor(textColour_));
    setPalette(colours);
}

void TransparentLabel::mousePressEvent(QMouseEvent* event) {
    const bool bound = isSignalConnected(QMetaMethod::fromSignal(&TransparentLabel::pressed));
    if (event->button() == Qt::LeftButton && bound) {
        event->accept();
        emit pressed();
        return;
    }
    event->ignore();
}

PictureButton::PictureButton(QWidget* parent, Picture picture) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setIcon(style()->standardIcon(picture == Picture::Close ? QStyle::SP_TitleBarCloseButton
                                                            : QStyle::SP_TitleBarMinButton));
}

// The rows of a ListBox: the program's texts, each converted when the view asks.
class ListRows : public QAbstractListModel {
  public:
    using QAbstractListModel::QAbstractListModel;
    Array<Text> rows;

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : rows.count();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows.count())
            return {};
        return toQt(rows[index.row() + 1]);
    }

    // One insertion for all of them: the view lays itself out once, not once a row.
    void add(const Array<Text>& texts) {
        if (texts.empty())
            return;
        beginInsertRows({}, rows.count(), rows.count() + texts.count() - 1);
        for (const Text& text : texts)
            rows.add(text);
        endInsertRows();
    }
    void remove(int row) {
        beginRemoveRows({}, row, row);
        rows.remove(row + 1);
        endRemoveRows();
    }
    void replace(Array<Text> all) {
        beginResetModel();
        rows = std::move(all);
        endResetModel();
    }
};

ListBox::ListBox(QWidget* parent) : QListView(parent), rows_(new ListRows(this)) {
    setModel(rows_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line: the view need not measure a million rows.
    setUniformItemSizes(true);
}

int ListBox::count() const {
    return rows_->rows.count();
}

Text ListBox::rowText(int row) const {
    return row >= 0 && row < count() ? rows_->rows[row + 1] : Text{};
}

void ListBox::addRow(const Text& text) {
    rows_->add({text});
}

void ListBox::addRows(const Array<Text>& texts) {
    rows_->add(texts);
}

bool ListBox::removeRow(int row) {
    if (row < 0 || row >= count())
        return false;
    rows_->remove(row);
    return true;
}

void ListBox::setRows(Array<Text> rows) {
    rows_->replace(std::move(rows));
}

int ListBox::selection() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.constFirst().row();
}

void ListBox::setSelection(int rowIndex) {
    if (rowIndex < 0 || rowIndex >= count()) {
        clearSelection();
        return;
    }
    const QModelIndex index = rows_->index(rowIndex);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void ListBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore(); // Esc belongs to the window
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QListView::keyPressEvent(event);
    if (enter)
        emit enterTyped();
}

ColourPicker::ColourPicker(QWidget* parent) : QPushButton(parent) {
    setColour(0);
    connect(this, &QPushButton::clicked, this, [this] {
        QColor chosen = QColorDialog::getColor(toQColor(colour_), window());
        if (chosen.isValid())
            setColour(fromQColor(chosen));
    });
}

void ColourPicker::setColour(int rgb) {
    colour_ = rgb & 0xFFFFFF;
    setStyleSheet(u"QPushButton { background: %1; border: 1px solid gray; }"_qs.arg(
        toQColor(colour_).name()));
}

FormTimer::FormTimer(QWidget* form, const char* name) : QObject(form) {
    setObjectName(toQt(name));
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &FormTimer::ticked);
}

void FormTimer::setInterval(int ms) {
    interval_ = ms > 0 ? ms : 0;
    if (interval_ == 0)
        timer_.stop();
    else
        timer_.start(interval_);
}

bool OpenFileDialog(CommonDialog& dialog, QWidget* owner) {
    Text chosen = dialogs().openFile(dialog.title, dialog.filter, owner);
    if (chosen.empty())
        return false;
    dialog.fileName = chosen;
    return true;
}
