// The DVD structure reader on the tiny fixture disc: the records it fills, its failures, and its
// messages, which reach the installed function instead of the standard error stream.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "iforead.h"
#include "support/TestEnvironment.h"

namespace {

std::vector<std::string> messages;
void collect(const char* message) {
    messages.emplace_back(message);
}

class IfoRead : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string command = std::string("'") + DVD_FIXTURE_SCRIPT + "' '" + DVD_FIXTURE_DIR + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void SetUp() override {
        library = dlopen(IFOREAD_LIBRARY, RTLD_NOW);
        ASSERT_TRUE(library) << dlerror();
        setLog = reinterpret_cast<IFOSetDebugLogFunctionProc>(dlsym(library, "SetDebugLogFunction"));
        getInfo = reinterpret_cast<IFOGetDVDInfoProc>(dlsym(library, "get_dvd_info"));
        freeInfo = reinterpret_cast<IFOFreeDVDInfoProc>(dlsym(library, "free_dvd_info"));
        ASSERT_TRUE(setLog && getInfo && freeInfo);
        messages.clear();
        setLog(&collect);
    }
    void TearDown() override {
        if (setLog) setLog(nullptr);
        if (library) dlclose(library);
    }

    // Reads the path with the standard error stream diverted; answers what was written there.
    std::string readQuietly(const std::string& path, IFODVDInfo** info) {
        std::string sink = vantrel::testing::makeTempFolder("stderr") + "/stderr.txt";
        std::fflush(stderr);
        int saved = dup(2);
        FILE* file = std::fopen(sink.c_str(), "w");
        dup2(fileno(file), 2);
        *info = getInfo(path.c_str());
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::fclose(file);
        return vantrel::testing::readFile(sink);
    }

    void* library = nullptr;
    IFOSetDebugLogFunctionProc setLog = nullptr;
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
        EXPECT_EQ(titles[2].video[0].pictureSize, 2);

        ASSERT_EQ(titles[0].audioCount, 2u);
        EXPECT_EQ(titles[0].audio[0].format, 0);
        EXPECT_STREQ(titles[0].audio[0].language, "en");
        EXPECT_EQ(titles[0].audio[0].channels, 6);
        EXPECT_EQ(titles[0].audio[0].streamID, 0x80);
        EXPECT_EQ(titles[0].audio[1].format, 2);
        EXPECT_STREQ(titles[0].audio[1].language, "de");
        EXPECT_EQ(titles[0].audio[1].streamID, 0xC0);
        ASSERT_EQ(titles[0].subpictureCount, 1u);
        EXPECT_STREQ(titles[0].subpictures[0].language, "fr");
        EXPECT_EQ(titles[0].subpictures[0].streamID, 0x20);
        ASSERT_EQ(titles[2].audioCount, 1u);
        EXPECT_EQ(titles[2].subpictureCount, 0u);
        freeInfo(info);
    }
    EXPECT_FALSE(messages.empty()) << "the DVD library's messages reach the installed function";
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
    freeInfo(nullptr);

    setLog(nullptr);
    messages.clear();
    EXPECT_EQ(getInfo(vantrel::testing::makeTempFolder("quiet").c_str()), nullptr);
    EXPECT_TRUE(messages.empty());
}

}  // namespace
