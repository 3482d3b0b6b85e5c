#include "shell/forms.h"

#include "shell/qt_file_names.h"
#include "shell/qt_text.h"
#include "shell/runtime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDropEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QWindow>
#include <array>

namespace {

std::function<QImage(const Bytes&, QSize)> pictureDecoder = [](const Bytes& bytes, QSize) {
    QImage image;
    image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    return image;
};
std::function<void(Form&)> formDresser;

// The open windows and the factories of the windows other than the main one, by FormId.
std::array<QPointer<Form>, 3> openForms;
std::array<FormFactory, 3> factories;
std::vector<PanelBuilder> mainWindowPanels;

std::size_t slot(FormId id) {
    return static_cast<std::size_t>(id);
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace

void setPictureDecoder(std::function<QImage(const Bytes&, QSize)> decoder) {
    pictureDecoder = std::move(decoder);
}

void setFormDresser(std::function<void(Form&)> dresser) {
    formDresser = std::move(dresser);
}

Form::Form(FormId id, QWidget* owner, int width, int height) : QWidget(owner), id_(id) {
    // The controls stand where the form puts them: the windows keep their size. A window
    // of fixed size is also one that a tiling compositor (sway) floats rather than tiles.
    setFixedSize(width, height);
}

void Form::keyPressEvent(QKeyEvent* event) {
    // Esc closes the window, as its close control does; controls pass Esc up to here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form::setTitle(const Text& title) {
    title_ = title;
    // Qt puts the application's name on a window whose title is empty; a blank keeps
    // an untitled window untitled.
    setWindowTitle(title.empty() ? u" "_qs : toQt(title));
}

const Bytes& Form::backgroundPicture() const {
    static const Bytes none;
    return picture_ ? *picture_ : none;
}

void Form::setBackgroundPicture(const Bytes& bytes) {
    shareBackgroundPicture(std::make_shared<const Bytes>(bytes));
}

void Form::shareBackgroundPicture(std::shared_ptr<const Bytes> bytes) {
    picture_ = std::move(bytes);
    decodeBackground();
    update();
}

QSize Form::pictureSize() const {
    return size() * devicePixelRatio();
}

void Form::decodeBackground() {
    // Windows keep their size, so the picture is decoded once for it.
    const Bytes& bytes = backgroundPicture();
    image_ = bytes.empty() ? QImage() : pictureDecoder(bytes, pictureSize());
}

WindowState Form::state() const {
    return isMinimized() ? WindowState::Minimised : WindowState::Normal;
}

void Form::setState(WindowState state) {
    if (state == WindowState::Minimised)
        showMinimized();
    else
        showNormal();
}

int Form::left() const {
    return frameGeometry().x();
}
int Form::top() const {
    return frameGeometry().y();
}
int Form::outerWidth() const {
    return frameGeometry().width();
}
int Form::outerHeight() const {
    return frameGeometry().height();
}

void Form::paintEvent(QPaintEvent*) {
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), image_);
}

void Form::startUserMove() {
    if (!windowHandle())
        return;
    emit userMoveStarted();
    windowHandle()->startSystemMove();
}

