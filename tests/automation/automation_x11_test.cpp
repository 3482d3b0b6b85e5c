// The automation handlers on a real X server with the real input layer: the pointer
// lands where the boxes say, the script's click reaches another process's window there,
// and Escape sent to the program's active main window ends the program.

#include "automation/automation.h"
#include "platform/input/input.h"
#include "platform/input/probe_window.h"
#include "platform/input/x11_input.h"
#include "shell/forms.h"
#include "shell/qt_text.h"
#include "shell/runtime.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

// Xlib's macros (None, Bool, ...) clash with Qt's and GoogleTest's names: include it last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

struct Row {
    QPushButton* MainForm::*button;
    QLineEdit* MainForm::*xBox;
    QLineEdit* MainForm::*yBox;
};
const Row kRows[] = {{&MainForm::定位1, &MainForm::测试_x, &MainForm::测试_y},
                     {&MainForm::定位2, &MainForm::测试_a, &MainForm::测试_b},
                     {&MainForm::定位3, &MainForm::qr_c, &MainForm::qr_d}};

class AutomationX11Test : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        registerAutomationHandlers();
        LoadForm(FormId::Main, nullptr, false);
    }
    void SetUp() override { ASSERT_TRUE(desktop.connected()); }
    void TearDown() override { mainForm().点击_鼠标轨迹->setChecked(false); }

    // Types the position into the row's boxes and presses the row's button.
    static void moveWithButton(const Row& row, ScreenPoint to) {
        MainForm& form = mainForm();
        setCaption(form.*row.xBox, ToText(to.x));
        setCaption(form.*row.yBox, ToText(to.y));
        (form.*row.button)->click();
    }

    // A second connection to the display: what the server itself reports.
    X11Input desktop;
};

TEST_F(AutomationX11Test, ThePointerLandsOnTheTypedPosition) {
    struct Case {
        const Row& row;
        bool trajectory;
        ScreenPoint start, target;
    };
    const Case cases[] = {
        {kRows[0], false, {5, 5}, {321, 234}},     {kRows[1], false, {900, 900}, {700, 420}},
        {kRows[2], false, {10, 1000}, {600, 400}}, {kRows[0], true, {100, 700}, {80, 700}},
        {kRows[1], true, {640, 512}, {700, 420}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.trajectory ? "trajectory to " : "jump to ")
                                        << c.target.x << "," << c.target.y);
        mainForm().点击_鼠标轨迹->setChecked(c.trajectory);
        desktop.placePointer(c.start.x, c.start.y);
        moveWithButton(c.row, c.target);
        EXPECT_EQ(desktop.pointer(), c.target);
    }
}

TEST_F(AutomationX11Test, TheScriptsClickReachesTheWindowOfAnotherProcessThere) {
    struct Case {
        const Row& row;
        ScreenPoint target;
        const char* expected;
    };
    const Case cases[] = {{kRows[0], {120, 640}, "button 1 at 120,640"},
                          {kRows[1], {700, 420}, "button 1 at 700,420"},
                          {kRows[2], {1000, 90}, "button 1 at 1000,90"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ProbeWindow probe(c.target.x - 20, c.target.y - 15, 40, 30);
        ASSERT_TRUE(probe.ready());
        moveWithButton(c.row, c.target);
        clickAtPointer();
        EXPECT_EQ(probe.report(), c.expected);
    }
}

// The top-level window of process `pid` whose title begins with `title`, once it is on
// screen; 0 when none appeared in time.
Window viewableWindowOf(Display* display, qint64 pid, const QString& title) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Atom nameAtom = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    auto property = [display](Window window, Atom name, Atom type) {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, window, name, 0, 1024, False, type, &actualType, &format,
                           &count, &after, &data);
        std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
        return data ? QByteArray(reinterpret_cast<const char*>(data),
                                 static_cast<int>(format == 32 ? count * sizeof(long) : count))
                    : QByteArray();
    };
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        std::unique_ptr<Window, int (*)(void*)> owned(children, XFree);
        for (unsigned int i = 0; i < count; ++i) {
            const QByteArray ownerPid = property(children[i], pidAtom, XA_CARDINAL);
            if (ownerPid.size() != sizeof(long) ||
                *reinterpret_cast<const long*>(ownerPid.constData()) != pid)
                continue;
            if (!QString::fromUtf8(property(children[i], nameAtom, utf8)).startsWith(title))
                continue;
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                return children[i];
        }
        QThread::msleep(50);
    }
    return 0;
}

TEST_F(AutomationX11Test, EscapeToTheActiveMainWindowEndsTheProgram) {
    // The program keeps its files beside itself: run a copy in a folder of its own.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("tovrik"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOVRIK_PROGRAM), program));
    QProcess process;
    // The program chooses its own window system platform, as when the user starts it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder.path());
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));

    std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(display);
    const Window mainWindow =
        viewableWindowOf(display.get(), process.processId(), QStringLiteral(u"Tovrik自动喊话助手"));
    ASSERT_NE(mainWindow, 0u) << "the main window did not appear";
    ASSERT_EQ(process.state(), QProcess::Running);
    // No window manager here: making the window active is giving it the input focus.
    XSetInputFocus(display.get(), mainWindow, RevertToPointerRoot, CurrentTime);
    XSync(display.get(), False);

    PressKey(0x1B);

    ASSERT_TRUE(process.waitForFinished(20000)) << "the program did not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

} // namespace
