// The DVD structure reader on the tiny fixture disc: the records it fills, its failures, and its
// messages, which reach the installed function instead of the standard error stream. Its reads
// run in a child process: damaged discs that break the DVD library, and a read that never ends,
// answer NULL while the caller goes on, and a sound disc reads as the bare reader reads it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "DamagedDVD.h"
#include "IfoReader.h"
#include "IfoRecords.h"
#include "IfoTitleFacts.h"
#include "TitleReader.h"
#include "iforead.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Kept at file scope because the log callback is a plain function that gets only the text. The
// strings are copies, so they outlive the pointer handed in.
std::vector<std::string> messages;
void collect(const char* message) {
    messages.emplace_back(message);
}

// Loads the reader with dlopen for each test and reaches it through four functions looked up by
// name. open() installs the log callback and TearDown takes it out again, so no test inherits
// another's settings.
class IfoRead : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The single quotes keep a path with spaces in it as one argument of the shell command.
        std::string command = std::string("'") + DVD_FIXTURE_SCRIPT + "' '" + DVD_FIXTURE_DIR + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void SetUp() override { open(IFOREAD_LIBRARY); }
    void TearDown() override {
        // The null checks cover an open() that stopped at a failed assertion. Both resets must
        // come before dlclose, since the function pointers lead into the library.
        if (setLimit) setLimit(0);
        if (setLog) setLog(nullptr);
        if (library) dlclose(library);
    }

    // Separate from SetUp so that a test can load another copy of the library. A failed assertion
    // here leaves only this function; when SetUp made the call, the test body is then skipped.
    void open(const std::string& path) {
        library = dlopen(path.c_str(), RTLD_NOW);
        ASSERT_TRUE(library) << dlerror();
        setLog = reinterpret_cast<IFOSetDebugLogFunctionProc>(dlsym(library, "SetDebugLogFunction"));
        setLimit = reinterpret_cast<IFOSetReadTimeLimitProc>(dlsym(library, "SetReadTimeLimit"));
        getInfo = reinterpret_cast<IFOGetDVDInfoProc>(dlsym(library, "get_dvd_info"));
        freeInfo = reinterpret_cast<IFOFreeDVDInfoProc>(dlsym(library, "free_dvd_info"));
        ASSERT_TRUE(setLog && setLimit && getInfo && freeInfo);
        // Cleared before the callback goes in, so a test sees only messages that came after its
        // own open().
        messages.clear();
        setLog(&collect);
    }

    bool saidAnything(const std::string& part) const {
        for (const auto& message : messages)
            if (message.find(part) != std::string::npos) return true;
        return false;
    }

    // Reads the path with the standard error stream diverted; answers what was written there.
    std::string readQuietly(const std::string& path, IFODVDInfo** info) {
        // The diversion replaces file descriptor 2 itself instead of the stderr stream, so writes
        // by C code and by child processes that inherit the descriptor land in the file too.
        std::string sink = vantrel::testing::makeTempFolder("stderr") + "/stderr.txt";
        // Text still buffered from before belongs to the real error stream and must leave before
        // the switch.
        std::fflush(stderr);
        int saved = dup(2);
        FILE* file = std::fopen(sink.c_str(), "w");
        dup2(fileno(file), 2);
        *info = getInfo(path.c_str());
        // Flushed while descriptor 2 still points at the file; after the next line the text would
        // go to the real stream and the test would miss it.
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::fclose(file);
        return vantrel::testing::readFile(sink);
    }

    void* library = nullptr;
    IFOSetDebugLogFunctionProc setLog = nullptr;
    IFOSetReadTimeLimitProc setLimit = nullptr;
    IFOGetDVDInfoProc getInfo = nullptr;
    IFOFreeDVDInfoProc freeInfo = nullptr;
};

