// The disc identifier (its CRC, the identifier of a VIDEO_TS folder, the tool that prints it) and
// the cover-art job with stand-ins for the lookup library and the web.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "DVDTestSupport.h"
#include "Utilities/Image/DNImage.h"
#include "model/NXDVDInfoCapture.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/Task.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/net/LocalServer.h"
#include "platform/net/URL.h"
#include "shared/discIdentifier/DNDVDDiscIdentifier.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;
using vantrel::testing::makeTempFolder;
using vantrel::testing::writeFile;

namespace {

// The second check pins that adding no bytes leaves the running value as it was, with no final
// step hidden in the update.
TEST(DVDDiscIdentifier, CRCOverABCMatchesTheKnownValue) {
    EXPECT_EQ(DNDVDCRC64Update(DNDVDCRC64Initial, "abc", 3), 0xB53340FEDB30BE8AULL);
    EXPECT_EQ(DNDVDCRC64Update(DNDVDCRC64Initial, "", 0), DNDVDCRC64Initial);
}

// A VIDEO_TS folder whose files are made in the given order, all within one second so that
// their times agree; the second one may be crossed, so the caller retries.
bool makeDisc(const std::string& folder, const std::vector<std::string>& order) {
    fs::create_directories(folder + "/VIDEO_TS");
    for (const auto& name : order) writeFile(folder + "/VIDEO_TS/" + name, "content of " + name);
    // The distinct seconds are gathered in a set: one element means that the times of all the
    // files agree, two or more that the clock moved on while they were written.
    std::set<long long> seconds;
    for (const auto& name : order) {
        struct statx facts {};
        statx(AT_FDCWD, (folder + "/VIDEO_TS/" + name).c_str(), 0, STATX_BTIME | STATX_CTIME, &facts);
        // The mask tells whether the file system filled in the birth time; a statx call can
        // succeed without it, and then the status change time is taken.
        seconds.insert((facts.stx_mask & STATX_BTIME) ? facts.stx_btime.tv_sec : facts.stx_ctime.tv_sec);
    }
    return seconds.size() == 1;
}

// The same five files are written in two opposite orders, so that a folder listing that follows
// creation order would differ between the two discs. The names and contents are equal, which
// leaves the order as the thing under test.
TEST(DVDDiscIdentifier, ListingOrderDoesNotChangeTheIdentifier) {
    const std::vector<std::string> names{"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_01_1.VOB", "VIDEO_TS.BUP",
                                         "VTS_01_0.BUP"};
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    std::uint32_t forward[2] = {0, 0};
    std::uint32_t backward[2] = {0, 0};
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string root = makeTempFolder("identifier");
        // An attempt in which either disc straddles two seconds is dropped, and the next one
        // starts in a new folder.
        if (!makeDisc(root + "/a", names) || !makeDisc(root + "/b", reversed)) continue;
        ASSERT_EQ(DNDVDDiscIdentifier(forward, (root + "/a").c_str()), 1);
        ASSERT_EQ(DNDVDDiscIdentifier(backward, (root + "/b").c_str()), 1);
        std::uint32_t again[2] = {0, 0};
        ASSERT_EQ(DNDVDDiscIdentifier(again, (root + "/a").c_str()), 1);
        // The first disc is read a second time, and a result that differs from its first reading
        // voids the attempt.
        if (again[0] != forward[0] || again[1] != forward[1]) continue;
        break;
    }
    EXPECT_EQ(forward[0], backward[0]);
    EXPECT_EQ(forward[1], backward[1]);
    // If every attempt was dropped before an identifier was computed, both pairs would still be
    // zero and compare equal; this line makes that case fail.
    EXPECT_TRUE(forward[0] != 0 || forward[1] != 0);
}

