#pragma once
// File names that crossed Qt. Qt reads a file name's bytes as UTF-8 and turns bytes that
// are not UTF-8 into U+FFFD, so a GBK or Latin-1 name from a file dialog or a drop no
// longer names its file. These find the names' real bytes again and give them as the
// program's texts (platform/codepage/file_names.h), which reach the very files.

#include "text/text.h"

#include <QByteArray>
#include <QStringList>

class QMimeData;

// The local files of a text/uri-list, from the list's own bytes: each file URL is
// percent-decoded byte for byte, so a name that is not UTF-8 keeps its bytes. Comment
// lines, other schemes and files of other hosts are left out.
Array<Text> filesOfUriList(const QByteArray& uriList);
// The local files a drop carries: from its text/uri-list bytes when it has them, else
// from the URLs Qt made of it.
Array<Text> droppedFiles(const QMimeData& data);

enum class EntryKind { File, Folder };
// The paths on disk that the paths a Qt dialog returned stand for. A path holding U+FFFD
// is looked for component by component among the raw entries of each folder: an entry
// whose bytes Qt reads as that component matches, and the last component must be of
// `kind`. When several entries read alike, the dialog cannot tell them apart: the n-th pick
// of that path takes the n-th of them in byte order (the last when there are fewer), so
// picking each of them gives them all, and a single pick the first. A path without
// U+FFFD, or one that matches nothing, is converted as it stands.
Array<Text> pathsOnDisk(const QStringList& picked, EntryKind kind);
