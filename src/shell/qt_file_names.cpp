#include "shell/qt_file_names.h"

#include "platform/codepage/file_names.h"
#include "shell/qt_text.h"

#include <QFile>
#include <QList>
#include <QMimeData>
#include <QSysInfo>
#include <QUrl>
#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {

Text fromDisk(const QByteArray& bytes) {
    return codepage::fileNameFromUtf8(std::string_view(bytes.constData(), bytes.size()));
}

// The path of one uri-list line, or empty when it names no local file.
QByteArray localPath(QByteArray line) {
    const QByteArray scheme = "file:";
    if (!line.toLower().startsWith(scheme))
        return {};
    line.remove(0, scheme.size());
    // Query and fragment are no part of a file's path (a '?' or '#' in a name is encoded).
    line.truncate(std::min(line.indexOf('?') < 0 ? line.size() : line.indexOf('?'),
                           line.indexOf('#') < 0 ? line.size() : line.indexOf('#')));
    if (line.startsWith("//")) {
        const qsizetype slash = line.indexOf('/', 2);
        const QByteArray host = line.mid(2, slash < 0 ? -1 : slash - 2);
        if (!host.isEmpty() && host.toLower() != "localhost" &&
            QString::fromUtf8(QByteArray::fromPercentEncoding(host))
                    .compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
            return {};
        line = slash < 0 ? QByteArray() : line.mid(slash);
    }
    return line.startsWith('/') ? QByteArray::fromPercentEncoding(line) : QByteArray();
}

bool isKind(const QByteArray& path, EntryKind kind) {
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) == (kind == EntryKind::Folder);
}

// The entries of `folder` whose names Qt reads as `name`.
QList<QByteArray> entriesReadingAs(const QByteArray& folder, const QString& name) {
    QList<QByteArray> found;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.constData()), ::closedir);
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray raw(entry->d_name);
        if (raw != "." && raw != ".." && QFile::decodeName(raw) == name)
            found << raw;
    }
    return found;
}

// Every path on disk of the given kind that Qt reads as `path`, in byte order.
QList<QByteArray> rawPathsReadingAs(const QString& path, EntryKind kind) {
    const QStringList parts = path.split(u'/');
    QList<QByteArray> prefixes{QByteArray()};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QList<QByteArray> next;
        for (const QByteArray& prefix : prefixes) {
            const QByteArray joined = i == 0 ? prefix : prefix + '/';
            if (!parts[i].contains(QChar::ReplacementCharacter)) {
                next << joined + QFile::encodeName(parts[i]);
                continue;
            }
            const QByteArray folder = i == 0 ? "." : prefix.isEmpty() ? "/" : prefix;
            for (const QByteArray& entry : entriesReadingAs(folder, parts[i]))
                next << joined + entry;
        }
        prefixes.swap(next);
    }
    QList<QByteArray> found;
    for (const QByteArray& candidate : prefixes)
        if (isKind(candidate, kind))
            found << candidate;
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

Array<Text> filesOfUriList(const QByteArray& uriList) {
    Array<Text> files;
    for (QByteArray line : uriList.split('\n')) {
        line = line.trimmed(); // CR LF as the list's own line end, LF from careless senders
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArray path = localPath(line);
        if (!path.isEmpty())
            files.add(fromDisk(path));
    }
    return files;
}

Array<Text> droppedFiles(const QMimeData& data) {
    const QByteArray uriList = data.data(u"text/uri-list"_qs);
    if (!uriList.isEmpty())
        return filesOfUriList(uriList);
    Array<Text> files;
    for (const QUrl& url : data.urls())
        files.add(fromQt(url.toLocalFile()));
    return files;
}

Array<Text> pathsOnDisk(const QStringList& picked, EntryKind kind) {
    Array<Text> paths;
    for (qsizetype i = 0; i < picked.size(); ++i) {
        const QString& path = picked[i];
        const QList<QByteArray> found = path.contains(QChar::ReplacementCharacter)
                                            ? rawPathsReadingAs(path, kind)
                                            : QList<QByteArray>();
        if (found.isEmpty()) {
            paths.add(fromQt(path));
            continue;
        }
        // The same name picked again stands for the next entry that reads alike.
        const qsizetype earlier = picked.mid(0, i).count(path);
        paths.add(fromDisk(found[std::min(earlier, found.size() - 1)]));
    }
    return paths;
}
