// Reading a DVD's structure: where a source is read from, the records of the reader library
// turned into titles and streams (the real reader on the tiny fixture disc, a stand-in reader for
// codes a real disc rarely has), failures, and the main-title table.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>

#include "DVDTestSupport.h"
#include "DamagedDVD.h"
#include "assistants/NXDVDUtilities.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// The rows fix three rules: the extension is compared without case (Film.ISO is an image), the
// name loses its last extension even for a folder (My.Disc becomes My), and a folder is played
// from the VIDEO_TS inside it while an image is played from its own path.
TEST(DVDSource, TypeAndNameFromThePath) {
    struct Case {
        const char* path;
        std::int32_t type;
        const char* name;
        const char* playback;
    };
    const Case cases[] = {
        {"/media/Film.ISO", NXDVDSourceTypeISO, "Film", "/media/Film.ISO"},
        {"/media/My.Disc", NXDVDSourceTypeFolder, "My", "/media/My.Disc/VIDEO_TS"},
        {"/x/Film", NXDVDSourceTypeFolder, "Film", "/x/Film/VIDEO_TS"},
    };
    for (const auto& c : cases) {
        auto source = NXDVDSourceInfo::sourceInfoWithPath(c.path);
        EXPECT_EQ(source->sourceType(), c.type) << c.path;
        EXPECT_EQ(source->name(), c.name) << c.path;
        EXPECT_EQ(source->playbackPath(), c.playback) << c.path;
    }
    // Without a path the source has no type, and its playback path is empty rather than a bare
    // "/VIDEO_TS".
    auto empty = NXDVDSourceInfo::sourceInfo();
    EXPECT_EQ(empty->sourceType(), NXDVDSourceTypeNone);
    EXPECT_EQ(empty->playbackPath(), "");
    // A disc has both a device and a mount path; the device path must win, because the disc type
    // plays from the drive and not from the mounted folder.
    auto disc = NXDVDSourceInfo::sourceInfo();
    disc->setSourceType(NXDVDSourceTypeDisc);
    disc->setDevicePath("/dev/sr0");
    disc->setPath("/media/DISC");
    EXPECT_EQ(disc->playbackPath(), "/dev/sr0");
}

TEST(DVDStructure, ReaderGetsTheFolderWhenItHoldsInformationFiles) {
    std::string root = vantrel::testing::makeTempFolder("reader-path");
    vantrel::testing::writeFile(root + "/Film/VIDEO_TS/VIDEO_TS.IFO", "x");
    // The second VIDEO_TS is nested in the first and is the only one with an information file, so
    // the check on Other below tells a search of the given folder from a search one level deeper.
    vantrel::testing::writeFile(root + "/Other/VIDEO_TS/VIDEO_TS/video_ts.ifo", "x");
    vantrel::testing::writeFile(root + "/image.iso", "x");
    // The folder comes back as it was given; the VIDEO_TS found inside it is not appended.
    EXPECT_EQ(NXDVDUtilities::readerPathForPath(root + "/Film"), root + "/Film");
    EXPECT_EQ(NXDVDUtilities::readerPathForPath(root + "/Film/VIDEO_TS"), root + "/Film/VIDEO_TS");
    EXPECT_EQ(NXDVDUtilities::readerPathForPath(root + "/image.iso"), root + "/image.iso");
    // A path ending in VIDEO_TS is searched itself, not a VIDEO_TS inside it.
    EXPECT_EQ(NXDVDUtilities::readerPathForPath(root + "/Other/VIDEO_TS"), root + "/Other/VIDEO_TS");
    // Not on an optical disc: the path itself.
    EXPECT_EQ(NXDVDUtilities::readerPathForPath(root + "/missing"), root + "/missing");
}

