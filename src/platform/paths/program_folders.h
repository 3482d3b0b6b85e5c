#pragma once
// The running program's folder and the folders of its own files, spelled as the
// program's texts are (GBK; the file system's UTF-8 names are converted by the code
// page layer). Which folder holds which file is decided in paths.h.

#include <string>

// Folder of the running executable, without a trailing "/".
std::string ProgramDirectory();
// Makes ProgramDirectory report `folder` instead (tests run start-up in a temporary
// folder); an empty text goes back to the executable's folder.
void SetProgramDirectory(const std::string& folder);
// The program's folder when it is portable, else the user's XDG configuration folder
// for the settings and options, and the XDG data folder for the song list and the
// default skin picture. Reading never makes them; a save makes its folder first with
// paths::ensureDirectory.
std::string ConfigDirectory();
std::string DataDirectory();
