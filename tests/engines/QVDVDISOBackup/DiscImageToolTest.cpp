// The disc image tool as the program runs it: an image or a disc's device copied byte for byte, a
// folder made into an image that reads as the same DVD, and every failure and stop with its reason
// and nothing left behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "DamagedDVD.h"
#include "QVDVDISOBackup.h"
#include "TitleReader.h"
#include "platform/foundation/Task.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vantrel::testing::readFile;
using vantrel::testing::writeFile;

std::string fixture(const std::string& name) {
    static std::once_flag made;
    std::call_once(made, [] {
        const std::string command = std::string("'") + DVD_FIXTURE_SCRIPT + "' '" + DVD_FIXTURE_DIR + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("the DVD fixture script failed");
    });
    return std::string(DVD_FIXTURE_DIR) + "/" + name;
}

struct Progress {
    int percent = -1;
    long long read = -1, total = -1;
};

// One run of the tool, started as the program starts it: in the fws folder, with the vector.
class ToolRun {
public:
    ToolRun(const std::string& source, const std::string& output) {
        const std::string fws = std::string(VANTREL_TEST_BUNDLE_DIR) + "/Contents/fws";
        task_.setLaunchPath(fws + "/QVDVDISOBackup");
        task_.setCurrentDirectoryPath(fws);
        task_.setArguments({source, output, "iso"});
        task_.setOutputLineHandler([this](const std::string& line, bool isError) {
            std::lock_guard lock(mutex_);
            if (isError) {
                error_ = line;
                return;
            }
            Progress progress;
            if (std::sscanf(line.c_str(), "<%d%% %lld %lld>", &progress.percent, &progress.read,
                            &progress.total) == 3)
                progress_.push_back(progress);
            else
                ADD_FAILURE() << "a line that is no progress: " << line;
        });
        EXPECT_TRUE(task_.launch()) << task_.launchError();
    }
    int finish() {
        task_.waitUntilExit();
        return task_.terminationStatus();
    }
    void stop() { task_.terminate(); }
    std::vector<Progress> progress() {
        std::lock_guard lock(mutex_);
        return progress_;
    }
    std::string error() {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    platform::Task task_;
    std::mutex mutex_;
    std::vector<Progress> progress_;
    std::string error_;
};

// The processes of this test process's own that still run. It takes up what its tools leave
// behind (it is their subreaper), so a child of the tool that outlives it is counted; those that
// have ended are reaped.
std::vector<pid_t> processesLeftRunning() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    std::vector<pid_t> running;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return running;
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text;
        std::getline(stat, text);
        // pid (name) state ppid ...: the name may hold blanks.
        std::istringstream rest(text.substr(text.rfind(')') + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == ::getpid() && state != "Z") running.push_back(std::atoi(entry->d_name));
    }
    ::closedir(proc);
    return running;
}

class DiscImageTool : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        work_ = vantrel::testing::makeTempFolder("work");
        output_ = vantrel::testing::makeTempFolder("out");
    }
    // A process that the tool leaves is ended with it; one that is on its way out gets a moment.
    void TearDown() override {
        const auto deadline = std::chrono::steady_clock::now() + 1s;
        while (!processesLeftRunning().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(processesLeftRunning().empty()) << "a process of the tool was left running";
    }
    // What the output folder holds, hidden files too.
    std::vector<std::string> outputEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(output_)) names.push_back(entry.path().filename());
        return names;
    }
    void expectFailure(const std::string& source, int status, const std::string& reason) {
        ToolRun run(source, output_ + "/DISC.iso");
        EXPECT_EQ(run.finish(), status);
        EXPECT_NE(run.error().find(reason), std::string::npos) << run.error();
        EXPECT_TRUE(outputEntries().empty()) << "a failed backup left a file";
    }

    std::string work_;
    std::string output_;
};

// The progress goes up to 100 % of the sectors in all, and the first line with sectors read comes
// before the end, so that the program can tell that the backup has begun.
void expectWholeProgress(const std::vector<Progress>& progress, long long sectors) {
    ASSERT_FALSE(progress.empty());
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i].read, progress[i - 1].read);
        EXPECT_EQ(progress[i].total, sectors);
    }
    EXPECT_EQ(progress.back().percent, 100);
    EXPECT_EQ(progress.back().read, sectors);
}

