// Where the program's files go, for a table of program folders and environments, and
// how the save paths make their folder.

#include "platform/paths/paths.h"
#include "platform/paths/program_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class PathsTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // A prefix as an installation leaves it: bin/ and the menu entry under share/.
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("prefix/bin")));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("prefix/share/applications")));
        QFile entry(QString::fromStdString(at("prefix/share/applications/tovrik.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("portable")));
    }

    std::string at(const char* relative) const {
        return (dir_.path() + QLatin1Char('/') + QLatin1String(relative)).toStdString();
    }

    QTemporaryDir dir_;
};

TEST_F(PathsTest, ChoosesTheProgramFolderOrTheXdgFolders) {
    const std::string portable = at("portable");
    const std::string installed = at("prefix/bin");
    const std::string missing = at("no/such/folder"); // not writable for anyone
    const std::string marker = "../share/applications/tovrik.desktop";
    struct Case {
        const char* what;
        std::string program;
        paths::Environment environment;
        std::string config;
        std::string data;
    } cases[] = {
        {"a writable folder of its own keeps the files",
         portable,
         {"/home/u", std::nullopt, std::nullopt, "/usr/bin", marker},
         portable,
         portable},
        {"an unwritable folder: the XDG defaults under HOME",
         missing,
         {"/home/u", std::nullopt, std::nullopt, "/usr/bin", marker},
         "/home/u/.config/tovrik",
         "/home/u/.local/share/tovrik"},
        {"the configured install folder, writable (root and /usr/bin)",
         portable,
         {"/root", std::nullopt, std::nullopt, portable, marker},
         "/root/.config/tovrik",
         "/root/.local/share/tovrik"},
        {"installed into another prefix the user can write to",
         installed,
         {"/home/u", std::nullopt, std::nullopt, "/usr/bin", marker},
         "/home/u/.config/tovrik",
         "/home/u/.local/share/tovrik"},
        {"absolute XDG variables win, trailing slashes dropped",
         missing,
         {"/home/u", "/cfg/", "/share", "/usr/bin", marker},
         "/cfg/tovrik",
         "/share/tovrik"},
        {"relative and empty XDG variables are ignored",
         missing,
         {"/home/u", "cfg", "", "/usr/bin", marker},
         "/home/u/.config/tovrik",
         "/home/u/.local/share/tovrik"},
        {"HOME of /",
         missing,
         {"/", std::nullopt, std::nullopt, "/usr/bin", marker},
         "/.config/tovrik",
         "/.local/share/tovrik"},
        {"no home at all: the program folder is all there is",
         missing,
         {std::nullopt, std::nullopt, std::nullopt, "/usr/bin", marker},
         missing,
         missing},
        {"a relative HOME is no home",
         missing,
         {"home/u", std::nullopt, "/share", "/usr/bin", marker},
         missing,
         "/share/tovrik"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(paths::configDirectory(c.program, c.environment), c.config);
        EXPECT_EQ(paths::dataDirectory(c.program, c.environment), c.data);
    }
}

TEST_F(PathsTest, ThisProcessUsesTheBuildsInstallFolders) {
    const paths::Environment environment = paths::Environment::current();
    ASSERT_FALSE(environment.installBindir.empty());
    EXPECT_EQ(environment.installBindir.front(), '/');
    EXPECT_EQ(environment.installMarker, "../share/applications/tovrik.desktop");
    // A writable folder that is no installation of the program keeps its files.
    EXPECT_TRUE(paths::portable(at("portable"), environment));
}

TEST_F(PathsTest, EnsureDirectoryMakesTheMissingLevelsPrivate) {
    const std::string top = at("home/.local");
    const std::string folder = top + "/share/tovrik";
    ASSERT_EQ(paths::ensureDirectory(folder), 0);
    for (const std::string& level : {top, top + "/share", folder}) {
        SCOPED_TRACE(level);
        struct stat info;
        ASSERT_EQ(::stat(level.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    EXPECT_EQ(paths::ensureDirectory(folder), 0) << "an existing folder is fine";
    EXPECT_EQ(paths::ensureDirectory(folder + "/"), 0);
}

TEST_F(PathsTest, EnsureDirectoryLeavesAnExistingFolderAndRefusesAFile) {
    const std::string existing = at("portable");
    ASSERT_EQ(::chmod(existing.c_str(), 0755), 0);
    EXPECT_EQ(paths::ensureDirectory(existing), 0);
    struct stat info;
    ASSERT_EQ(::stat(existing.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u) << "an existing folder keeps its mode";

    const std::string file = at("prefix/share/applications/tovrik.desktop");
    EXPECT_EQ(paths::ensureDirectory(file), ENOTDIR);
    EXPECT_EQ(paths::ensureDirectory(file + "/below"), ENOTDIR);
    EXPECT_EQ(paths::ensureDirectory(""), ENOENT);
}

TEST_F(PathsTest, ProgramDirectoryIsTheExecutablesFolderUnlessSet) {
    const std::string executables = ProgramDirectory();
    ASSERT_FALSE(executables.empty());
    EXPECT_NE(executables.back(), '/');
    struct stat info;
    EXPECT_EQ(::stat((executables + "/" + program_invocation_short_name).c_str(), &info), 0);
    // A set folder, spelled in GBK, stands in for it; a writable one is portable, so the
    // files' folders are that folder, converted there and back.
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QString::fromUtf8(u8"音乐")));
    const std::string folder = dir_.path().toStdString() + "/\xD2\xF4\xC0\xD6";
    SetProgramDirectory(folder);
    EXPECT_EQ(ProgramDirectory(), folder);
    EXPECT_EQ(ConfigDirectory(), folder);
    EXPECT_EQ(DataDirectory(), folder);
    SetProgramDirectory({});
    EXPECT_EQ(ProgramDirectory(), executables);
}

} // namespace