TEST_F(IfoRead, DescribesEveryTitleOfTheDisc) {
    for (const std::string& path :
         {std::string(DVD_FIXTURE_DIR) + "/TINYDVD", std::string(DVD_FIXTURE_DIR) + "/TINYDVD.iso"}) {
        SCOPED_TRACE(path);
        IFODVDInfo* info = nullptr;
        EXPECT_EQ(readQuietly(path, &info), "");
        ASSERT_TRUE(info);
        ASSERT_EQ(info->titleCount, 3u);
        const IFOTitle* titles = info->titles;
        // The first two titles share title set 1 and the third is alone in set 2, so a title's
        // number and its set's number differ from the second title on.
        const int sets[] = {1, 1, 2};
        const int seconds[] = {3, 1, 2};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(titles[i].titleSet, sets[i]);
            EXPECT_EQ(titles[i].hours * 3600 + titles[i].minutes * 60 + titles[i].seconds, seconds[i]);
            EXPECT_EQ(titles[i].frameRate, 1);
            EXPECT_EQ(titles[i].isMainTitle, 0);
            ASSERT_EQ(titles[i].videoCount, 1u);
            EXPECT_EQ(titles[i].video[0].codec, 1);
            EXPECT_EQ(titles[i].video[0].standard, 1);
        }
        EXPECT_EQ(titles[0].video[0].aspect, 3);
        EXPECT_EQ(titles[2].video[0].aspect, 0);
        EXPECT_EQ(titles[0].video[0].pictureSize, 0);  // 720x576
        EXPECT_EQ(titles[2].video[0].pictureSize, 3);  // 352x288, as its picture is

        ASSERT_EQ(titles[0].audioCount, 2u);
        EXPECT_EQ(titles[0].audio[0].format, 0);
        EXPECT_STREQ(titles[0].audio[0].language, "en");
        EXPECT_EQ(titles[0].audio[0].channels, 6);
        EXPECT_EQ(titles[0].audio[0].streamID, 0x80);
        EXPECT_EQ(titles[0].audio[1].format, 2);
        EXPECT_STREQ(titles[0].audio[1].language, "de");
        // The second track is expected at 0xC0, not 0xC1: the stream number is not simply the
        // track's place in the list.
        EXPECT_EQ(titles[0].audio[1].streamID, 0xC0);
        ASSERT_EQ(titles[0].subpictureCount, 1u);
        EXPECT_STREQ(titles[0].subpictures[0].language, "fr");
        EXPECT_EQ(titles[0].subpictures[0].streamID, 0x20);
        ASSERT_EQ(titles[2].audioCount, 1u);
        EXPECT_EQ(titles[2].subpictureCount, 0u);
        freeInfo(info);
    }
    // The list is not cleared between the two paths, so this asks for at least one message from
    // the folder and the image together.
    EXPECT_FALSE(messages.empty()) << "the DVD library's messages reach the installed function";
}

TEST(IfoPictureSize, IsReadFromBitsFourAndThreeOfTheAttributesSecondByte) {
    const struct {
        std::uint8_t second;
        int code;
    } cases[] = {
        {0x00, 0}, {0x08, 1}, {0x10, 2}, {0x18, 3},
        // Closed captions (7, 6), letterboxed (2), film (0) and the reserved bits leave it alone.
        {0xC5, 0}, {0xDF, 3}, {0x27, 0}, {0x0C, 1},
    };
    for (const auto& c : cases) {
        // The second byte as the DVD library hands it on, bit by bit under its own names.
        video_attr_t video{};
        video.line21_cc_1 = (c.second >> 7) & 1;
        video.line21_cc_2 = (c.second >> 6) & 1;
        video.unknown1 = (c.second >> 5) & 1;
        // The two bits of the size code arrive in different fields: bit 4 in bit_rate, bit 3 as
        // the upper bit of picture_size, whose lower bit is the reserved bit 2. For 0x18 bit_rate
        // is 1 and picture_size 2, which must give code 3; for 0x0C they are 0 and 3, which must
        // give code 1.
        video.bit_rate = (c.second >> 4) & 1;
        video.picture_size = (c.second >> 2) & 3;
        video.letterboxed = (c.second >> 1) & 1;
        video.film_mode = c.second & 1;
        EXPECT_EQ(iforead::pictureSizeCode(video), c.code) << std::hex << int(c.second);
    }
}