// A file's modification or a change of its status must not change the disc's identifier where the
// file system keeps birth times; without them, the status change time is all there is.
TEST(DVDDiscIdentifier, TimesAreBirthTimesElseStatusChangeTimes) {
    const std::string root = makeTempFolder("times");
    makeDisc(root, {"VIDEO_TS.IFO", "VTS_01_0.IFO"});
    const std::string file = root + "/VIDEO_TS/VTS_01_0.IFO";
    struct statx facts {};
    ASSERT_EQ(statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_CTIME, &facts), 0);
    // Decides which of the two expectations at the end applies, since the test has to hold on file
    // systems with and without birth times.
    const bool hasBirthTime = facts.stx_mask & STATX_BTIME;
    std::uint32_t before[2] = {0, 0};
    ASSERT_EQ(DNDVDDiscIdentifier(before, root.c_str()), 1);
    // Times count in whole seconds: let the clock pass into the next one.
    while (std::time(nullptr) <= facts.stx_ctime.tv_sec)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    auto identifier = [&] {
        std::uint32_t words[2] = {0, 0};
        EXPECT_EQ(DNDVDDiscIdentifier(words, root.c_str()), 1);
        return std::pair(words[0], words[1]);
    };
    // The clock has already passed the file's recorded second, so this change gives it a status
    // change time that differs even when counted in whole seconds.
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);  // changes the status, not the content
    const auto afterStatusChange = identifier();
    // The first entry, with UTIME_OMIT, leaves the access time alone; the second moves the
    // modification time to a fixed value far from the present.
    const timespec times[2] = {{0, UTIME_OMIT}, {978307200, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    const auto afterModification = identifier();

    const auto unchanged = std::pair(before[0], before[1]);
    if (hasBirthTime) {
        EXPECT_EQ(afterStatusChange, unchanged);
        EXPECT_EQ(afterModification, unchanged);
    } else {
        // Without birth times only the status change is compared: it must show in the identifier,
        // as it replaces the one time that is read.
        EXPECT_NE(afterStatusChange, unchanged);
    }
}

TEST(DVDDiscIdentifier, FailsWithoutItsFilesAndLeavesTheOutputAlone) {
    std::string root = makeTempFolder("identifier-fail");
    writeFile(root + "/one/VIDEO_TS/VIDEO_TS.IFO", "manager");
    fs::create_directories(root + "/empty/VIDEO_TS");
    // The 7 and 9 are marks: finding them again after three failed calls shows that the words are
    // written on success only.
    std::uint32_t words[2] = {7, 9};
    EXPECT_EQ(DNDVDDiscIdentifier(words, (root + "/one").c_str()), 0) << "no VTS_01_0.IFO";
    EXPECT_EQ(DNDVDDiscIdentifier(words, (root + "/empty").c_str()), 0);
    EXPECT_EQ(DNDVDDiscIdentifier(words, (root + "/missing").c_str()), 0);
    EXPECT_EQ(words[0], 7u);
    EXPECT_EQ(words[1], 9u);
}

TEST(DVDDiscIdentifier, ToolPrintsTheIdentifierOfTheFolder) {
    std::uint32_t words[2] = {0, 0};
    ASSERT_EQ(DNDVDDiscIdentifier(words, dvd_testing::fixtureFolder().c_str()), 1);
    char expected[17];
    // The second word is printed first, each as eight upper-case hexadecimal digits: the words 0x1
    // and 0xAB give 000000AB00000001. That is 16 characters, and the buffer's 17th holds the
    // terminating zero.
    std::snprintf(expected, sizeof expected, "%08X%08X", words[1], words[0]);
    std::string output;
    EXPECT_EQ(platform::Task::run(DVD_IDENTIFIER_TOOL, {dvd_testing::fixtureFolder()}, &output), 0);
    EXPECT_EQ(output, expected);
    // The string still holds the first run's text when it is passed in, so finding it empty shows
    // that a failing tool prints nothing and that the old text does not remain.
    EXPECT_EQ(platform::Task::run(DVD_IDENTIFIER_TOOL, {makeTempFolder("nothing")}, &output), 1);
    EXPECT_EQ(output, "");
}

// The cover-art job with a fake web, the stand-in lookup library kept loaded by the test, and
// marker pictures.
class CoverArtJob : public ::testing::Test {
protected:
    void SetUp() override {
        library = dlopen(DVD_FAKE_MOVIEINFO, RTLD_NOW);
        ASSERT_TRUE(library) << dlerror();
        // The capture object is shared by the whole process; its services are kept here so that
        // TearDown can put them back for later tests.
        saved = capture().services();
        NXDVDInfoCapture::Services services;
        services.identifierToolPath = DVD_IDENTIFIER_TOOL;
        services.lookupLibraryPath = DVD_FAKE_MOVIEINFO;
        services.fetch = [this](const std::string& url) -> std::optional<platform::Data> {
            // The job fetches on a thread of its own, hence the lock. The tests themselves fill
            // web before making a node and read fetched after its picture is set.
            std::lock_guard guard(lock);
            fetched.push_back(url);
            auto found = web.find(url);
            // An address that was not entered in web answers like a failed fetch.
            if (found == web.end()) return std::nullopt;
            return platform::Data(found->second.begin(), found->second.end());
        };
        services.imageWithData = [](const platform::Data& data) {
            // Only the exact bytes PICTURE decode to the cover; all other data gives null, as a
            // picture that cannot be read does.
            return std::string(data.begin(), data.end()) == "PICTURE" ? cover : nullptr;
        };
        services.placeholderImage = [] { return placeholder; };
        capture().setServices(services);
    }
    void TearDown() override {
        capture().setServices(saved);
        if (library) dlclose(library);
    }

    static NXDVDInfoCapture& capture() { return NXDVDInfoCapture::DVDInfoCapture(); }
    std::string fakeText(const char* function) {
        return reinterpret_cast<const char* (*)()>(dlsym(library, function))();
    }
    // The type is set to disc by hand, because the fixture is a plain folder and only a disc is
    // looked up. Making the node is enough to start the job; the tests only wait after it.
    std::shared_ptr<DNDVDNode> discNode(const std::string& mountPoint) {
        auto source = NXDVDSourceInfo::sourceInfo();
        source->setSourceType(NXDVDSourceTypeDisc);
        source->setPath(mountPoint);
        source->setName("TINYDVD");
        return DNDVDNode::dvdNodeWithData({dvd_testing::makeTitle(0, 3)}, source);
    }
    // The placeholder ends the wait as well as a cover does, so each test still has to compare
    // which of the two pictures arrived.
    static bool pictureSet(const std::shared_ptr<DNDVDNode>& node) {
        return dvd_testing::waitFor([&] { return node->thumbnail() != nullptr; });
    }
    // The address holds escapes that a careless rewrite would change: %20, the two bytes of an
    // accented letter, and %41, which would decode to a plain A. As web is searched by exact text,
    // an address decoded or escaped again on the way would not be found.
    std::string pageAddress(const std::string& identifier) {
        return "http://127.0.0.1/film%20page/caf%C3%A9?id=" + identifier + "&q=%41";
    }

    // The two markers are separate objects and are told apart by pointer. Being static, they can
    // be used in the service functions that capture nothing.
    inline static const std::shared_ptr<DNImage> cover = dvd_testing::markerImage();
    inline static const std::shared_ptr<DNImage> placeholder = dvd_testing::markerImage();
    void* library = nullptr;
    NXDVDInfoCapture::Services saved;
    std::mutex lock;
    // The addresses in the order they were asked for, including those that failed.
    std::vector<std::string> fetched;
    // What the fake web answers: address to body.
    std::map<std::string, std::string> web;
};

TEST_F(CoverArtJob, DiscGetsItsCoverThroughIdentifierPageAndPicture) {
    std::string output;
    ASSERT_EQ(platform::Task::run(DVD_IDENTIFIER_TOOL, {dvd_testing::fixtureFolder()}, &output), 0);
    // The tool's output is part of the page address, so the page is found only if the job passes
    // the identifier on unchanged. The page then names the picture's address after "cover:".
    web[pageAddress(output)] = "cover:http://127.0.0.1/cover.jpg";
    web["http://127.0.0.1/cover.jpg"] = "PICTURE";

    auto node = discNode(dvd_testing::fixtureFolder());
    ASSERT_TRUE(pictureSet(node));
    EXPECT_EQ(node->thumbnail(), cover);
    EXPECT_TRUE(node->dvdCover());
    EXPECT_EQ(fakeText("FakeMovieInfoIdentifier"), output);
    // Exactly two fetches, the page and then the picture; a repeated or additional request would
    // fail here.
    EXPECT_EQ(fetched, (std::vector<std::string>{pageAddress(output), "http://127.0.0.1/cover.jpg"}));

    // The page went to a private folder of its own, gone once the job ended.
    std::string page = fakeText("FakeMovieInfoPagePath");
    std::string folder = fakeText("FakeMovieInfoFolder");
    EXPECT_EQ(reinterpret_cast<int (*)()>(dlsym(library, "FakeMovieInfoPageExisted"))(), 1);
    EXPECT_EQ(fs::path(page).parent_path(), fs::path(folder));
    EXPECT_NE(fs::path(folder), fs::path(platform::StandardFolders::userTemporaryFolder()));
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(CoverArtJob, EveryFailureEndsWithThePlaceholder) {
    std::string root = makeTempFolder("cover");
    std::string silentTool = writeFile(root + "/silent-tool", "#!/bin/sh\nexit 0\n");
    // The script has to be executable to be started as a tool.
    fs::permissions(silentTool, fs::perms::owner_all);
    std::string marker = root + "/tool-ran";
    // The script leaves a file behind when it runs, so the file's absence proves that the tool was
    // not started.
    std::string recordingTool = writeFile(root + "/recording-tool", "#!/bin/sh\ntouch '" + marker + "'\n");
    fs::permissions(recordingTool, fs::perms::owner_all);

    // An image or a folder is never looked up: the tool does not even run.
    auto services = capture().services();
    services.identifierToolPath = recordingTool;
    capture().setServices(services);
    auto image = DNDVDNode::dvdNodeWithData({dvd_testing::makeTitle(0, 3)},
                                            NXDVDSourceInfo::sourceInfoWithPath(dvd_testing::fixtureImage()));
    ASSERT_TRUE(pictureSet(image));
    EXPECT_EQ(image->thumbnail(), placeholder);
    EXPECT_FALSE(image->dvdCover());
    EXPECT_FALSE(fs::exists(marker));

    // A tool that prints nothing: the disc is still looked up, with an empty identifier; a cover
    // address that answers something other than a picture gives the placeholder.
    services.identifierToolPath = silentTool;
    capture().setServices(services);
    web[pageAddress("")] = "cover:http://127.0.0.1/not-a-picture";
    web["http://127.0.0.1/not-a-picture"] = "<html>gone</html>";
    // The folder holds no VIDEO_TS, which does not matter here: the silent tool ignores its
    // argument and succeeds with empty output.
    auto disc = discNode(root);
    ASSERT_TRUE(pictureSet(disc));
    EXPECT_EQ(disc->thumbnail(), placeholder);
    EXPECT_FALSE(disc->dvdCover());
    EXPECT_EQ(fakeText("FakeMovieInfoIdentifier"), "");
    // The last request was for the cover, so the placeholder came from the failed decoding and not
    // from an earlier step.
    EXPECT_EQ(fetched.back(), "http://127.0.0.1/not-a-picture");

    // A page the library finds no cover in.
    web[pageAddress("")] = "no cover here";
    // Cleared so that the count below belongs to this lookup alone: one fetch for the page, and
    // none for a cover.
    fetched.clear();
    auto pageless = discNode(root);
    ASSERT_TRUE(pictureSet(pageless));
    EXPECT_EQ(pageless->thumbnail(), placeholder);
    EXPECT_EQ(fetched.size(), 1u);

    // No lookup library.
    services.lookupLibraryPath = root + "/libMovieInfo.so";
    capture().setServices(services);
    fetched.clear();
    auto libraryless = discNode(root);
    ASSERT_TRUE(pictureSet(libraryless));
    EXPECT_EQ(libraryless->thumbnail(), placeholder);
    // The page address comes from the library, so without it nothing is fetched at all.
    EXPECT_TRUE(fetched.empty());
}

TEST_F(CoverArtJob, JobsRunOneAfterTheOther) {
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    auto services = capture().services();
    // Copied before the member is replaced; the new function calls this one, and would otherwise
    // have to call itself.
    auto fetch = services.fetch;
    services.fetch = [&, fetch](const std::string& url) {
        int now = ++running;
        mostAtOnce = std::max(mostAtOnce.load(), now);
        // The pause keeps each fetch open long enough for a second job running beside it to be
        // counted, which would raise the maximum to 2.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        --running;
        return fetch(url);
    };
    capture().setServices(services);
    std::string root = makeTempFolder("serial");
    auto first = discNode(root);
    auto second = discNode(root);
    auto third = discNode(root);
    // Waiting for all three nodes also keeps the counters, captured by reference, alive until the
    // last fetch has used them.
    ASSERT_TRUE(pictureSet(first) && pictureSet(second) && pictureSet(third));
    EXPECT_EQ(mostAtOnce.load(), 1);
    // The web is empty here, so each job stops after its failed page fetch: three jobs, three
    // fetches.
    EXPECT_EQ(fetched.size(), 3u);
}

// The same job with the program's own fetch and picture decoding, against a server on the
// loopback address. The stand-in library is told to place its page addresses on that server.
class CoverArtFromLocalServer : public CoverArtJob {
protected:
    void SetUp() override {
        CoverArtJob::SetUp();
        ASSERT_TRUE(server.running());
        // The network library's process-wide set-up is made on the main thread first: made on
        // the job's thread, it leaves that thread's state to the leak check at exit.
        ASSERT_TRUE(platform::net::URL::URLWithString(server.url("/")));
        auto services = capture().services();
        // The saved services hold the program's own fetch, taken before the fakes were set; it is
        // wrapped only to record the addresses.
        services.fetch = [this, fetch = saved.fetch](const std::string& url) {
            {
                // The inner block frees the lock before the network is used, so that the lock is
                // not held for the length of a request.
                std::lock_guard guard(lock);
                fetched.push_back(url);
            }
            return fetch(url);
        };
        services.imageWithData = saved.imageWithData;
        capture().setServices(services);
        root = makeTempFolder("served");
    }
    void TearDown() override {
        // The default site is restored first, while the library handle is still open, so that the
        // site of a stopped server is not left behind.
        setSite("http://127.0.0.1");
        CoverArtJob::TearDown();
    }

    void setSite(const std::string& site) {
        reinterpret_cast<void (*)(const char*)>(dlsym(library, "FakeMovieInfoSetSite"))(site.c_str());
    }
    // The page is a file the server hands out; what the library appends to the site lands in a
    // query field of its own.
    void servePage(const std::string& text) {
        // The library's addition then follows x=, as in
        // /file?path=/tmp/page.html&x=/film%20page/..., and the path field before it stays whole.
        setSite(server.url("/file?path=" + writeFile(root + "/page.html", text) + "&x="));
    }

    vantrel::testing::LocalServer server;
    std::string root;
};

TEST_F(CoverArtFromLocalServer, DiscGetsTheServedCover) {
    // One plain colour at a size unlike that of the placeholder, so that both the size and a point
    // in the middle identify the picture after its trip through PNG, server and decoder.
    const platform::Image red = platform::Image::drawn({40, 30}, [](platform::GraphicsContext& c) {
        c.fillRect(platform::Rect(0, 0, 40, 30), platform::Color::rgb(1, 0, 0));
    });
    const platform::Data png = red.pngData();
    const std::string coverFile = writeFile(root + "/cover.png", std::string(png.begin(), png.end()));
    servePage("cover:" + server.url("/file?path=" + coverFile));
    std::string identifier;
    ASSERT_EQ(platform::Task::run(DVD_IDENTIFIER_TOOL, {dvd_testing::fixtureFolder()}, &identifier), 0);

    auto node = discNode(dvd_testing::fixtureFolder());
    ASSERT_TRUE(pictureSet(node));
    ASSERT_NE(node->thumbnail(), placeholder);
    EXPECT_TRUE(node->dvdCover());
    EXPECT_EQ(node->thumbnail()->size(), (platform::Size{40, 30}));
    EXPECT_TRUE(node->thumbnail()->colorAtPoint({20, 15}).isClose(platform::Color::rgb(1, 0, 0), 0.02));
    ASSERT_EQ(fetched.size(), 2u);
    // Only the tail is compared, since the front depends on the server's address and the page's
    // temporary path. The escapes must arrive as the library wrote them.
    EXPECT_NE(fetched[0].find("/film%20page/caf%C3%A9?id=" + identifier + "&q=%41"), std::string::npos)
        << fetched[0];
}

TEST_F(CoverArtFromLocalServer, ErrorAnswersAndCoversThatAreNoPictureGiveThePlaceholder) {
    struct Case {
        std::string name;
        std::function<void()> serve;
        // The number of requests shows where the job stopped: 1 when the page failed and no cover
        // address was known, 2 when the cover itself was asked for.
        std::size_t fetches;
    };
    const Case cases[] = {
        {"the page fails", [&] { setSite(server.url("/status?code=500&x=")); }, 1},
        {"the cover fails", [&] { servePage("cover:" + server.url("/status?code=404")); }, 2},
        {"the cover is text", [&] { servePage("cover:" + server.url("/text?text=gone")); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The site must be set before the node is made, because making it starts the lookup.
        c.serve();
        fetched.clear();
        auto node = discNode(root);
        ASSERT_TRUE(pictureSet(node));
        EXPECT_EQ(node->thumbnail(), placeholder);
        EXPECT_FALSE(node->dvdCover());
        EXPECT_EQ(fetched.size(), c.fetches);
    }
}

}  // namespace

namespace {

// Uses a capture object of its own with untouched services, so the built-in placeholder, decoder
// and fetch are tested and not the fakes of the fixtures above.
TEST(CoverArtDefaults, PlaceholderIs300By200AndPicturesAreDecoded) {
    NXDVDInfoCapture capture;
    auto node = dvd_testing::makeNode({dvd_testing::makeTitle(0, 3)});
    node->setSourceInfo(NXDVDSourceInfo::sourceInfoWithPath("/discs/Film.iso"));
    // Set to true beforehand, so that the false found below shows the job clears the flag when it
    // falls back to the placeholder.
    node->setDvdCover(true);
    capture.doCaptureDVDCoverForNode(node);
    ASSERT_TRUE(dvd_testing::waitFor([&] { return node->thumbnail() != nullptr; }));
    EXPECT_EQ(node->thumbnail()->size(), (platform::Size{300, 200}));
    EXPECT_FALSE(node->dvdCover());

    auto services = capture.services();
    auto picture = services.imageWithData(platform::Image(platform::Size{4, 3}).pngData());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (platform::Size{4, 3}));
    const std::string page = "<html>not a picture</html>";
    // Data that is no picture must give null, which is how the job learns that a cover address
    // answered with something else.
    EXPECT_EQ(services.imageWithData(platform::Data(page.begin(), page.end())), nullptr);
    ASSERT_TRUE(services.fetch);
    EXPECT_FALSE(services.fetch("no address")) << "and no exception either";
}

}  // namespace