TEST_F(DiscImageTool, ImageAndDiscDeviceAreCopiedByteForByte) {
    const std::string image = fixture("TINYDVD.iso");
    const long long sectors = static_cast<long long>(fs::file_size(image) / 2048);
    // A disc in a drive is a device the tool reads like a stream: a pipe stands in for it.
    const std::string device = work_ + "/sr0";
    ASSERT_EQ(::mkfifo(device.c_str(), 0600), 0);
    std::thread drive([&] { writeFile(device, readFile(image)); });
    for (const std::string& source : {image, device}) {
        SCOPED_TRACE(source);
        const std::string output = output_ + "/" + fs::path(source).filename().string() + ".iso";
        ToolRun run(source, output);
        ASSERT_EQ(run.finish(), QVISOBackupDone) << run.error();
        EXPECT_EQ(std::system(("cmp -s '" + image + "' '" + output + "'").c_str()), 0);
        expectWholeProgress(run.progress(), sectors);
    }
    drive.join();
    EXPECT_EQ(outputEntries().size(), 2u) << "the images and nothing else";
}

// The title reader's view of a title, for comparing two copies of one disc.
std::string titleFacts(const std::string& disc, int title) {
    std::string error;
    auto reader = iforead::TitleReader::open(disc, title, error);
    if (!reader) return error;
    const auto& playback = reader->playback();
    std::string facts = std::to_string(playback.seconds) + " s, " + std::to_string(playback.width) + "x" +
                        std::to_string(playback.height) + ", cells " + std::to_string(playback.cells.size());
    for (const auto& audio : playback.audio)
        facts += ", audio " + std::to_string(audio.streamID) + " " + audio.language + " " +
                 std::to_string(audio.channels);
    for (const auto& subpicture : playback.subpictures)
        facts += ", subpicture " + std::to_string(subpicture.streamID) + " " + subpicture.language;
    return facts;
}

TEST_F(DiscImageTool, FolderBecomesAnImageOfTheSameDiscWithTheSameFiles) {
    const std::string folder = fixture("TINYDVD");
    const std::string output = output_ + "/TINYDVD.iso";
    ToolRun run(folder, output);
    ASSERT_EQ(run.finish(), QVISOBackupDone) << run.error();
    expectWholeProgress(run.progress(), static_cast<long long>(fs::file_size(output) / 2048));
    for (int title = 1; title <= 3; ++title) {
        SCOPED_TRACE(title);
        EXPECT_EQ(titleFacts(output, title), titleFacts(folder, title));
    }
    EXPECT_EQ(titleFacts(output, 4), titleFacts(folder, 4)) << "no title more";
    for (const auto& entry : fs::directory_iterator(folder + "/VIDEO_TS")) {
        const std::string name = entry.path().filename();
        SCOPED_TRACE(name);
        const std::string copy = work_ + "/" + name;
        ASSERT_EQ(std::system(
                      ("isoinfo -i '" + output + "' -x '/VIDEO_TS/" + name + ";1' > '" + copy + "'").c_str()),
                  0);
        EXPECT_EQ(readFile(copy), readFile(entry.path()));
    }
    EXPECT_EQ(outputEntries(), std::vector<std::string>{"TINYDVD.iso"});
}

TEST_F(DiscImageTool, SourcesThatCannotBeBackedUpAreNamedAndLeaveNothing) {
    const std::string folder = fixture("TINYDVD");
    expectFailure(work_ + "/nothing", QVISOBackupSourceUnreadable,
                  "There is no DVD at " + work_ + "/nothing.");
    for (const dvd_damage::Damage& damage : dvd_damage::damages()) {
        SCOPED_TRACE(damage.name);
        const std::string copy = work_ + "/damaged";
        fs::remove_all(copy);
        dvd_damage::makeDamagedCopy(folder, copy, damage);
        expectFailure(copy, QVISOBackupSourceUnreadable, "information file");
    }

    // The packs of a disc read without a descrambler carry the PES scrambling bits.
    const std::string scrambled = dvd_damage::makeScrambledCopy(folder, work_ + "/SCRAMBLED");
    expectFailure(scrambled, QVISOBackupEncrypted, "encrypted discs are not supported");

    const std::string image = readFile(fixture("TINYDVD.iso"));
    writeFile(work_ + "/cut.iso", image.substr(0, image.size() - 64 * 1024));
    expectFailure(work_ + "/cut.iso", QVISOBackupReadFailed, "cut short");
}

// The image of a disc with one of its files changed in place (to bytes of the same size), as a
// damaged or encrypted disc's image holds it. A file may be there twice (an information file and
// its backup).
std::string imageWithFileChanged(const std::string& image, const std::string& intact,
                                 const std::string& changed, const std::string& target) {
    std::string bytes = readFile(image);
    EXPECT_EQ(intact.size(), changed.size());
    int copies = 0;
    for (std::size_t at = bytes.find(intact); at != std::string::npos;
         at = bytes.find(intact, at + 1), ++copies)
        bytes.replace(at, changed.size(), changed);
    EXPECT_GT(copies, 0) << "the file is not in the image";
    return writeFile(target, bytes);
}

