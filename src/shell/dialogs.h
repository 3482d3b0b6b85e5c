#pragma once
// Dialogs and message boxes. Every handler goes through this one interface; the
// program installs the Qt implementation, tests a scripted one.

#include "text/text.h"

#include <QStringList>
#include <functional>

class QWidget;

// Message box styles and results, as the handlers use them.
enum MessageStyle { MB_OK = 0, MB_YESNO = 4, MB_EXCLAMATION = 48 };
enum MessageResult {
    ID_OK = 0,
    ID_CANCEL = 1,
    ID_ABORT = 2,
    ID_RETRY = 3,
    ID_IGNORE = 4,
    ID_YES = 5,
    ID_NO = 6
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    virtual int showMessage(const Text& content, int style, const Text& title, QWidget* owner) = 0;
    // Single-file open dialog; the chosen path, or empty when cancelled.
    virtual Text openFile(const Text& title, const Text& filter, QWidget* owner) = 0;
    // Multi-selection open dialog of existing files; empty when cancelled.
    virtual Array<Text> openFiles(const Text& title, const Text& filter, QWidget* owner) = 0;
    // Folder browser; the chosen folder, or empty when cancelled.
    virtual Text browseFolder(const Text& title, QWidget* owner) = 0;
};

Dialogs& dialogs();
void setDialogs(Dialogs* dialogs); // nullptr restores the Qt implementation

// Tells whether the program runs unattended now (the subsystem whose state that is
// installs it; nullptr: never). While it says so, ShowMessage shows a message that only
// informs (an OK button alone) as a note (notes.h), which takes no focus and waits for
// no click, and answers ID_OK; a question still asks, since only the user's own actions
// ask one.
void setUnattendedCheck(std::function<bool()> unattended);

// The general operations, through the installed implementation.
int ShowMessage(const Text& content, int style = MB_OK, const Text& title = "信息：",
                QWidget* owner = nullptr);
// `filter`: description and pattern pairs joined by "|" (patterns split by ";").
Array<Text> OpenFilesDialog(const Text& filter, const Text& title = "请输入欲打开的文件：",
                            QWidget* owner = nullptr);
Text BrowseFolder(const Text& title, QWidget* owner = nullptr);

// Turns a "description|pattern|description|pattern" filter into Qt's name filters.
QStringList qtNameFilters(const Text& filter);
