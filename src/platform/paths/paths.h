#pragma once
// Where the program keeps its files. A program folder the user can write to (a build
// tree, a portable copy) keeps them beside the program. An installed program keeps its
// settings in $XDG_CONFIG_HOME/tovrik and its list and pictures in $XDG_DATA_HOME/tovrik
// (~/.config/tovrik and ~/.local/share/tovrik unless set), as the XDG base directory
// rules say. Paths are spelled as the file system spells them (UTF-8), without a
// trailing "/".

#include <optional>
#include <string>

namespace paths {

// What the choice depends on besides the program folder.
struct Environment {
    std::optional<std::string> home;       // HOME; nullopt when unset
    std::optional<std::string> configHome; // XDG_CONFIG_HOME
    std::optional<std::string> dataHome;   // XDG_DATA_HOME
    // The folder an installation puts the program in, as the build configured it.
    std::string installBindir;
    // A file an installation puts beside the program's folder, relative to that folder:
    // it marks an installation into another prefix than the configured one
    // (`cmake --install build --prefix ~/.local`).
    std::string installMarker;

    // This process's: its variables (HOME from the password database when unset) and
    // the build's install folders.
    static Environment current();
};

// True when the files stay in `programFolder`: it is writable and no installation of
// the program (running from its install folder; root can write /usr/bin).
bool portable(const std::string& programFolder, const Environment& environment);
// The folder of the settings and options files.
std::string configDirectory(const std::string& programFolder,
                            const Environment& environment = Environment::current());
// The folder of the song list and the default skin picture.
std::string dataDirectory(const std::string& programFolder,
                          const Environment& environment = Environment::current());
// Makes the folder and any missing parents (each new one with mode 0700, readable by the
// user only); for the save paths, never for reading. Returns 0, or the system's error
// number (ENOTDIR when a part of the path is a file).
[[nodiscard]] int ensureDirectory(const std::string& path);

} // namespace paths
