#pragma once
// Dialogs and message boxes. Every handler goes through this one interface; the
// program installs the Qt implementation, tests a scripted one.

#include "text/text.h"

#include <QStringList>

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

// The general operations, through the installed implementation.
int ShowMessage(const Text& content, int style = MB_OK, const Text& title = "信息：",
                QWidget* owner = nullptr);
// `filter`: description and pattern pairs joined by "|" (patterns split by ";").
Array<Text> OpenFilesDialog(const Text& filter, const Text& title = "请输入欲打开的文件：",
                            QWidget* owner = nullptr);
Text BrowseFolder(const Text& title, QWidget* owner = nullptr);

// Turns a "description|pattern|description|pattern" filter into Qt's name filters.
QStringList qtNameFilters(const Text& filter);
