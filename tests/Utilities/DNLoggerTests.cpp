// The log: its header, its record format, the move of the previous run's log, and the guarantees
// callers rely on (null formats, raw text, whole records from several threads, silence after the
// application terminates).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StandardFolders.h"
#include "support/TestEnvironment.h"

using namespace vantrel::testing;
using platform::FileManager;

namespace {

// The text the shared log gained since `offset` bytes.
std::string logTextAfter(std::size_t offset) {
    // The offset is a file size read earlier. If nothing was added the result is empty; if the log
    // became shorter, substr throws std::out_of_range.
    return readFile(DNLogFilePath()).substr(offset);
}

// getline drops the line breaks and yields no extra line after a final one: "a\n" is one line,
// "a\n\n" is two with the second empty. The line counts in the tests rely on this.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Checks only the shape of the time stamp, not its value. Group 1 captures the message for the
// tests to compare.
const std::regex kRecord(R"(^\d{4}:\d\d:\d\d \d{1,2}:\d\d \S+ \[Vantrel\]: (.*)$)");

}  // namespace

// Expects a log that has not been opened yet and a data folder without an old one. Records written
// earlier to the same log would upset the count of three lines: header, empty line, record.
TEST(DNLogger, FirstRunWritesHeaderThenStampedRecords) {
    // The folder has to exist before the first record, because logging without it leaves no file.
    DNCreateDirectory(DNAppSupportFolder());
    DNLog("first %d %s", 42, "récord");
    EXPECT_EQ(DNPreviousLogFilePath(), "");
    EXPECT_EQ(DNLogFilePath(), DNAppSupportFolder() + "/Vantrel.log");
    EXPECT_EQ(DNLogFilePath(), platform::StandardFolders::dataHome() + "/Quillora/Vantrel/Vantrel.log");

    auto text = lines(readFile(DNLogFilePath()));
    ASSERT_EQ(text.size(), 3u);
    // With position 0, rfind can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(text[0].rfind("Log Created on ", 0), 0u) << text[0];
    EXPECT_EQ(text[1], "");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text[2], m, kRecord)) << text[2];
    EXPECT_EQ(m[1], "first 42 récord");
}

// Both files must be in place before the first DNLog call, since that call opens the log and moves
// the old one away.
TEST(DNLogger, SecondRunMovesPreviousLogToPrivateTemporaryFolder) {
    std::string logPath = DNAppSupportFolder() + "/Vantrel.log";
    writeFile(logPath, "previous run\n");
    std::string staleCopy = platform::StandardFolders::userTemporaryFolder() + "/Vantrel.log";
    // Puts a file in the way of the move, which must replace it: the copy has to read "previous
    // run" afterwards.
    writeFile(staleCopy, "older copy\n");

    DNLog("new run");
    EXPECT_EQ(DNPreviousLogFilePath(), staleCopy);
    EXPECT_EQ(readFile(staleCopy), "previous run\n");
    struct stat info {};
    ASSERT_EQ(stat(platform::StandardFolders::userTemporaryFolder().c_str(), &info), 0);
    // The mask keeps the nine permission bits. 0700 gives access to the owner alone, so other
    // ordinary accounts cannot read the saved log.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    auto text = lines(readFile(logPath));
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[0].rfind("Log Created on ", 0), 0u);
}

// The support folder is deliberately not created. Both calls must return normally and leave no log
// file behind.
TEST(DNLogger, MissingSupportFolderLogsNothingAndDoesNotFail) {
    DNLog("nowhere to go");
    DNLogRaw("\tengine text\n");
    EXPECT_FALSE(FileManager::fileExists(DNLogFilePath()));
    EXPECT_EQ(DNPreviousLogFilePath(), "");
}

TEST(DNLogger, NullFormatsRawTextAndTrailingLineBreaks) {
    DNCreateDirectory(DNAppSupportFolder());
    // Opens the log and writes the header, so the offset taken next excludes both from the checks
    // that follow.
    DNLog("start");
    std::size_t offset = readFile(DNLogFilePath()).size();

    DNLog(nullptr);
    DNLogRaw(nullptr);
    DNConsoleLog(nullptr);
    // A null format adds nothing at all, not even a time stamp.
    EXPECT_EQ(logTextAfter(offset), "");

    DNLogRaw("\t%s", "engine: frame=10");
    DNLogRaw("\t%s", "more\n");
    DNLog("ends in a break\n");
    auto text = lines(logTextAfter(offset));
    ASSERT_EQ(text.size(), 3u);
    // Raw text gets neither a stamp nor a line break, so both calls share one line. Exactly one
    // tab, the second call's own, may stand between "frame=10" and "more".
    EXPECT_EQ(text[0].substr(0, text[0].find("more")), "\tengine: frame=10\t");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text[1], m, kRecord)) << text[1];
    EXPECT_EQ(m[1], "ends in a break");
    EXPECT_EQ(text[2], "");  // the message's own break, then the record's
}

