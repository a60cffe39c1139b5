// Log: the recent-lines window, appending to a file across opens, one line per call whatever the
// text holds, the echo switch, and a file that cannot be opened.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/log.h"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

// Checks Log through its three outlets: the lines kept in memory, the file, and the echo to
// stderr. The tests write with Info, Warning and Error, then compare Recent and Contains, the file
// read back whole by ReadFile, and the captured stderr.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LogTest, KeepsTheLast512LinesInOrder) {
    Log log;
    log.SetEcho(false);
    for (int i = 0; i < 600; ++i) log.Info("line " + std::to_string(i));
    ASSERT_EQ(log.Recent().size(), 512u);
    EXPECT_EQ(log.Recent().front(), "info: line 88");
    EXPECT_EQ(log.Recent().back(), "info: line 599");
    EXPECT_TRUE(log.Contains("line 599"));
    EXPECT_TRUE(log.Contains("line 88"));
    EXPECT_FALSE(log.Contains("line 87"));
}

TEST(LogTest, AppendsOneLinePerCallToTheFileAndEchoesOnlyWhenAsked) {
    char pattern[] = "/tmp/kestrune-log-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path dir = pattern;
    std::string path = (dir / "kestrune.log").string();
    {
        // The scope closes the stream, so this line is in the file before Log opens it.
        std::ofstream earlier(path);
        earlier << "from an earlier run\n";
    }

    Log log;
    ASSERT_TRUE(log.OpenFile(path));
    testing::internal::CaptureStderr();
    log.Warning("echoed");
    log.SetEcho(false);
    // Line breaks and control characters in the text are written as escapes; a raw newline would
    // make the rest look like an entry of its own.
    log.Error("key \"a\nerror: forged\" is bad\r\x01");
    log.Info("quiet");
    std::string echoed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(echoed, "warning: echoed\n");

    // The log is still open here, so a line must have reached the file by the time its call
    // returns.
    EXPECT_EQ(ReadFile(path),
              "from an earlier run\n"
              "warning: echoed\n"
              "error: key \"a\\nerror: forged\" is bad\\r\\x01\n"
              "info: quiet\n");

    // Reopening appends to what is there.
    Log next;
    next.SetEcho(false);
    ASSERT_TRUE(next.OpenFile(path));
    next.Info("second run");
    EXPECT_TRUE(ReadFile(path).ends_with("info: quiet\ninfo: second run\n"));

    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST(LogTest, FileThatCannotBeOpenedIsReportedAndLinesStillGoToMemory) {
    Log log;
    log.SetEcho(false);
    // The failure is logged as well as returned, and in-memory logging goes on.
    EXPECT_FALSE(log.OpenFile("/nonexistent-folder/kestrune.log"));
    EXPECT_TRUE(log.Contains("cannot open /nonexistent-folder/kestrune.log"));
    log.Info("still here");
    EXPECT_TRUE(log.Contains("still here"));
}

}  // namespace
}  // namespace kestrune
