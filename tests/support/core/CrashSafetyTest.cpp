// A process killed while it saves leaves every data file whole: the old content or the new one,
// never a mixture, and no temporary file that piles up or passes for the real one.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/core/SavedDataFiles.h"
#include "support/core/TemporaryDirectory.h"
#include "support/core/WholeFile.h"

namespace tamsik {
namespace {

using test::SavedDataFile;
using test::SavedDataFiles;
using test::TemporariesBeside;

constexpr int kKillsPerFile = 100;
// Long enough for a kill to fall anywhere in the first several saves.
constexpr int kLongestDelayMicroseconds = 3000;

// The probe, started on `file` and saving it until killed. Its standard output is a pipe that
// carries one byte once the saving starts.
class SaveLoop {
public:
    SaveLoop(const std::string& kind, const std::filesystem::path& file) {
        int pipeEnds[2] = {-1, -1};
        if (::pipe(pipeEnds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        std::string program = TAMSIK_SAVE_LOOP_PROBE;
        std::string kindArgument = kind;
        std::string fileArgument = file.string();
        char* arguments[] = {program.data(), kindArgument.data(), fileArgument.data(), nullptr};
        if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, arguments, environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        m_output = pipeEnds[0];
    }
    ~SaveLoop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            // Only reaps the child: how a killed probe ended says nothing.
            static_cast<void>(Wait());
        }
        if (m_output >= 0) {
            ::close(m_output);
        }
    }
    SaveLoop(const SaveLoop&) = delete;
    SaveLoop& operator=(const SaveLoop&) = delete;

    // False when the probe did not start or ended before saving anything.
    bool started() const {
        char byte = 0;
        ssize_t got = -1;
        do {
            got = ::read(m_output, &byte, 1);
        } while (got < 0 && errno == EINTR);
        return m_pid > 0 && got == 1;
    }

    // Kills the probe and gives its wait status.
    int kill() {
        ::kill(m_pid, SIGKILL);
        return Wait();
    }

private:
    int Wait() {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return status;
    }

    pid_t m_pid = -1;
    int m_output = -1;
};

std::string Bytes(const std::filesystem::path& file) {
    return ReadWholeFile(file).value_or("<missing>");
}

struct KillCounts {
    int kills = 0;
    int midWrite = 0;  // a temporary file was left beside the file
    int unchanged = 0; // the file held the content it had when the probe started
    int switched = 0;  // it held the other one
};

TEST(CrashSafety, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileWholeAndNoPileOfTemporaries) {
    const std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    KillCounts total;
    for (const SavedDataFile& saved : SavedDataFiles()) {
        SCOPED_TRACE(saved.kind);
        test::TemporaryDirectory dir;
        const std::filesystem::path file = dir.path() / saved.relativePath;
        saved.create(file);
        // The program's saving code writes the two contents the probe switches between.
        ASSERT_TRUE(saved.switchContent(file));
        const std::string first = Bytes(file);
        ASSERT_TRUE(saved.switchContent(file));
        const std::string second = Bytes(file);
        // The kills spread over a few saves, however long one takes on this build: a sanitizer
        // build saves ten times slower.
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(saved.switchContent(file));
        const auto oneSave =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        ASSERT_EQ(Bytes(file), first);
        ASSERT_NE(first, second);
        std::uniform_int_distribution<int> delay(
            0, std::max(kLongestDelayMicroseconds, 4 * static_cast<int>(oneSave.count())));

        KillCounts counts;
        for (; counts.kills < kKillsPerFile; ++counts.kills) {
            const std::string before = Bytes(file);
            const int microseconds = delay(random);
            SaveLoop loop(saved.kind, file);
            ASSERT_TRUE(loop.started()) << "kill " << counts.kills;
            std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
            const int status = loop.kill();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "the probe ended by itself, wait status " << status << ", kill " << counts.kills;

            const std::string after = Bytes(file);
            ASSERT_TRUE(after == first || after == second)
                << "kill " << counts.kills << " after " << microseconds << " µs left " << after.size()
                << " bytes:\n"
                << after;
            ASSERT_TRUE(saved.loads(file)) << "kill " << counts.kills << " after " << microseconds << " µs";
            const std::size_t temporaries = TemporariesBeside(file).size();
            // Each save removes what the killed ones left before it writes its own.
            ASSERT_LE(temporaries, 1U) << "kill " << counts.kills << " after " << microseconds << " µs";
            counts.midWrite += temporaries > 0 ? 1 : 0;
            (after == before ? counts.unchanged : counts.switched) += 1;
        }
        std::cout << "[          ] " << saved.kind << ": " << counts.kills << " kills, " << counts.midWrite
                  << " mid-write, " << counts.unchanged << " unchanged, " << counts.switched << " switched\n";
        // A test whose kills all fell between two writes would prove nothing.
        EXPECT_GE(counts.midWrite, counts.kills / 10);
        EXPECT_GT(counts.switched, 0);
        EXPECT_GT(counts.unchanged, 0);

        ASSERT_TRUE(saved.switchContent(file));
        EXPECT_TRUE(TemporariesBeside(file).empty()) << "the next save removes what the last kill left";
        total.kills += counts.kills;
        total.midWrite += counts.midWrite;
    }
    std::cout << "[          ] in all: " << total.kills << " kills, " << total.midWrite << " mid-write\n";
}

// A temporary file left by a killed save, and one that a save still running holds.
struct Leftover {
    const char* name;
    bool writerAlive;
    bool removed;
};

TEST(CrashSafety, TheNextSaveRemovesOnlyTheTemporariesOfItsOwnFileThatNoWriterHolds) {
    const std::vector<Leftover> leftovers{
        {".f.xml.1a2b3c.tmp", false, true},  {".f.xml.4d5e6f.tmp", true, false},
        {".g.xml.1a2b3c.tmp", false, false}, {".f.xml.notes.tmp", false, false},
        {"f.xml.1a2b3c.tmp", false, false},
    };
    test::TemporaryDirectory dir;
    ASSERT_TRUE(WriteWholeFile(dir / "f.xml", "old"));
    std::vector<int> held;
    for (const Leftover& leftover : leftovers) {
        std::ofstream(dir / leftover.name, std::ios::binary) << "half";
        if (leftover.writerAlive) {
            const int fd = ::open((dir / leftover.name).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX), 0);
            held.push_back(fd);
        }
    }
    ASSERT_TRUE(WriteWholeFile(dir / "f.xml", "new"));
    for (const int fd : held) {
        ::close(fd);
    }
    EXPECT_EQ(Bytes(dir / "f.xml"), "new");
    for (const Leftover& leftover : leftovers) {
        EXPECT_EQ(std::filesystem::exists(dir / leftover.name), !leftover.removed) << leftover.name;
    }
}

} // namespace
} // namespace tamsik
