#pragma once
// The window mechanism and the main window, built from its fixed form. Members carry
// the controls' form names; so does each control's objectName. The other windows are
// built by their owners through a factory.

#include "shell/controls.h"
#include "shell/events.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QWidget>
#include <functional>
#include <optional>

enum class WindowState { Normal, Minimised };

class Form : public QWidget {
    Q_OBJECT
  public:
    Form(FormId id, QWidget* owner, int width, int height);
    FormId id() const { return id_; }

    // The title as the program wrote it, byte for byte (the title marquee rotates bytes).
    const Text& title() const { return title_; }
    void setTitle(const Text& title);

    // Background picture: the bytes of a picture file, drawn to fill the window. Bytes
    // that do not decode leave the form's own background.
    const Bytes& backgroundPicture() const { return picture_; }
    void setBackgroundPicture(const Bytes& bytes);

    WindowState state() const;
    void setState(WindowState state);

    // Window geometry in screen pixels (the outer frame).
    int left() const;
    int top() const;
    int outerWidth() const;
    int outerHeight() const;

  signals:
    // The window has closed; it is destroyed soon after and no longer counts as existing.
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void setDraggable(bool draggable) { draggable_ = draggable; }

  private:
    FormId id_;
    Text title_;
    Bytes picture_;
    QImage image_;
    bool draggable_ = false;
};

// How picture bytes become an image; the appearance subsystem installs its decoders.
// A null image means "not a picture".
void setPictureDecoder(std::function<QImage(const Bytes&)> decoder);

class MainForm : public Form {
    Q_OBJECT
  public:
    explicit MainForm();

    // The AFK panel
    QLabel* 标签1;
    QGroupBox* 分组框1;
    QLabel *标签2, *标签21, *标签3, *标签4, *标签5, *标签6, *标签7, *标签8, *标签9, *标签10;
    QLineEdit *测试_x, *测试_y, *测试_a, *测试_b, *qr_c, *qr_d;
    QPushButton *定位1, *定位2, *定位3;
    QCheckBox* 点击_鼠标轨迹;
    QLineEdit* 编辑框1;
    QGroupBox* 分组框2;
    QLabel* 标签11;
    QPushButton *启动, *按钮3;
    FormTimer *时钟2, *时钟3;

    // The player
    PictureButton *隐藏按钮, *关闭按钮;
    TransparentLabel *换肤标签, *歌曲名标签, *时间标签, *总时间标签, *透明标签1, *歌词标签;
    QSlider *歌曲进度条, *音量大小;
    QPushButton *上一曲按钮, *播放, *暂停, *下一曲按钮, *添加按钮, *删除按钮, *模式按钮;
    ListBox* 列表框1;
    CommonDialog 通用对话框1;
    FormTimer* playerTimer; // form name 时钟1: the half-second tick that follows the song

    // The hidden top-level menu entries and their items
    QMenu *添加, *删除, *模式;
    QAction *添加文件, *添加文件夹, *删除选中项目, *删除所有项目;
    QAction *单曲循环, *列表循环, *顺序播放, *随机播放;

    // After registration, files dragged onto the window raise 拖放对象1's event.
    void acceptFileDrops();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The windows. The main window exists from LoadForm(FormId::Main) to the end of the
// program; the others exist while open (nullptr otherwise).
MainForm& mainForm();
Form* form(FormId id);

// Builds the window `id` (not the main window, which the shell builds) as a child of
// `owner`; its owner registers it at start-up.
using FormFactory = std::function<Form*(QWidget* owner)>;
void setFormFactory(FormId id, FormFactory factory);

// Creates and shows the window, raising its created event; a modal window returns
// after it has closed. An existing window is not created twice; a window without a
// factory is not created at all.
void LoadForm(FormId id, QWidget* owner, bool modal);
// Closes and destroys the window; closing the main window ends the program.
void CloseForm(FormId id);
bool FormExists(FormId id);
// Moves and resizes a window (screen pixels, outer frame) or a control; an omitted
// value keeps the current one.
void MoveControl(QWidget* target, std::optional<int> left, std::optional<int> top,
                 std::optional<int> width = {}, std::optional<int> height = {});
// Pops the menu's items up with its top-left corner at screen point (x, y).
void PopupMenu(QMenu* menu, int x, int y);
int ListCount(const ListBox* list);
Text ListItemText(const ListBox* list, int row);
int ListAdd(ListBox* list, const Text& text);
bool ListDelete(ListBox* list, int row);
void ListClear(ListBox* list);
// Replaces every row at once (a loaded playlist of any length).
void ListSetRows(ListBox* list, Array<Text> rows);
void RegisterDropTarget(MainForm& window);
// Asks the desktop to open the address with its default program.
void OpenUrl(const Text& address);
