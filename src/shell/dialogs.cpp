#include "shell/dialogs.h"

#include "shell/notes.h"
#include "shell/qt_file_names.h"
#include "shell/qt_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

class QtDialogs : public Dialogs {
  public:
    int showMessage(const Text& content, int style, const Text& title, QWidget* owner) override {
        QMessageBox box(owner);
        box.setWindowTitle(toQt(title));
        box.setText(toQt(content));
        box.setIcon((style & 0xF0) == MB_EXCLAMATION ? QMessageBox::Warning : QMessageBox::NoIcon);
        if ((style & 0x0F) == MB_YESNO)
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        else
            box.setStandardButtons(QMessageBox::Ok);
        box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
        switch (box.exec()) {
        case QMessageBox::Yes:
            return ID_YES;
        case QMessageBox::No:
            return ID_NO;
        default:
            return ID_OK;
        }
    }

    Text openFile(const Text& title, const Text& filter, QWidget* owner) override {
        QFileDialog dialog(owner, toQt(title));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(qtNameFilters(filter));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return pathsOnDisk({dialog.selectedFiles().constFirst()}, EntryKind::File)[1];
    }

    Array<Text> openFiles(const Text& title, const Text& filter, QWidget* owner) override {
        QFileDialog dialog(owner, toQt(title));
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setOption(QFileDialog::ReadOnly);
        dialog.setNameFilters(qtNameFilters(filter));
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return pathsOnDisk(dialog.selectedFiles(), EntryKind::File);
    }

    Text browseFolder(const Text& title, QWidget* owner) override {
        const QString folder = QFileDialog::getExistingDirectory(
            owner ? owner : QApplication::activeWindow(), toQt(title));
        if (folder.isEmpty())
            return {};
        return pathsOnDisk({folder}, EntryKind::Folder)[1];
    }
};

Dialogs* installedDialogs = nullptr; // a test's dialogs; nullptr: Qt's
std::function<bool()> unattendedNow;

} // namespace

Dialogs& dialogs() {
    if (installedDialogs)
        return *installedDialogs;
    static QtDialogs qtDialogs;
    return qtDialogs;
}
void setDialogs(Dialogs* d) {
    installedDialogs = d;
}

void setUnattendedCheck(std::function<bool()> unattended) {
    unattendedNow = std::move(unattended);
}

int ShowMessage(const Text& content, int style, const Text& title, QWidget* owner) {
    if ((style & 0x0F) == MB_OK && unattendedNow && unattendedNow()) {
        ShowNote(content);
        return ID_OK;
    }
    return dialogs().showMessage(content, style, title, owner);
}

Array<Text> OpenFilesDialog(const Text& filter, const Text& title, QWidget* owner) {
    return dialogs().openFiles(title, filter, owner);
}

Text BrowseFolder(const Text& title, QWidget* owner) {
    return dialogs().browseFolder(title, owner);
}

QStringList qtNameFilters(const Text& filter) {
    const QStringList parts = toQt(filter).split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty())
            continue;
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        filters << parts[i] + u" ("_qs + patterns.join(u' ') + u')';
    }
    return filters;
}