void Form::mousePressEvent(QMouseEvent* event) {
    // The window can be dragged by pressing anywhere on it, not only on a title bar.
    if (draggable_ && event->button() == Qt::LeftButton && windowHandle()) {
        startUserMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Form::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void Form::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    raiseEvent(id_, Event::PositionChanged);
}

MainForm::MainForm() : Form(FormId::Main, nullptr, 663, 431) {
    setObjectName(u"主窗口"_qs);
    // The window draws its own caption: the player's minimise and close buttons at its
    // top right, and it moves when dragged anywhere. A window manager's frame would add a
    // second title bar of its own, different under each desktop; without one the
    // window's outer edges are its own, and the lyrics window docks to them exactly. The
    // window manager still minimises, moves and closes it from the keyboard, and the
    // hints keep its minimise and close functions.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setTitle("Tovrik自动喊话助手   Linux 版 · 挂机也有好音乐");
    setWearsSkin(true);
    // The end of the program normally never returns here; where it does (tests), the
    // closed main window is gone like the other two, with the lyrics window it owns.
    setAttribute(Qt::WA_DeleteOnClose);
    setDraggable(true);
}

void MainForm::acceptFileDrops() {
    setAcceptDrops(true);
}

void MainForm::closeEvent(QCloseEvent* event) {
    // Closing the main window in any way ends the program at once.
    event->accept();
    endProgram();
}

void MainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainForm::dropEvent(QDropEvent* event) {
    // One file arrives as its path; several as every path followed by CR LF.
    const Array<Text> files = droppedFiles(*event->mimeData());
    Text dropped;
    for (const Text& file : files) {
        dropped += file;
        if (files.count() > 1)
            dropped += "\r\n";
    }
    event->acceptProposedAction();
    raiseEvent(FormId::Main, Event::FilesDropped, {dropped});
}

MainForm& mainForm() {
    return *static_cast<MainForm*>(openForms[slot(FormId::Main)].data());
}

Form* form(FormId id) {
    return openForms[slot(id)].data();
}

void setFormFactory(FormId id, FormFactory factory) {
    factories[slot(id)] = std::move(factory);
}

void setMainWindowPanels(std::vector<PanelBuilder> panels) {
    mainWindowPanels = std::move(panels);
}

void LoadForm(FormId id, QWidget* owner, bool modal) {
    if (form(id))
        return;
    Form* created = nullptr;
    if (id == FormId::Main) {
        created = new MainForm();
        for (const PanelBuilder& build : mainWindowPanels)
            build(*created);
    } else if (factories[slot(id)])
        created = factories[slot(id)](owner);
    if (!created)
        return;
    if (formDresser)
        formDresser(*created);
    openForms[slot(id)] = created;
    // The main window stays until the program ends; the others count as gone once closed.
    if (id != FormId::Main)
        QObject::connect(created, &Form::closed, [id] { openForms[slot(id)] = nullptr; });
    // A window that its factory placed already stands where it belongs.
    if (!created->testAttribute(Qt::WA_Moved))
        centreOnScreen(created);
    if (modal)
        created->setWindowModality(Qt::ApplicationModal);
    created->show();
    raiseEvent(id, Event::Created);
    if (modal && form(id) == created) {
        QEventLoop loop;
        QObject::connect(created, &Form::closed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void CloseForm(FormId id) {
    if (Form* f = form(id))
        f->close();
}

bool FormExists(FormId id) {
    return form(id) != nullptr;
}

void MoveControl(QWidget* target, std::optional<int> left, std::optional<int> top,
                 std::optional<int> width, std::optional<int> height) {
    if (target->isWindow()) {
        QRect frame = target->frameGeometry();
        target->move(left.value_or(frame.x()), top.value_or(frame.y()));
    } else {
        target->move(left.value_or(target->x()), top.value_or(target->y()));
    }
    if (width || height)
        target->resize(width.value_or(target->width()), height.value_or(target->height()));
}

void PopupMenu(QMenu* menu, int x, int y) {
    menu->popup(QPoint(x, y));
}

int ListCount(const ListBox* list) {
    return list->count();
}

Text ListItemText(const ListBox* list, int row) {
    return list->rowText(row);
}

int ListAdd(ListBox* list, const Text& text) {
    list->addRow(text);
    return list->count() - 1;
}

bool ListDelete(ListBox* list, int row) {
    return list->removeRow(row);
}

void ListClear(ListBox* list) {
    list->setRows({});
}

void ListSetRows(ListBox* list, Array<Text> rows) {
    list->setRows(std::move(rows));
}

void RegisterDropTarget(MainForm& window) {
    window.acceptFileDrops();
}

void OpenUrl(const Text& address) {
    QDesktopServices::openUrl(QUrl(toQt(address)));
}
