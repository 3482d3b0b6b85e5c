#include "shell/forms.h"

#include "shell/form_builders.h"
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

std::function<QImage(const Bytes&)> pictureDecoder = [](const Bytes& bytes) {
    QImage image;
    image.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    return image;
};

// The open windows and the factories of the windows other than the main one, by FormId.
std::array<QPointer<Form>, 3> openForms;
std::array<FormFactory, 3> factories;

std::size_t slot(FormId id) {
    return static_cast<std::size_t>(id);
}

QAction* menuItem(QMenu* menu, const Text& text, bool checkable = false) {
    QAction* action = menu->addAction(toQt(text));
    action->setObjectName(toQt(text));
    action->setCheckable(checkable);
    QObject::connect(action, &QAction::triggered, action,
                     [text] { raiseEvent(FormId::Main, text, Event::Selected); });
    return action;
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace

void setPictureDecoder(std::function<QImage(const Bytes&)> decoder) {
    pictureDecoder = std::move(decoder);
}

Form::Form(FormId id, QWidget* owner, int width, int height) : QWidget(owner), id_(id) {
    resize(width, height);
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

void Form::setBackgroundPicture(const Bytes& bytes) {
    picture_ = bytes;
    image_ = bytes.empty() ? QImage() : pictureDecoder(bytes);
    update();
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

void Form::mousePressEvent(QMouseEvent* event) {
    // The window can be dragged by pressing anywhere on it, not only on a title bar.
    if (draggable_ && event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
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
    raiseEvent(id_, {}, Event::PositionChanged);
}

MainForm::MainForm() : Form(FormId::Main, nullptr, 663, 431) {
    setObjectName(u"主窗口"_qs);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setTitle("Tovrik自动喊话助手   Linux 版 · 挂机也有好音乐");
    // The end of the program normally never returns here; where it does (tests), the
    // closed main window is gone like the other two, with the lyrics window it owns.
    setAttribute(Qt::WA_DeleteOnClose);
    setDraggable(true);

    标签1 = label(this, "标签1", 8, 8, 296, 24, "Kelvo求生自动挂机喊话软件");
    分组框1 = group(this, "分组框1", 8, 40, 352, 156, "设置定位");
    标签2 = label(分组框1, "标签2", 8, 12, 312, 24,
                  "X数值从小到大即电脑桌面从左到右，Y从小到大即从上到下");
    标签21 = label(分组框1, "标签21", 16, 45, 88, 20, "开始按钮定位：");
    测试_x = edit(分组框1, "测试_x", 130, 45, 37, 20, "80");
    标签3 = label(分组框1, "标签3", 112, 44, 16, 24, "X");
    测试_y = edit(分组框1, "测试_y", 200, 45, 43, 20, "700");
    标签4 = label(分组框1, "标签4", 184, 44, 16, 24, "Y");
    定位1 = button(分组框1, "定位1", 257, 44, 71, 21, "定位测试");
    标签5 = label(分组框1, "标签5", 16, 84, 88, 24, "退出按钮定位：");
    测试_a = edit(分组框1, "测试_a", 128, 84, 40, 24, "700");
    标签6 = label(分组框1, "标签6", 112, 84, 8, 24, "X");
    测试_b = edit(分组框1, "测试_b", 200, 84, 40, 24, "420");
    标签7 = label(分组框1, "标签7", 184, 84, 16, 24, "Y");
    定位2 = button(分组框1, "定位2", 256, 84, 72, 24, "定位测试");
    标签8 = label(分组框1, "标签8", 16, 116, 80, 24, "确定按钮定位：");
    qr_c = edit(分组框1, "qr_c", 128, 116, 40, 24, "600");
    标签9 = label(分组框1, "标签9", 112, 116, 8, 24, "X");
    qr_d = edit(分组框1, "qr_d", 200, 116, 40, 24, "400");
    标签10 = label(分组框1, "标签10", 184, 116, 16, 24, "Y");
    定位3 = button(分组框1, "定位3", 256, 116, 72, 24, "定位测试");
    // Lies below the group box's height: clipped, never seen, never ticked.
    点击_鼠标轨迹 =
        place(new QCheckBox(分组框1), "点击_鼠标轨迹", 263, 229, 101, 24, "启用鼠标轨迹");
    编辑框1 = edit(this, "编辑框1", 256, 104, 48, 16, "1.0");
    分组框2 = group(this, "分组框2", 8, 216, 344, 128, "使用说明");
    标签11 =
        label(分组框2, "标签11", 8, 16, 328, 104,
              "自动挂机喊话教程：\r\n\r\n第一步：调试各个按钮的鼠标位置\r\n\r\n"
              "第二步：选择自己要播放的音乐，先双击播放再按暂停\r\n\r\n第三步：点击按钮 启动软件");
    标签11->setWordWrap(true);
    fitToText(标签11);
    启动 = button(this, "启动", 32, 352, 96, 24, "启动软件");
    按钮3 = button(this, "按钮3", 248, 352, 88, 24, "官方QQ群");
    时钟2 = new FormTimer(this, "时钟2");
    时钟3 = new FormTimer(this, "时钟3");

    隐藏按钮 = place(new PictureButton(this, PictureButton::Picture::Minimise), "隐藏按钮", 593, 0,
                     25, 18);
    关闭按钮 =
        place(new PictureButton(this, PictureButton::Picture::Close), "关闭按钮", 620, 0, 38, 18);
    换肤标签 = tlabel(this, "换肤标签", 553, 4, 32, 16, "换肤");
    歌曲名标签 = tlabel(this, "歌曲名标签", 383, 26, 248, 16, "等待播放");
    时间标签 = tlabel(this, "时间标签", 485, 40, 48, 24, "00:00");
    总时间标签 = tlabel(this, "总时间标签", 616, 64, 32, 16, "00:00");
    歌曲进度条 = slider(this, "歌曲进度条", 365, 72, 288, 16, 0);
    透明标签1 = tlabel(this, "透明标签1", 520, 88, 40, 24, "音量：");
    音量大小 = slider(this, "音量大小", 560, 94, 88, 16, 30);
    上一曲按钮 = button(this, "上一曲按钮", 376, 120, 48, 24, "上一曲");
    播放 = button(this, "播放", 437, 120, 45, 24, "播放");
    暂停 = button(this, "暂停", 504, 120, 48, 24, "停止");
    下一曲按钮 = button(this, "下一曲按钮", 567, 117, 45, 27, "下一曲");
    添加按钮 = button(this, "添加按钮", 370, 160, 70, 30, "添加歌曲");
    删除按钮 = button(this, "删除按钮", 456, 160, 72, 30, "删除歌曲");
    模式按钮 = button(this, "模式按钮", 536, 161, 64, 30, "模式选择");
    歌词标签 = tlabel(this, "歌词标签", 616, 157, 32, 24, "歌词");
    列表框1 = place(new ListBox(this), "列表框1", 367, 192, 284, 192);
    playerTimer = new FormTimer(this, "时钟1");

    添加 = new QMenu(toQt("添加"), this);
    删除 = new QMenu(toQt("删除"), this);
    模式 = new QMenu(toQt("模式"), this);
    添加文件 = menuItem(添加, "添加文件");
    添加文件夹 = menuItem(添加, "添加文件夹");
    删除选中项目 = menuItem(删除, "删除选中项目");
    删除所有项目 = menuItem(删除, "删除所有项目");
    单曲循环 = menuItem(模式, "单曲循环", true);
    列表循环 = menuItem(模式, "列表循环", true);
    顺序播放 = menuItem(模式, "顺序播放", true);
    随机播放 = menuItem(模式, "随机播放", true);
    顺序播放->setChecked(true);

    connect(关闭按钮, &QToolButton::clicked, this, [] { endProgram(); });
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
    raiseEvent(FormId::Main, "拖放对象1", Event::FilesDropped, {0, dropped});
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

void LoadForm(FormId id, QWidget* owner, bool modal) {
    if (form(id))
        return;
    Form* created = nullptr;
    if (id == FormId::Main)
        created = new MainForm();
    else if (factories[slot(id)])
        created = factories[slot(id)](owner);
    if (!created)
        return;
    openForms[slot(id)] = created;
    // The main window stays until the program ends; the others count as gone once closed.
    if (id != FormId::Main)
        QObject::connect(created, &Form::closed, [id] { openForms[slot(id)] = nullptr; });
    centreOnScreen(created);
    if (modal)
        created->setWindowModality(Qt::ApplicationModal);
    created->show();
    raiseEvent(id, {}, Event::Created);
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