// What the fixture script put on the tiny DVD, as the titles must show it.
void expectTinyDVD(const NXDVDStructure& structure) {
    // The ASSERT macros return only from this helper, which must therefore be void; the calling
    // test goes on after a failure. They stand before each dereference and index, so that a short
    // result fails instead of crashing.
    ASSERT_TRUE(structure.numberOfTitles);
    EXPECT_EQ(*structure.numberOfTitles, 3u);
    ASSERT_TRUE(structure.listOfTitles);
    const auto& titles = *structure.listOfTitles;
    ASSERT_EQ(titles.size(), 3u);

    // The three lengths all differ, so titles returned in the wrong order would show.
    const int lengths[] = {3, 1, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(titles[i]->index(), i);
        EXPECT_EQ(titles[i]->length(), lengths[i]) << "title " << i;
        EXPECT_FLOAT_EQ(titles[i]->fps(), 25.0f);
        EXPECT_FALSE(titles[i]->isMainTitle());
        ASSERT_EQ(titles[i]->videoTracks().size(), 1u);
        const auto& video = *titles[i]->videoTracks()[0];
        // Video streams count from 1, while titles, audio and subpicture streams count from 0.
        EXPECT_EQ(video.index(), 1);
        EXPECT_EQ(video.videoCodec(), "mpeg2");
        EXPECT_EQ(video.videoStandard(), "pal");
    }
    EXPECT_EQ(titles[0]->videoTracks()[0]->videoAspect(), (DNSize{16, 9}));
    EXPECT_EQ(titles[0]->videoTracks()[0]->videoResolution(), (DNSize{720, 576}));
    EXPECT_EQ(titles[2]->videoTracks()[0]->videoAspect(), (DNSize{4, 3}));
    // The third title's own picture: 352x288.
    EXPECT_EQ(titles[2]->videoTracks()[0]->videoResolution(), (DNSize{352, 288}));

    // The first two titles carry the same streams; the third, checked after the loop, has one
    // audio stream and no subpictures, so streams carried over from an earlier title would show.
    for (int i = 0; i < 2; ++i) {
        const auto& audio = titles[i]->audioTracks();
        ASSERT_EQ(audio.size(), 2u);
        EXPECT_EQ(audio[0]->index(), 0);
        EXPECT_EQ(audio[0]->audioLang(), "English");
        EXPECT_EQ(audio[0]->audioCodec(), "ac3");
        EXPECT_EQ(audio[0]->channel(), 6);
        EXPECT_EQ(audio[0]->audioID(), 0x80);
        EXPECT_EQ(audio[1]->index(), 1);
        EXPECT_EQ(audio[1]->audioLang(), "German");
        EXPECT_EQ(audio[1]->audioCodec(), "mpeg1");
        EXPECT_EQ(audio[1]->channel(), 2);
        // The identifier is not a common base plus the stream's position: the MPEG stream is
        // second in the list and still has 0xC0, the first MPEG audio identifier, not 0x81 or
        // 0xC1.
        EXPECT_EQ(audio[1]->audioID(), 0xC0);
        ASSERT_EQ(titles[i]->subtitleTracks().size(), 1u);
        EXPECT_EQ(titles[i]->subtitleTracks()[0]->subtitleName(), "French");
        EXPECT_EQ(titles[i]->subtitleTracks()[0]->index(), 0);
    }
    ASSERT_EQ(titles[2]->audioTracks().size(), 1u);
    EXPECT_EQ(titles[2]->audioTracks()[0]->audioLang(), "German");
    EXPECT_TRUE(titles[2]->subtitleTracks().empty());
}

TEST(DVDStructure, ReadsTheTinyDVDAsFolderVideoTSFolderAndImage) {
    // All three ways to name the same disc must give equal titles. The trace names the path, as a
    // failure inside the helper would otherwise show only the helper's own line.
    for (const std::string& path : {dvd_testing::fixtureFolder(), dvd_testing::fixtureFolder() + "/VIDEO_TS",
                                    dvd_testing::fixtureImage()}) {
        SCOPED_TRACE(path);
        auto structure = NXDVDUtilities::readDVDIFO_device(path, "");
        ASSERT_TRUE(structure);
        expectTinyDVD(*structure);
    }
}

// A copy of the fixture's information files in a fresh folder, to damage.
std::string copyOfFixture() {
    std::string folder = vantrel::testing::makeTempFolder("damaged") + "/Disc";
    // The folder must exist before the copying starts: fs::copy puts a file into an existing
    // directory under its own name, but would otherwise create a plain file called VIDEO_TS.
    fs::create_directories(folder + "/VIDEO_TS");
    for (const auto& entry : fs::directory_iterator(dvd_testing::fixtureFolder() + "/VIDEO_TS")) {
        // The picture and sound files stay behind, since the structure is read from the
        // information files alone. Each call makes a new folder, so damage done to one copy does
        // not reach the next.
        if (entry.path().extension() != ".VOB") fs::copy(entry.path(), folder + "/VIDEO_TS");
    }
    return folder;
}