// The disc of an image is checked while the image is copied: a disc that fails the check leaves no
// copy, whether the check ends before the copy or after it.
TEST_F(DiscImageTool, ImagesOfDiscsThatCannotBeBackedUpAreNamedAndLeaveNothing) {
    const std::string folder = fixture("TINYDVD");
    const std::string image = fixture("TINYDVD.iso");
    const std::string information = readFile(folder + "/VIDEO_TS/VIDEO_TS.IFO");
    for (const dvd_damage::Damage& damage : dvd_damage::damages()) {
        std::string damaged = information;
        damage.apply(damaged);
        if (damaged.size() != information.size()) continue;  // an image holds its files whole
        SCOPED_TRACE(damage.name);
        expectFailure(imageWithFileChanged(image, information, damaged, work_ + "/damaged.iso"),
                      QVISOBackupSourceUnreadable, "information file");
    }
    const std::string scrambled = dvd_damage::makeScrambledCopy(folder, work_ + "/SCRAMBLED");
    expectFailure(
        imageWithFileChanged(image, readFile(folder + "/VIDEO_TS/VTS_01_1.VOB"),
                             readFile(scrambled + "/VIDEO_TS/VTS_01_1.VOB"), work_ + "/scrambled.iso"),
        QVISOBackupEncrypted, "encrypted discs are not supported");
}

TEST_F(DiscImageTool, DiscTakenOutOnTheWayFailsAndLeavesNothing) {
    const std::string image = readFile(fixture("TINYDVD.iso"));
    const std::string device = work_ + "/sr0";
    ASSERT_EQ(::mkfifo(device.c_str(), 0600), 0);
    std::thread drive([&] { writeFile(device, image.substr(0, image.size() / 2)); });
    expectFailure(device, QVISOBackupReadFailed, "it may have been taken out");
    drive.join();
}

TEST_F(DiscImageTool, ExistingFileIsNeverReplaced) {
    const std::string output = writeFile(output_ + "/DISC.iso", "the user's own file");
    ToolRun run(fixture("TINYDVD.iso"), output);
    EXPECT_EQ(run.finish(), QVISOBackupOutputFailed);
    EXPECT_NE(run.error().find("left as it is"), std::string::npos) << run.error();
    EXPECT_EQ(readFile(output), "the user's own file");
    EXPECT_EQ(outputEntries(), std::vector<std::string>{"DISC.iso"});
}

// Stops the run once its progress shows sectors read: the tool ends stopped (and, as after every
// test, with no process of its own left). The runs given cannot end by themselves meanwhile.
void stopOnceBegun(ToolRun& run) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (run.progress().empty() || run.progress().back().read == 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the backup did not begin";
        std::this_thread::sleep_for(10ms);
    }
    run.stop();
    EXPECT_EQ(run.finish(), QVISOBackupStopped);
}

// A drive that has handed over part of the disc and then waits: a stop ends the tool at once.
TEST_F(DiscImageTool, StopEndsTheBackupOfADiscAndLeavesNothing) {
    const std::string image = readFile(fixture("TINYDVD.iso"));
    const std::string device = work_ + "/sr0";
    ASSERT_EQ(::mkfifo(device.c_str(), 0600), 0);
    const int drive = ::open(device.c_str(), O_RDWR);  // kept open: the tool sees no end
    ASSERT_GE(drive, 0);
    ASSERT_EQ(::write(drive, image.data(), 64 * 1024), 64 * 1024);
    ToolRun run(device, output_ + "/DISC.iso");
    stopOnceBegun(run);
    ::close(drive);
    EXPECT_TRUE(outputEntries().empty());
}

// An image maker that has told how far it is and then takes its time: the stop ends it too.
TEST_F(DiscImageTool, StopEndsTheImageOfAFolderAndLeavesNothing) {
    const std::string folder = fixture("TINYDVD");
    const std::string maker = writeFile(work_ + "/slow-genisoimage",
                                        "#!/bin/sh\n"
                                        "case \"$*\" in *-print-size*) exec genisoimage \"$@\";; esac\n"
                                        "echo ' 10.00% done, estimate finish' >&2\n"
                                        "exec sleep 30\n");
    fs::permissions(maker, fs::perms::owner_all);
    ::setenv("VANTREL_GENISOIMAGE", maker.c_str(), 1);
    ToolRun run(folder, output_ + "/DISC.iso");
    ::unsetenv("VANTREL_GENISOIMAGE");
    stopOnceBegun(run);
    EXPECT_TRUE(outputEntries().empty());
}
}  // namespace
