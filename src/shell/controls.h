#pragma once
// The control kinds of the forms that Qt has no exact counterpart for, and the
// property access that handlers use on every control. Every control carries its form
// name as objectName; its owner connects its handlers to the control's signals.

#include "text/text.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

// Caption of a label, button, group box or check box; content of an edit box.
Text caption(const QWidget* control);
void setCaption(QWidget* control, const Text& text);

// Static text drawn without a background over the window's picture. A left press on a
// label whose `pressed` is connected is the label's; any other press goes through to
// the window, which can then be dragged.
class TransparentLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TransparentLabel(QWidget* parent);
    int textColour() const { return textColour_; } // RGB, red in the low byte
    void setTextColour(int rgb);
    int textColourSwitch() const { return textColourSwitch_; }
    void setTextColourSwitch(int value) { textColourSwitch_ = value; }

  signals:
    void pressed();

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    int textColour_ = 0;
    int textColourSwitch_ = 0;
};

// Button drawn from a picture; no caption.
class PictureButton : public QToolButton {
    Q_OBJECT
  public:
    enum class Picture { Close, Minimise };
    PictureButton(QWidget* parent, Picture picture);
};

class ListRows;

// A list of text rows with one selected row. The rows are kept as the program's texts
// and converted for the screen only when shown, so a list of a million rows is filled
// at once.
class ListBox : public QListView {
    Q_OBJECT
  public:
    explicit ListBox(QWidget* parent);
    int count() const;
    // The row's text; empty for a row that does not exist.
    Text rowText(int row) const;
    void addRow(const Text& text);
    // Appends the rows in the order given.
    void addRows(const Array<Text>& texts);
    bool removeRow(int row);
    // Replaces every row.
    void setRows(Array<Text> rows);
    // 0-based selected row, -1 for none; writing selects the row.
    int selection() const;
    void setSelection(int row);

  signals:
    // Return or Enter was typed on the list (after the list moved its selection).
    void enterTyped();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    ListRows* rows_;
};

// Shows one RGB colour and lets the user choose another.
class ColourPicker : public QPushButton {
    Q_OBJECT
  public:
    explicit ColourPicker(QWidget* parent);
    int colour() const { return colour_; } // RGB, red in the low byte
    void setColour(int rgb);

  private:
    int colour_ = 0;
};

// Invisible; ticks every interval milliseconds while the interval is above 0. The
// interval is written from the user-interface thread only (the lyric search posts its
// writes there).
class FormTimer : public QObject {
    Q_OBJECT
  public:
    FormTimer(QWidget* form, const char* name);
    int interval() const { return interval_; }
    void setInterval(int ms); // 0 stops

  signals:
    void ticked();

  private:
    QTimer timer_;
    int interval_ = 0;
};

// The open-file dialog control: type, title and filter are set before the dialog runs,
// the chosen file name is read after it returned true.
struct CommonDialog {
    int type = 0;
    Text title;
    Text filter;
    Text fileName;
};
[[nodiscard]] bool OpenFileDialog(CommonDialog& dialog, QWidget* owner = nullptr);

// Colour conversions between the program's RGB ints and Qt.
QColor toQColor(int rgb);
int fromQColor(const QColor& colour);
