// The program's files survive the program being killed at any moment. A child process
// saves the playlist (saveList, waiting for its writer) and the settings (saveSettings)
// over and over, each
// round with other content, and is killed with SIGKILL at a random moment, a thousand
// times. After every kill each file must hold exactly the content of the last round the
// child finished or of the round it was in: never a mixture, a shorter file or nothing.
// Narrow literals are GBK texts.

#include "platform/paths/program_folders.h"
#include "player/list_file.h"
#include "player/playlist.h"
#include "settings/settings_file.h"
#include "text/files.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Round `round`'s playlist, in the player's playlist, and its lyric settings. The
// playlist's length changes from round to round, so a file cut short or mixed from two
// rounds matches neither.
settings::LyricSettings setRound(int round) {
    player::playlist().clear();
    for (int song = 1; song <= 1 + round % 40; ++song) {
        player::playlist().add(
            "/音乐/第" + std::to_string(round) + "轮/歌曲" + std::to_string(song) + ".mp3",
            song % 3 == 0 ? Text(" ") : "/歌词/" + std::to_string(song) + ".lrc");
    }
    return {"/歌词/第" + std::to_string(round) + "轮/", round, 0xFFFFFF - round};
}

struct Contents {
    Bytes list;
    Bytes settings;
};

Contents contentsOfRound(int round) {
    const settings::LyricSettings settings = setRound(round);
    return {player::formatListFile(player::playlist().paths(), player::playlist().links()),
            ToBytes(settings::formatSettings(settings))};
}

// The child: saves rounds first, first + 1, ... until it is killed, and writes the
// number of each round to `done` once both files of that round are saved.
[[noreturn]] void saveRounds(int first, int done) {
    // Never outlive the test, whatever happens to it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (int round = first;; ++round) {
        const settings::LyricSettings settings = setRound(round);
        player::saveList();
        player::waitForListSaved();
        if (settings::saveSettings(settings) != 0)
            ::_exit(1);
        if (::write(done, &round, sizeof round) != sizeof round)
            ::_exit(1);
    }
}

class CrashSafety : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tovrik-crash-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        SetProgramDirectory(dir_);
    }
    void TearDown() override {
        SetProgramDirectory({});
        fs::remove_all(dir_);
    }

    // Starts a child saving from round `first`, kills it after `delay` and returns the
    // last round it reported finished (first - 1 when none).
    static int killSavingChild(int first, std::chrono::microseconds delay) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            saveRounds(first, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        std::this_thread::sleep_for(delay);
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        int last = first - 1, round = 0;
        while (::read(pipeEnds[0], &round, sizeof round) == sizeof round)
            last = round;
        ::close(pipeEnds[0]);
        return child > 0 ? last : -1;
    }

    Text dir_;
};

// One of the two files: how to read it and which round's content it holds.
struct SavedFile {
    const char* name;
    Text (*path)();
    Bytes Contents::*content;
    int round = 0;

    // Checks the file after a child that started at round `first` was killed having
    // finished round `last`: it holds the round in progress (last + 1), or the last
    // finished one, or, when none was finished, what it held before. Records which.
    testing::AssertionResult holdsWholeRound(int first, int last) {
        const Bytes bytes = ReadWholeFile(path());
        for (int candidate : {last + 1, last >= first ? last : round})
            if (bytes == contentsOfRound(candidate).*content) {
                round = candidate;
                return testing::AssertionSuccess();
            }
        return testing::AssertionFailure()
               << name << " of " << bytes.size() << " bytes is no whole round (last finished "
               << last << ", before " << round << ")";
    }
};

TEST_F(CrashSafety, EachFileIsTheOldOrTheNewWholeContentWhenKilledWhileSaving) {
    SavedFile files[] = {{"list file", player::listFilePath, &Contents::list},
                         {"settings file", settings::settingsFilePath, &Contents::settings}};
    // Round 0 is on disk before the first child starts; saving it again times one round,
    // which takes as long as the disk takes to flush two files. Each child is killed
    // anywhere within its first few rounds.
    // The parent writes its rounds directly: the playlist's writer thread must first be
    // started in each child (a forked child has no copy of the parent's threads).
    const settings::LyricSettings settings = setRound(0);
    const auto saveRound = [&settings] {
        ASSERT_TRUE(WriteWholeFile(
            player::listFilePath(),
            player::formatListFile(player::playlist().paths(), player::playlist().links())));
        ASSERT_EQ(settings::saveSettings(settings), 0);
    };
    saveRound();
    const auto started = std::chrono::steady_clock::now();
    saveRound();
    const auto round = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, std::min<long>(3 * round.count(), 20000) + 200);

    for (int kill = 1; kill <= 1000; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const int first = std::max(files[0].round, files[1].round) + 1;
        const int last = killSavingChild(first, std::chrono::microseconds(delay(random)));
        ASSERT_GE(last, first - 1) << "no child started";
        for (SavedFile& file : files)
            ASSERT_TRUE(file.holdsWholeRound(first, last));
    }
}

} // namespace
