// The command line: a table of word lists, and the real program's answers to --help,
// --version and an unknown option on a machine without a display.

#include "command_line.h"
#include "support/child_run.h"

#include <cstring>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <unistd.h>

namespace {

using Action = CommandLine::Action;

CommandLine expect(Action action, bool verbose, bool microphone, std::vector<std::string> songs) {
    CommandLine line;
    line.action = action;
    line.verbose = verbose;
    line.virtualMicrophone = microphone;
    line.songs = std::move(songs);
    return line;
}

TEST(CommandLineTest, TakesTheOptionsOutOfTheSongs) {
    struct Case {
        const char* what;
        std::vector<std::string> words;
        CommandLine expected;
    } cases[] = {
        {"nothing", {}, expect(Action::Run, false, false, {})},
        {"songs only", {"a.mp3", "歌.mp3"}, expect(Action::Run, false, false, {"a.mp3", "歌.mp3"})},
        {"options anywhere before --",
         {"a.mp3", "--verbose", "b.mp3", "--virtual-microphone"},
         expect(Action::Run, true, true, {"a.mp3", "b.mp3"})},
        {"-- ends the options",
         {"--verbose", "--", "--x.mp3", "--help", "--"},
         expect(Action::Run, true, false, {"--x.mp3", "--help", "--"})},
        {"one dash is a song", {"-", "-v.mp3"}, expect(Action::Run, false, false, {"-", "-v.mp3"})},
        {"help", {"a.mp3", "--help"}, expect(Action::Help, false, false, {"a.mp3"})},
        {"help wins over version", {"--version", "--help"}, expect(Action::Help, false, false, {})},
        {"version", {"--version"}, expect(Action::Version, false, false, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseCommandLine(c.words), c.expected);
    }
}

// The words a later start hands to the running program, which runs in another folder:
// read back, they are the same command line with every song absolute.
TEST(CommandLineTest, HandedOverWordsNameTheSongsFromAnyFolder) {
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    const std::string folder = here;
    const CommandLine line = parseCommandLine(
        {"a.mp3", "--virtual-microphone", "--", "/abs/b.mp3", "--c.mp3", "../\xB8\xE8.mp3", ""});
    const std::vector<std::string> words = handOverWords(line);
    EXPECT_EQ(words, (std::vector<std::string>{"--virtual-microphone", "--", folder + "/a.mp3",
                                               "/abs/b.mp3", folder + "/--c.mp3",
                                               folder + "/../\xB8\xE8.mp3", ""}));
    EXPECT_EQ(parseCommandLine(words), expect(Action::Run, false, true,
                                              {folder + "/a.mp3", "/abs/b.mp3", folder + "/--c.mp3",
                                               folder + "/../\xB8\xE8.mp3", ""}));
    EXPECT_EQ(handOverWords(parseCommandLine({"--verbose"})),
              (std::vector<std::string>{"--verbose", "--"}));
}

TEST(CommandLineTest, AnUnknownOptionRefusesTheLine) {
    struct Case {
        std::vector<std::string> words;
        const char* unknown;
    } cases[] = {
        {{"--verbos"}, "--verbos"},
        {{"--help", "--nope"}, "--nope"},
        {{"--verbose=1", "a.mp3"}, "--verbose=1"},
        {{"---", "--"}, "---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unknown);
        const CommandLine line = parseCommandLine(c.words);
        EXPECT_EQ(line.action, Action::Refused);
        EXPECT_NE(line.error.find(std::string("unknown option '") + c.unknown + "'"),
                  std::string::npos)
            << line.error;
    }
}

// Every "--word" of a text, with the manual page's "\-" read as "-".
std::set<std::string> optionsIn(std::string text) {
    for (std::size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at))
        text.erase(at, 1);
    std::set<std::string> options;
    const std::regex option("--[a-z-]*");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    return options;
}

TEST(CommandLineTest, TheManualPageNamesTheOptionsAndTheKeyTheHelpNames) {
    QFile manual(QStringLiteral(TOVRIK_SOURCE_DIR "/data/tovrik.1.in"));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const std::set<std::string> inHelp = optionsIn(helpText());
    const std::string page = manual.readAll().toStdString();
    EXPECT_EQ(optionsIn(page), inHelp);
    for (const char* option : {"--help", "--version", "--verbose", "--virtual-microphone", "--"})
        EXPECT_EQ(inHelp.count(option), 1u) << option;
    // Both tell the script's key and where it is changed.
    for (const char8_t* word : {u8"F8", u8"StopKey=", u8"[Automation]", u8"Tovrik选项.ini"}) {
        const std::string utf8(reinterpret_cast<const char*>(word));
        EXPECT_NE(helpText().find(utf8), std::string::npos) << utf8;
        EXPECT_NE(page.find(utf8), std::string::npos) << utf8;
    }
}

// Runs the built program with `args`, with an environment that has no DISPLAY and no
// Qt platform: what an ssh session or a package check has; `added` are further variables.
ChildRun runProgram(std::vector<std::string> args, std::vector<std::string> added = {}) {
    args.insert(args.begin(), TOVRIK_PROGRAM);
    std::vector<std::string> variables = std::move(added);
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, "DISPLAY=", 8) != 0 &&
            std::strncmp(*variable, "QT_QPA_PLATFORM=", 16) != 0)
            variables.emplace_back(*variable);
    }
    return runChild(std::move(args), std::move(variables));
}

TEST(CommandLineTest, TheProgramAnswersHelpAndVersionWithoutADisplay) {
    const ChildRun version = runProgram({"--version"});
    EXPECT_EQ(version.status, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, QByteArray("tovrik " TOVRIK_VERSION "\n"));

    const ChildRun help = runProgram({"song.mp3", "--help"});
    EXPECT_EQ(help.status, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("Usage: tovrik")) << help.out.toStdString();
    for (const char* option : {"--virtual-microphone", "--verbose", "--help", "--version"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
}

TEST(CommandLineTest, TheProgramRefusesAnUnknownOptionWithStatusTwo) {
    const ChildRun refused = runProgram({"--no-such-option", "song.mp3"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.out.isEmpty());
    EXPECT_TRUE(refused.err.contains("--no-such-option")) << refused.err.toStdString();
    // Without the option the same line gets as far as looking for a display.
    const ChildRun run = runProgram({"song.mp3"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("no X display")) << run.err.toStdString();
}

TEST(CommandLineTest, AnEmptyDisplayIsToldLikeAMissingOne) {
    // Qt itself would abort (status 134) on an empty DISPLAY.
    const ChildRun run = runProgram({"song.mp3"}, {"DISPLAY="});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_EQ(run.err, QByteArray("tovrik: no X display (DISPLAY is empty); start it on a "
                                  "desktop, or headless with: xvfb-run -a tovrik\n"));
}

} // namespace