// Every picture size a DVD records, as dvdauthor writes it, reads as the picture it names: by the
// structure reader (its code) and by the title reader that plays the title (its sides).
TEST_F(IfoRead, EveryPictureSizeReadsAsThePictureOnTheDisc) {
    // The suite's set-up runs the script without this switch, so the disc with the four sizes is
    // asked for here.
    const std::string command =
        std::string("'") + DVD_FIXTURE_SCRIPT + "' '" + DVD_FIXTURE_DIR + "' --picture-sizes";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string disc = std::string(DVD_FIXTURE_DIR) + "/SIZES";
    IFODVDInfo* info = nullptr;
    EXPECT_EQ(readQuietly(disc, &info), "");
    ASSERT_TRUE(info);
    ASSERT_EQ(info->titleCount, 4u);
    const struct {
        int code, width, height;
    } sizes[] = {{0, 720, 576}, {1, 704, 576}, {2, 352, 576}, {3, 352, 288}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(std::to_string(sizes[i].width) + "x" + std::to_string(sizes[i].height));
        ASSERT_EQ(info->titles[i].videoCount, 1u);
        EXPECT_EQ(info->titles[i].video[0].pictureSize, sizes[i].code);
        std::string error;
        // The title reader counts titles from 1 while the records are indexed from 0.
        auto title = iforead::TitleReader::open(disc, i + 1, error);
        ASSERT_TRUE(title) << error;
        EXPECT_EQ(title->playback().width, sizes[i].width);
        EXPECT_EQ(title->playback().height, sizes[i].height);
        // The stream itself has that size.
        std::vector<std::uint8_t> packs(64 * iforead::kSectorSize);
        // read() takes and returns sectors, not bytes, so only the first `read` sectors of the
        // buffer are searched below.
        const int read = title->read(packs.data(), 64);
        ASSERT_GT(read, 0);
        const std::string sequence(packs.begin(), packs.begin() + read * iforead::kSectorSize);
        // This is the start code of an MPEG sequence header. The explicit length is needed because
        // the literal begins with zero bytes, at which a plain C string would end.
        const std::size_t header = sequence.find(std::string("\x00\x00\x01\xB3", 4));
        ASSERT_NE(header, std::string::npos);
        // Counts from the first byte after the four-byte start code.
        const auto byte = [&](std::size_t n) { return static_cast<std::uint8_t>(sequence[header + 4 + n]); };
        // Width and height are 12 bits each, packed into three bytes. 720x576 is 0x2D0 and 0x240,
        // stored as 2D 02 40: 0x2D shifted by four with the upper half of 02 gives 720, and the
        // lower half of 02 followed by 0x40 gives 576.
        EXPECT_EQ((byte(0) << 4) | (byte(1) >> 4), sizes[i].width);
        EXPECT_EQ(((byte(1) & 0x0F) << 8) | byte(2), sizes[i].height);
    }
    freeInfo(info);
}

TEST_F(IfoRead, NoDVDGivesNullAndSaysWhy) {
    IFODVDInfo* info = nullptr;
    EXPECT_EQ(readQuietly(vantrel::testing::testRoot() + "/missing", &info), "");
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(readQuietly(vantrel::testing::makeTempFolder("empty"), &info), "");
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(getInfo(nullptr), nullptr);
    EXPECT_EQ(getInfo(""), nullptr);
    ASSERT_FALSE(messages.empty());
    // A caller may pass on a failed read's null result, so freeing it has to be accepted.
    freeInfo(nullptr);

    // With the callback taken out, the same kind of failure must leave the list empty.
    setLog(nullptr);
    messages.clear();
    EXPECT_EQ(getInfo(vantrel::testing::makeTempFolder("quiet").c_str()), nullptr);
    EXPECT_TRUE(messages.empty());
}

std::string language(const char* text, std::size_t capacity) {
    // The capacity bounds the scan, so an array filled to its end without a terminator is not read
    // past it.
    return std::string(text, strnlen(text, capacity));
}

// Every field of two records, compared one by one.
void expectSameRecords(const IFODVDInfo& expected, const IFODVDInfo& actual) {
    // The counts are asserted, not just expected: the loops index both records by the first one's
    // count, so a shorter second record would be read out of bounds.
    ASSERT_EQ(expected.titleCount, actual.titleCount);
    for (uint32_t t = 0; t < expected.titleCount; ++t) {
        SCOPED_TRACE("title " + std::to_string(t));
        const IFOTitle& a = expected.titles[t];
        const IFOTitle& b = actual.titles[t];
        EXPECT_EQ(a.titleSet, b.titleSet);
        EXPECT_EQ(a.chapters, b.chapters);
        EXPECT_EQ(a.hours * 3600 + a.minutes * 60 + a.seconds, b.hours * 3600 + b.minutes * 60 + b.seconds);
        EXPECT_EQ(a.frames, b.frames);
        EXPECT_EQ(a.frameRate, b.frameRate);
        EXPECT_EQ(a.isMainTitle, b.isMainTitle);
        ASSERT_EQ(a.videoCount, b.videoCount);
        for (uint32_t i = 0; i < a.videoCount; ++i) {
            EXPECT_EQ(a.video[i].codec, b.video[i].codec);
            EXPECT_EQ(a.video[i].standard, b.video[i].standard);
            EXPECT_EQ(a.video[i].aspect, b.video[i].aspect);
            EXPECT_EQ(a.video[i].pictureSize, b.video[i].pictureSize);
        }
        ASSERT_EQ(a.audioCount, b.audioCount);
        for (uint32_t i = 0; i < a.audioCount; ++i) {
            EXPECT_EQ(a.audio[i].streamID, b.audio[i].streamID);
            EXPECT_EQ(a.audio[i].format, b.audio[i].format);
            EXPECT_EQ(a.audio[i].channels, b.audio[i].channels);
            EXPECT_EQ(language(a.audio[i].language, sizeof a.audio[i].language),
                      language(b.audio[i].language, sizeof b.audio[i].language));
        }
        ASSERT_EQ(a.subpictureCount, b.subpictureCount);
        for (uint32_t i = 0; i < a.subpictureCount; ++i) {
            EXPECT_EQ(a.subpictures[i].streamID, b.subpictures[i].streamID);
            EXPECT_EQ(language(a.subpictures[i].language, sizeof a.subpictures[i].language),
                      language(b.subpictures[i].language, sizeof b.subpictures[i].language));
        }
    }
}