TEST(DVDStructure, DamagedOrMissingInformationFilesReadAsNoDVD) {
    std::string intact = copyOfFixture();
    auto structure = NXDVDUtilities::readDVDIFO_device(intact, "");
    ASSERT_TRUE(structure) << "the information files alone describe the disc";
    EXPECT_EQ(structure->listOfTitles->size(), 3u);

    // A damaged file is read from its backup copy; with both damaged the disc cannot be read.
    std::string damaged = copyOfFixture();
    // 12288 bytes are six DVD sectors of 2048 bytes, so the file is neither empty nor cut within a
    // sector; it is the content that cannot be read.
    vantrel::testing::writeFile(damaged + "/VIDEO_TS/VTS_02_0.IFO", std::string(12288, 'x'));
    EXPECT_TRUE(NXDVDUtilities::readDVDIFO_device(damaged, ""));
    vantrel::testing::writeFile(damaged + "/VIDEO_TS/VTS_02_0.BUP", std::string(12288, 'x'));
    // One unreadable title set rejects the whole disc. A list of the two remaining titles would
    // look complete to the caller.
    EXPECT_FALSE(NXDVDUtilities::readDVDIFO_device(damaged, "")) << "title 3 would be lost";

    std::string missing = copyOfFixture();
    // Both the file and its backup go, so that no second copy can stand in for the first.
    fs::remove(missing + "/VIDEO_TS/VIDEO_TS.IFO");
    fs::remove(missing + "/VIDEO_TS/VIDEO_TS.BUP");
    EXPECT_FALSE(NXDVDUtilities::readDVDIFO_device(missing, ""));

    // Two sources that never were a DVD, an empty folder and a file that only has the extension of
    // an image, give null just as a damaged disc does.
    EXPECT_FALSE(NXDVDUtilities::readDVDIFO_device(vantrel::testing::makeTempFolder("no-dvd"), ""));
    std::string notAnImage = vantrel::testing::writeFile(
        vantrel::testing::makeTempFolder("iso") + "/fake.iso", std::string(4096, 'z'));
    EXPECT_FALSE(NXDVDUtilities::readDVDIFO_device(notAnImage, ""));
}

TEST(DVDStructure, DiscsThatBreakTheDVDLibraryReadAsNoDVD) {
    // Every damage is applied to its own copy, and EXPECT lets the loop go on, so one run reports
    // each damage that is wrongly accepted.
    for (const auto& damage : dvd_damage::damages()) {
        SCOPED_TRACE(damage.name);
        std::string disc = dvd_damage::makeDamagedCopy(dvd_testing::fixtureFolder(),
                                                       vantrel::testing::makeTempFolder("damaged"), damage);
        EXPECT_FALSE(NXDVDUtilities::readDVDIFO_device(disc, ""));
    }
    // The intact disc is read last, in the same process, to show that the failed reads before it
    // left nothing behind that spoils a later one.
    auto sound = NXDVDUtilities::readDVDIFO_device(dvd_testing::fixtureFolder(), "");
    ASSERT_TRUE(sound);
    expectTinyDVD(*sound);
}

// A reader library that cannot be loaded is not the same as an unreadable disc: the result is a
// structure with both optional fields unset, not null. Callers must check the fields as well as
// the pointer.
TEST(DVDStructure, MissingReaderLibraryGivesAnEmptyStructure) {
    auto structure =
        NXDVDUtilities::readDVDIFO_device(dvd_testing::fixtureFolder(), "", "/nowhere/libiforead.so");
    ASSERT_TRUE(structure);
    EXPECT_FALSE(structure->numberOfTitles);
    EXPECT_FALSE(structure->listOfTitles);
}