TEST(DNLogger, RecordsFromSeveralThreadsStayWhole) {
    DNCreateDirectory(DNAppSupportFolder());
    constexpr int kThreads = 4, kRecords = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kRecords; ++i)
                DNLog("thread %d record %d %s", t, i, std::string(100, 'x').c_str());
        });
    }
    for (auto& thread : threads) thread.join();

    auto text = lines(readFile(DNLogFilePath()));
    // The header and its empty line, then 4 * 200 records, make 802 lines. A split or lost record
    // changes the count or fails the pattern below.
    ASSERT_EQ(text.size(), 2u + kThreads * kRecords);
    // Holds the number that each thread's next record must carry. Threads may interleave freely,
    // but record 1 of a thread before its record 0 fails.
    std::vector<int> next(kThreads, 0);
    // One digit is enough for the thread number while kThreads is at most 10, and the exact run of
    // 100 x's exposes a record that was cut short.
    const std::regex body(R"(thread (\d) record (\d+) x{100})");
    for (std::size_t i = 2; i < text.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text[i], m, kRecord)) << text[i];
        // A match result points into the string it was made from, so the message needs a named
        // string that lives as long as b does.
        std::string message = m[1];
        std::smatch b;
        ASSERT_TRUE(std::regex_match(message, b, body)) << message;
        int t = std::stoi(b[1]);
        EXPECT_EQ(std::stoi(b[2]), next[t]++);  // each thread's records in its own order
    }
}

TEST(DNLogger, NothingIsWrittenAfterTheApplicationTerminates) {
    DNCreateDirectory(DNAppSupportFolder());
    DNLog("before");
    std::size_t size = readFile(DNLogFilePath()).size();
    // Posting the notification by hand imitates the end of the application while the test goes on.
    // Later stamped and raw text must both be dropped, yet the log path stays available.
    platform::NotificationCenter::defaultCenter().post(platform::ApplicationWillTerminateNotification);
    DNLog("after");
    DNLogRaw("after raw");
    EXPECT_EQ(readFile(DNLogFilePath()).size(), size);
    EXPECT_EQ(DNLogFilePath(), DNAppSupportFolder() + "/Vantrel.log");
}

TEST(DNLogger, SavedCopyPathIsKeptOnlyWhenTheMoveWorked) {
    std::string folder = makeTempFolder("logs");
    std::string logPath = folder + "/Vantrel.log";
    writeFile(logPath, "old\n");
    // A separate logger, so that the test can choose both the log path and the folder for the
    // saved copy.
    DNLogger logger;
    // No one, not even a privileged user, can make a folder under /proc: the move must fail.
    logger.openLogFile(logPath, "/proc/vantrel-no-such-folder");
    EXPECT_EQ(logger.roughLogFileLastSaved(), "");
    // The old text stays where it was and the new header follows it.
    std::string text = readFile(logPath);
    EXPECT_EQ(text.rfind("old\nLog Created on ", 0), 0u) << text;
}

TEST(DNLogger, WithoutAPrivateFolderNothingInTheWorkingFolderIsTouched) {
    // userTemporaryFolder() answers "" when neither TMPDIR nor /tmp can hold a private folder.
    for (std::string savedCopyFolder : {"", "saved"}) {
        SCOPED_TRACE("saved-copy folder \"" + savedCopyFolder + "\"");
        std::string work = makeTempFolder("working");
        // Files with the log's own name wait where a relative destination would lead, so a move
        // that went there would overwrite one of them.
        writeFile(work + "/Vantrel.log", "not ours\n");
        writeFile(work + "/saved/Vantrel.log", "not ours either\n");
        std::string logPath = makeTempFolder("logs") + "/Vantrel.log";
        writeFile(logPath, "old\n");

        std::filesystem::path previous = std::filesystem::current_path();
        // Relative paths resolve against the working folder, which belongs to the whole process.
        // It is therefore changed only around openLogFile and put back before the checks.
        std::filesystem::current_path(work);
        DNLogger logger;
        logger.openLogFile(logPath, savedCopyFolder);
        std::filesystem::current_path(previous);

        EXPECT_EQ(readFile(work + "/Vantrel.log"), "not ours\n");
        EXPECT_EQ(readFile(work + "/saved/Vantrel.log"), "not ours either\n");
        EXPECT_EQ(logger.roughLogFileLastSaved(), "");
        std::string text = readFile(logPath);
        EXPECT_EQ(text.rfind("old\nLog Created on ", 0), 0u) << text;
        // The log itself must say why no copy was saved, besides keeping its old text.
        EXPECT_NE(text.find("no private temporary folder"), std::string::npos) << text;
    }
}