TEST_F(IfoRead, ChildReadsTheDiscAsTheBareReaderDoes) {
    for (const std::string& path :
         {std::string(DVD_FIXTURE_DIR) + "/TINYDVD", std::string(DVD_FIXTURE_DIR) + "/TINYDVD.iso"}) {
        SCOPED_TRACE(path);
        // This read runs in the test's own process, while getInfo answers through the child; both
        // records stay alive until they are compared.
        IFODVDInfo* bare = iforead::readDVDStructure(path.c_str(), nullptr);
        IFODVDInfo* child = getInfo(path.c_str());
        ASSERT_TRUE(bare && child);
        expectSameRecords(*bare, *child);
        // Each record goes back through the release function that belongs to its reader, one
        // linked into the test and one exported by the loaded library.
        iforead::releaseDVDInfo(bare);
        freeInfo(child);
    }
}

TEST_F(IfoRead, DamagedDiscsReadAsNoDVDAndTheCallerGoesOn) {
    const std::string intact = std::string(DVD_FIXTURE_DIR) + "/TINYDVD";
    for (const auto& damage : dvd_damage::damages()) {
        SCOPED_TRACE(damage.name);
        // Cleared on each round so that every damage has to log a reason of its own and cannot
        // lean on an earlier one's.
        messages.clear();
        std::string disc =
            dvd_damage::makeDamagedCopy(intact, vantrel::testing::makeTempFolder("damaged"), damage);
        IFODVDInfo* info = nullptr;
        // The DVD library's complaints and any crash report of the child reach the log, not the
        // caller's error stream.
        EXPECT_EQ(readQuietly(disc, &info), "");
        EXPECT_EQ(info, nullptr);
        // Null when the test passes; it matters only if a damaged disc was read after all.
        freeInfo(info);
        EXPECT_TRUE(saidAnything("iforead: ")) << "the reason is logged";
    }
    // The same loaded library has just been through all the failures, so this shows that none of
    // them left it unable to read.
    IFODVDInfo* sound = getInfo(intact.c_str());
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->titleCount, 3u);
    freeInfo(sound);
}

TEST_F(IfoRead, ReadThatNeverEndsIsStopped) {
    // An information file that is a pipe no one writes to blocks whoever opens it.
    std::string disc = vantrel::testing::makeTempFolder("fifo");
    fs::create_directories(disc + "/VIDEO_TS");
    ASSERT_EQ(mkfifo((disc + "/VIDEO_TS/VIDEO_TS.IFO").c_str(), 0600), 0);
    // The limit is in milliseconds, as the message checked below says. TearDown sets it back to 0.
    setLimit(500);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(getInfo(disc.c_str()), nullptr);
    // Far above the 500 ms limit on purpose: it shows that the call returns, and a slow machine
    // does not fail it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(saidAnything("took longer than 500 ms")) << "the reason is logged";
}

TEST_F(IfoRead, WithoutItsChildProgramTheReaderSaysSo) {
    // A copy of the library in a folder of its own looks for the child program beside it.
    std::string alone = vantrel::testing::makeTempFolder("alone") + "/libiforead.so";
    fs::copy_file(IFOREAD_LIBRARY, alone);
    // SetUp already loaded the library from its usual place. That handle is closed first because
    // open() overwrites it and TearDown closes only the last one.
    dlclose(library);
    open(alone);
    EXPECT_EQ(getInfo((std::string(DVD_FIXTURE_DIR) + "/TINYDVD").c_str()), nullptr);
    EXPECT_TRUE(saidAnything("iforead: cannot start")) << "the reason is logged";
}

}  // namespace
