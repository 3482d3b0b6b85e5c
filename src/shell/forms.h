#pragma once
// The window mechanism: forms, the main window made of its owners' panels, and the
// factories through which the owners build the other windows. Each control carries its
// form name as objectName.

#include "shell/controls.h"
#include "shell/events.h"

#include <QImage>
#include <QMenu>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    // that do not decode leave the form's own background. The picture is decoded for
    // the window's size; windows showing the same picture share its bytes.
    const Bytes& backgroundPicture() const;
    std::shared_ptr<const Bytes> sharedBackgroundPicture() const { return picture_; }
    void setBackgroundPicture(const Bytes& bytes);
    void shareBackgroundPicture(std::shared_ptr<const Bytes> bytes);
    // True while the background picture decoded and is drawn.
    bool showsBackgroundPicture() const { return !image_.isNull(); }
    // A window that wears the skin takes the program's picture skin as its background
    // from the dresser (setFormDresser); it says so when it is built.
    bool wearsSkin() const { return wearsSkin_; }
    void setWearsSkin(bool wears) { wearsSkin_ = wears; }

    WindowState state() const;
    void setState(WindowState state);

    // Window geometry in screen pixels (the outer frame).
    int left() const;
    int top() const;
    int outerWidth() const;
    int outerHeight() const;

    // Lets the user move the window with the pointer, as a drag of a title bar does (the
    // window manager's own move); the press that asked for it is the user's.
    void startUserMove();

  signals:
    // The window has closed; it is destroyed soon after and no longer counts as existing.
    void closed();
    // The user has started to move the window (startUserMove).
    void userMoveStarted();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void setDraggable(bool draggable) { draggable_ = draggable; }

  private:
    void decodeBackground();
    QSize pictureSize() const; // the window's size in device pixels

    FormId id_;
    Text title_;
    std::shared_ptr<const Bytes> picture_;
    QImage image_;
    bool wearsSkin_ = false;
    bool draggable_ = false;
};

// How picture bytes become an image for a window of the given size in device pixels
// (a larger picture may come back shrunk to it); the appearance subsystem installs its
// decoders. A null image means "not a picture".
void setPictureDecoder(std::function<QImage(const Bytes&, QSize)> decoder);
// Dresses every window LoadForm builds, the main window included, after its controls
// exist and before it shows; the owner of the windows' look installs it.
void setFormDresser(std::function<void(Form&)> dresser);

// The main window as a bare window: its title, frame, drops and closing. Its controls
// are the panels the subsystems build into it (setMainWindowPanels).
class MainForm : public Form {
    Q_OBJECT
  public:
    explicit MainForm();

    // After registration, files dragged onto the window raise its FilesDropped event.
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

// Builds one subsystem's controls into the main window and connects their handlers.
using PanelBuilder = std::function<void(Form& window)>;
// The panels of the main window, built in the order given each time the main window
// is made: that order is the tab order and the stacking of overlapping controls.
void setMainWindowPanels(std::vector<PanelBuilder> panels);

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