TEST(DVDStructure, ReaderCodesBecomeNamesAndSizes) {
    // The test keeps the stand-in loaded so that its release count survives the reader's dlclose.
    void* reader = dlopen(DVD_FAKE_READER, RTLD_NOW);
    ASSERT_TRUE(reader) << dlerror();
    // The counter lives in the loaded library and keeps growing over all reads in this process, so
    // the test compares it with its value beforehand and not with zero.
    auto releases = reinterpret_cast<int (*)()>(dlsym(reader, "FakeReaderReleases"));
    int releasedBefore = releases();

    auto structure = NXDVDUtilities::readDVDIFO_device("codes", "", DVD_FAKE_READER);
    ASSERT_TRUE(structure && structure->listOfTitles);
    // One read gives the reader's records back exactly once: no release would leak them, and a
    // second would free them twice.
    EXPECT_EQ(releases(), releasedBefore + 1);
    ASSERT_EQ(structure->listOfTitles->size(), 1u);
    const DNDVDTitle& title = *structure->listOfTitles->front();
    EXPECT_EQ(title.length(), 3723);
    EXPECT_FLOAT_EQ(title.frames(), 7.0f);
    EXPECT_FLOAT_EQ(title.fps(), 29.97f);
    EXPECT_TRUE(title.isMainTitle());
    EXPECT_TRUE(title.isSelected());

    ASSERT_EQ(title.videoTracks().size(), 2u);
    EXPECT_EQ(title.videoTracks()[0]->videoCodec(), "mpeg2");
    EXPECT_EQ(title.videoTracks()[0]->videoStandard(), "ntsc");
    EXPECT_EQ(title.videoTracks()[0]->videoResolution(), (DNSize{704, 480}));
    EXPECT_EQ(title.videoTracks()[0]->videoAspect(), (DNSize{1, 1}));
    // A stream with unknown codes is kept, so the positions of the others hold. Each field falls
    // back by itself: codec and standard get an "unknown" text and the size stays empty, while the
    // aspect is still read as 16:9.
    EXPECT_EQ(title.videoTracks()[1]->index(), 2);
    EXPECT_EQ(title.videoTracks()[1]->videoCodec(), "unknown codec");
    EXPECT_EQ(title.videoTracks()[1]->videoStandard(), "unknown standard");
    EXPECT_EQ(title.videoTracks()[1]->videoResolution(), (DNSize{}));
    EXPECT_EQ(title.videoTracks()[1]->videoAspect(), (DNSize{16, 9}));

    const auto& audio = title.audioTracks();
    // The assertion also guards the loop below, which indexes the nine rows of the expected table
    // by the stream's position.
    ASSERT_EQ(audio.size(), 9u) << "at most nine audio streams";
    const std::pair<const char*, const char*> expected[] = {
        {"unknown codec", "English"},
        {"unknown codec", "German"},
        {"ac3", "??"},
        {"mpeg1", "French"},
        {"mpeg2", "??"},
        {"lpcm", "Italian"},
        {"dts", "Spanish"},
        {"ac3", "Japanese"},
        {"ac3", "Korean"},
    };
    for (std::size_t i = 0; i < audio.size(); ++i) {
        EXPECT_EQ(audio[i]->index(), static_cast<int>(i));
        EXPECT_EQ(audio[i]->audioCodec(), expected[i].first) << i;
        EXPECT_EQ(audio[i]->audioLang(), expected[i].second) << i;
    }
    ASSERT_EQ(title.subtitleTracks().size(), 32u) << "at most 32 subpicture streams";
    EXPECT_EQ(title.subtitleTracks()[0]->subtitleName(), "Swedish");
    EXPECT_EQ(title.subtitleTracks()[31]->subtitleName(), "Finnish");
    EXPECT_EQ(title.subtitleTracks()[31]->index(), 31);

    // The count and the list are independent: here the count is 5 and the list is present but
    // empty. Code that walks the titles must use the list's own size.
    auto countOnly = NXDVDUtilities::readDVDIFO_device("count-only", "", DVD_FAKE_READER);
    ASSERT_TRUE(countOnly);
    EXPECT_EQ(countOnly->numberOfTitles, 5u);
    ASSERT_TRUE(countOnly->listOfTitles);
    EXPECT_TRUE(countOnly->listOfTitles->empty());
    EXPECT_FALSE(NXDVDUtilities::readDVDIFO_device("nothing", "", DVD_FAKE_READER));
    // Closing comes last because the releases pointer leads into this library and would dangle
    // once it is unloaded.
    dlclose(reader);
}

TEST(DVDStructure, MainTitleTableMatchesNamesWithoutCase) {
    std::string folder = vantrel::testing::makeTempFolder("table");
    // The first matching entry wins, so BIG_FILM gives 3 and the later big_film with 7 is not
    // reached; an entry without a name is passed over. The keys must be spelled as the lookup
    // reads them, majorTiltleIndex included.
    std::string table =
        vantrel::testing::writeFile(folder + "/table.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><array>
  <dict><key>name</key><string>BIG_FILM</string><key>majorTiltleIndex</key><integer>3</integer></dict>
  <dict><key>name</key><string>big_film</string><key>majorTiltleIndex</key><integer>7</integer></dict>
  <dict><key>majorTiltleIndex</key><integer>9</integer></dict>
</array></plist>)");
    EXPECT_EQ(NXDVDUtilities::findMainTitleFromConfig("big_film", table), 3);
    // No match, a missing table and a table that cannot be parsed all give -1, so the caller needs
    // just one check.
    EXPECT_EQ(NXDVDUtilities::findMainTitleFromConfig("OTHER", table), -1);
    EXPECT_EQ(NXDVDUtilities::findMainTitleFromConfig("big_film", folder + "/missing.plist"), -1);
    std::string broken = vantrel::testing::writeFile(folder + "/broken.plist", "<plist><array><dict>");
    EXPECT_EQ(NXDVDUtilities::findMainTitleFromConfig("big_film", broken), -1);
    // The shipped table is readable and names no disc yet.
    EXPECT_FALSE(NXDVDUtilities::mainTitleTablePath().empty());
    EXPECT_EQ(NXDVDUtilities::findMainTitleFromConfig("TINYDVD"), -1);
}

}  // namespace
