#pragma once
// Whole-file input and output and the program directory. Paths are GBK texts; they
// reach the file system through the GB18030 codec.

#include "shell/text.h"

// Folder of the running executable, without a trailing "/".
Text ProgramDirectory();
// Makes ProgramDirectory report `folder` instead (tests run start-up in a temporary
// folder); an empty text goes back to the executable's folder.
void SetProgramDirectory(const Text& folder);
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
// The whole file; empty when the path is empty, the file is missing or unreadable, or
// the path names a folder.
Bytes ReadWholeFile(const Text& path);
// Replaces the file atomically with the given pieces written one after another: a
// temporary file in the same folder is written, flushed and renamed over the old one,
// so a crash leaves either the old or the new content. False when the path is empty
// or the file cannot be written; the old file is then untouched. A replaced file keeps
// its permissions.
bool WriteWholeFile(const Text& path, std::initializer_list<Bytes> pieces);
bool WriteWholeFile(const Text& path, const Bytes& content);
// The process arguments after the program's name, converted to the local code page.
Array<Text> CommandLineArgs();
void SetCommandLine(int argc, char** argv);
// The path as the file system spells it (UTF-8).
std::string fsPath(const Text& path);
