#pragma once
// Whole-file input and output, and the file system operations of the program's texts.
// Paths are GBK texts; they reach the file system through the GB18030 codec.

#include "text/text.h"

// The path made absolute (a relative one is taken from the current folder) with "."
// and ".." resolved, so that it names the same file from any folder.
Text AbsolutePath(const Text& path);
// The last component of a path: what follows its last "/" (the whole path when it has
// none, "" when it ends in "/"). No character of the program's texts holds a "/" byte.
Text FileName(const Text& path);
// True if a file or folder of exactly this name exists. For paths that come from file
// names (songs, lyrics), which on Linux may hold "*", "?" or "[": never a pattern.
bool PathExists(const Text& path);
// True if at least one file or folder matches; the last path component may hold the
// wildcards * and ?, matched regardless of case.
bool FileExists(const Text& path);
// Names (not paths) of the regular files in `folder` that match `pattern` regardless of
// case, in the order the file system returns them. Sub-folders are neither listed nor
// entered. "?" in a pattern stands for one whole character, two-byte ones included.
Array<Text> ListFiles(const Text& folder, const Text& pattern);
// Why a file was not read.
enum class ReadError { None, Missing, NotAFile, NoPermission, LineTooLong, Failed };
// Reads a regular file whole into `content`. FIFOs, devices and folders are refused at
// once (NotAFile), never opened and waited on. With maxLine above 0, a line (the bytes
// between two LFs) longer than maxLine refuses the file as soon as it is seen, without
// reading on. `code` receives the system's error number of a failure. On failure
// `content` is empty.
ReadError ReadFile(const Text& path, Bytes& content, std::size_t maxLine = 0, int* code = nullptr);
// The whole file; empty when the path is empty, the file is missing or unreadable, or
// the path names no regular file.
Bytes ReadWholeFile(const Text& path);
// Replaces the file atomically with the given pieces written one after another: a
// temporary file in the same folder is written, flushed and renamed over the old one,
// so a crash leaves either the old or the new content. Returns 0, or the system's error
// number when the file could not be written; the old file is then untouched and no
// temporary file is left. A replaced file keeps its permissions.
[[nodiscard]] int ReplaceFile(const Text& path, std::initializer_list<Bytes> pieces);
// ReplaceFile, true on success.
[[nodiscard]] bool WriteWholeFile(const Text& path, std::initializer_list<Bytes> pieces);
[[nodiscard]] bool WriteWholeFile(const Text& path, const Bytes& content);
// A system error number as the program tells it to the user ("磁盘已满").
Text ErrorText(int code);
// The first of PATH.bak, PATH.1.bak, PATH.2.bak ... that does not exist.
Text BackupPath(const Text& path);
// Renames the file at `path` to `backup` (or, when that exists by now, to the next free
// BackupPath), never replacing a file; `backup` then holds the name used. Returns 0 or
// the system's error number.
[[nodiscard]] int MoveToBackup(const Text& path, Text& backup);
// Removes the temporary files that runs of the program which are gone (killed while
// saving) left in `folder`; those of running processes stay. Returns how many.
int RemoveStaleTempFiles(const Text& folder);
// The process arguments after the program's name, converted to the local code page.
Array<Text> CommandLineArgs();
void SetCommandLine(int argc, char** argv);
// The path as the file system spells it (UTF-8).
std::string fsPath(const Text& path);
