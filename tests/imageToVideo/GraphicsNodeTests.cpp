// The photo slideshow node: made from folders, sorted, summed up and turned into a file node.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <vector>

#include "PhotoTestSupport.h"
#include "Utilities/Image/DNImage.h"
#include "model/DNGraphicsNode.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "support/TestEnvironment.h"

using platform::Color;

namespace {

const Color kRed = Color::rgb(1, 0, 0);
const Color kBlue = Color::rgb(0, 0, 1);

// Expects the date in the EXIF form "2012:05:01 13:45:00", with colons in the date as well. The
// other fields keep their defaults.
photo_testing::ExifFields takenOn(const std::string& date) {
    photo_testing::ExifFields exif;
    exif.dateTimeOriginal = date;
    return exif;
}

// Reduces nodes to their file names in the order given, so an expected order can be written
// without the temporary folder.
std::vector<std::string> names(const DNImageNodeDelegate::ImageNodes& nodes) {
    std::vector<std::string> out;
    for (const auto& node : nodes) out.push_back(platform::FileManager::lastPathComponent(node->path()));
    return out;
}

// A chain of folders below `parent` whose full path is longer than the system allows, so that
// its lower part cannot be read; made and removed through folder handles.
class TooDeepFolder {
public:
    // Works from handle to handle with one short name at a time, because a call given the full
    // path would be refused for its length. If a step fails, the handle is negative and the loop
    // ends with a shorter chain.
    explicit TooDeepFolder(const std::string& parent) : name_(200, 'd') {
        int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < kDepth && folder >= 0; ++i) {
            ::mkdirat(folder, name_.c_str(), 0755);
            // The child is opened before its parent is closed, since it is looked up relative to
            // the parent.
            const int next = ::openat(folder, name_.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(folder);
            folder = next;
        }
        if (folder >= 0) ::close(folder);
        top_ = parent;
    }
    // Goes down first, keeping the handle of each level that contains a further folder, and then
    // removes on the way up.
    ~TooDeepFolder() {
        std::vector<int> chain{::open(top_.c_str(), O_RDONLY | O_DIRECTORY)};
        // One step fewer than the depth: with the top this makes 24 handles, each the parent of
        // one of the 24 folders. A failed open is still added, and ends the descent.
        for (int i = 0; i < kDepth - 1 && chain.back() >= 0; ++i)
            chain.push_back(::openat(chain.back(), name_.c_str(), O_RDONLY | O_DIRECTORY));
        // Deepest first, because a folder can be removed only when it is empty.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (*it < 0) continue;
            ::unlinkat(*it, name_.c_str(), AT_REMOVEDIR);
            ::close(*it);
        }
    }

private:
    // 24 names of 200 characters, each with its slash, make 4824 characters, beyond the 4096 that
    // Linux allows for a path, while a single name stays below its limit of 255.
    static constexpr int kDepth = 24;
    std::string name_;
    std::string top_;
};

// A photo that exists only as a node. There is no file behind the path, so it suits tests of sums
// and sorting, not of loading.
std::shared_ptr<DNImageNode> photo(const std::string& name, std::int64_t size) {
    auto node = std::make_shared<DNImageNode>();
    node->setPath("/photos/" + name);
    node->setSize(size);
    return node;
}

// The type has to be set, since this is the same class that stands for a single photo.
std::shared_ptr<DNImageNode> folderOf(const std::string& name, DNImageNodeDelegate::ImageNodes photos) {
    auto node = std::make_shared<DNImageNode>();
    node->setType(DNImageNodeTypeFolder);
    node->setPath("/photos/" + name);
    node->setImageNodes(std::move(photos));
    return node;
}

// Builds the slideshow without reading a disk. The media type matters: sorting does nothing on a
// node of another type.
std::shared_ptr<DNGraphicsNode> slideshowOf(DNImageNodeDelegate::ImageNodes folders) {
    auto node = std::make_shared<DNGraphicsNode>();
    node->setMediaType(NXMediaTypeGraphics);
    node->setImageNodes(std::move(folders));
    return node;
}

// The thumbnail comes from a worker thread; a test waits for it before it ends, so that no picture
// is being drawn while the test program is taken down.
bool waitForThumbnail(const std::shared_ptr<DNGraphicsNode>& node) {
    // Gives up after 20 seconds. It waits for a picture, so it cannot be used where the thumbnail
    // is expected to fail.
    return platform::RunLoop::main().runUntil([&] { return node->thumbnail() != nullptr; }, 20);
}

}  // namespace

TEST(DNGraphicsNode, MakesASlideshowOfTheReadablePhotosBelowAFolder) {
    const std::string root = vantrel::testing::makeTempFolder("album");
    const std::string folder = root + "/Summer Trip";
    // Photos below this subfolder belong to the same single entry as those directly in the folder.
    platform::FileManager::createDirectory(folder + "/sub");
    const std::string a =
        photo_testing::writeJpeg(folder + "/a.jpg", 64, 48, kRed, takenOn("2012:05:01 13:45:00"));
    // The upper-case ending must be accepted like a lower-case one. The picture has two colours so
    // that the thumbnail can be recognised further down.
    const std::string b = photo_testing::writePng(folder + "/b.PNG", 640, 480, kRed, kBlue);
    vantrel::testing::writeFile(folder + "/c.gif", "GIF89a");
    const std::string d =
        photo_testing::writeJpeg(folder + "/sub/d.jpeg", 64, 48, kBlue, takenOn("2010:01:01 08:00:00"));
    // The ending is right but the content is not, so this one is found out only when it is read.
    vantrel::testing::writeFile(folder + "/broken.jpg", "this is no picture");
    vantrel::testing::writeFile(folder + "/notes.txt", "holiday");
    // Lives until the end of the test, so the unreadable part is there while the folder is
    // searched. That part has to be logged and passed over, not end the search.
    TooDeepFolder deep(folder + "/sub");

    auto node = DNGraphicsNode::graphicsNodeWithDir(folder);
    std::vector<bool> toldOnMainThread;
    // Added after loading has begun, yet it cannot miss the news: that is delivered on the main
    // thread, whose loop first runs in the wait near the end.
    node->addObserver("thumbnail", [&](const std::string&) {
        toldOnMainThread.push_back(platform::RunLoop::isMainThread());
    });

    EXPECT_EQ(node->mediaType(), NXMediaTypeGraphics);
    EXPECT_EQ(node->path(), folder);
    ASSERT_EQ(node->imageNodes().size(), 1u);
    const auto& entry = node->imageNodes().front();
    EXPECT_EQ(entry->type(), DNImageNodeTypeFolder);
    EXPECT_EQ(entry->path(), folder);
    // Sorted by capture date, oldest first, a photo without a date before the others.
    EXPECT_EQ(names(entry->imageNodes()), (std::vector<std::string>{"b.PNG", "d.jpeg", "a.jpg"}));
    EXPECT_EQ(node->countOfPhotos(), 3);
    // Only the three accepted files count; the damaged one, the GIF and the text add nothing.
    EXPECT_EQ(node->sizeOfPhotos(), static_cast<std::int64_t>(*platform::FileManager::fileSize(a) +
                                                              *platform::FileManager::fileSize(b) +
                                                              *platform::FileManager::fileSize(d)));
    EXPECT_EQ(node->nodeInfo()->displayName(), "Summer Trip");
    EXPECT_EQ(node->nodeInfo()->outputName(), "Summer Trip");
    EXPECT_EQ(node->nodeInfo()->genre(), "Video");
    EXPECT_EQ(node->nodeInfo()->artist(), "Vantrel");
    ASSERT_TRUE(node->setting()->transitions());
    EXPECT_EQ(node->setting()->transitions()->size(), 18u);
    EXPECT_EQ(node->setting()->transitions()->back(), 17);

    // Music added to the slideshow sets the pace of the photos.
    node->audioTracks().push_back(
        DNGraphicsAudio::graphicsAudio(photo_testing::writeWav(root + "/song.wav", 7.5)));
    // The 7.5 seconds of the file are counted as 7 whole ones. The next tenth, 1.4, would need 3 x
    // 2.4 = 7.2 seconds, which is too long, so the pace stays at 1.3.
    EXPECT_EQ(node->audioDuration(), 7);
    EXPECT_FLOAT_EQ(node->bestDisplayDuration(), 1.3f);  // 3 x (1.3 + 1) s is no longer than 7 s
    EXPECT_EQ(node->audioTracksPath(), std::vector<std::string>{root + "/song.wav"});

    const std::string log = photo_testing::logText();
    EXPECT_NE(log.find("skip damaged photo " + folder + "/broken.jpg"), std::string::npos) << log;
    EXPECT_NE(log.find("skip unreadable"), std::string::npos) << log;

    ASSERT_TRUE(waitForThumbnail(node));
    // Exactly one announcement, and on the main thread, although the picture is made on a worker.
    EXPECT_EQ(toldOnMainThread, std::vector<bool>{true});
    EXPECT_EQ(node->thumbnail()->size(), (platform::Size{400, 300}));
    // The thumbnail shows b.PNG, the first photo in sorted order. At a width of 400 the two points
    // lie well inside the left and the right half, away from the border between the colours.
    EXPECT_TRUE(node->thumbnail()->colorAtPoint({80, 150}).isClose(kRed, 0.06));
    EXPECT_TRUE(node->thumbnail()->colorAtPoint({320, 150}).isClose(kBlue, 0.06));
}

TEST(DNGraphicsNode, LeavesOutPhotosLargerThan8191Pixels) {
    const std::string folder = vantrel::testing::makeTempFolder("large");
    // One side above the limit is enough: 6000 alone would pass. The next picture has both sides
    // exactly at 8191 and must stay.
    photo_testing::writePngHeader(folder + "/big.png", 9000, 6000);
    photo_testing::writePngHeader(folder + "/edge.png", 8191, 8191);
    photo_testing::writePng(folder + "/a-small.png", 16, 16, kRed, kRed);
    // The warning goes to the error output while the folder is read, so the capture encloses just
    // that call.
    testing::internal::CaptureStderr();
    auto node = DNGraphicsNode::graphicsNodeWithDir(folder);
    const std::string warnings = testing::internal::GetCapturedStderr();
    // Ends the test if there are too few photos, before the first entry is used.
    ASSERT_EQ(node->countOfPhotos(), 2);
    EXPECT_EQ(names(node->imageNodes().front()->imageNodes()),
              (std::vector<std::string>{"a-small.png", "edge.png"}));
    EXPECT_TRUE(waitForThumbnail(node));
    // Compared letter for letter, spelling included, so a change to the message has to be made
    // here as well.
    const std::string line =
        "warning: abandon massive resolution photo (9000x6000) whitch is out of control!\n";
    EXPECT_NE(warnings.find(line), std::string::npos) << warnings;
    // The first and the last hit are the same, so the warning was given once.
    EXPECT_EQ(warnings.find(line), warnings.rfind(line));
}

TEST(DNGraphicsNode, FolderWithoutPhotosGivesNoEntryAndNoneAtAllFails) {
    const std::string root = vantrel::testing::makeTempFolder("folders");
    const std::string empty = root + "/Empty";
    const std::string full = root + "/Full";
    platform::FileManager::createDirectory(empty);
    photo_testing::writeJpeg(full + "/only.jpg", 32, 32, kRed);

    // The null pointer means that there is no stop flag to watch.
    auto node = DNGraphicsNode::graphicsNodeWithDirs_stop({empty, full}, nullptr);
    ASSERT_EQ(node->imageNodes().size(), 1u);
    EXPECT_EQ(node->imageNodes().front()->path(), full);
    EXPECT_EQ(node->path(), full);
    // The name comes from the first folder asked for, even though that one gave no entry, while
    // the path is that of the first folder with photos.
    EXPECT_EQ(node->nodeInfo()->displayName(), "Empty");
    EXPECT_TRUE(waitForThumbnail(node));

    try {
        DNGraphicsNode::graphicsNodeWithDirs_stop({root + "/missing", empty}, nullptr);
        FAIL() << "no exception";
    } catch (const platform::Exception& error) {
        // The message names all the folders asked for, in their order and joined by commas,
        // whether they are missing or merely empty.
        EXPECT_EQ(error.reason(), "There is no photo found at " + root + "/missing, " + empty + ".");
    }

    // Set before the call, so the search ends with nothing found. A stopped load therefore throws
    // like an empty one, even though this folder holds a photo.
    const std::atomic<bool> stopped{true};
    EXPECT_THROW(DNGraphicsNode::graphicsNodeWithDir_stop(full, &stopped), platform::Exception);
}

TEST(DNGraphicsNode, FiguresDoNotWrapOnLargePhotoSets) {
    // The sizes add up to 5.5 x 2^30 bytes, more than 32 bits can hold, and the first photo alone
    // is already too large for a signed 32-bit number.
    const std::int64_t gigabyte = 1LL << 30;
    auto node = slideshowOf({folderOf("one", {photo("1", 3 * gigabyte), photo("2", 2 * gigabyte)}),
                             folderOf("two", {photo("3", gigabyte / 2)})});
    EXPECT_EQ(node->countOfPhotos(), 3);
    EXPECT_EQ(node->sizeOfPhotos(), 5 * gigabyte + gigabyte / 2);

    struct Case {
        int photos;
        std::vector<std::int32_t> music;
        float best;
    };
    // The music is shared out among the photos, less one second each, and cut to tenths: 95 / 10 -
    // 1 = 8.5, and 9 / 4 - 1 = 1.25 becomes 1.2. Too little music or none gives 1, as with 5
    // seconds for 10 photos. Without photos the whole 95 seconds come back, so nothing is divided
    // by zero.
    for (const Case& c :
         {Case{10, {60, 35}, 8.5f}, Case{10, {5}, 1}, Case{0, {95}, 95}, Case{3, {}, 1}, Case{4, {9}, 1.2f}}) {
        DNImageNodeDelegate::ImageNodes photos;
        for (int i = 0; i < c.photos; ++i) photos.push_back(photo(std::to_string(i), 100));
        auto show = slideshowOf({folderOf("f", photos)});
        for (std::int32_t seconds : c.music) {
            auto track = std::make_shared<DNGraphicsAudio>();
            track->setAudioPath("/music/" + std::to_string(seconds));
            track->setAudioDuration(seconds);
            show->audioTracks().push_back(track);
        }
        EXPECT_FLOAT_EQ(show->bestDisplayDuration(), c.best) << c.photos << " photos";
        // Three seconds for each photo, whatever the music says.
        EXPECT_FLOAT_EQ(show->videoDuration(), 3.0f * static_cast<float>(c.photos));
        EXPECT_EQ(show->audioTracksPath().size(), c.music.size());
    }
}

TEST(DNGraphicsNode, SortsThePhotosOfEachFolderAndKeepsTheFolderOrder) {
    // The latitude is the same for each photo, so the longitude alone decides the order.
    auto withPosition = [](const std::string& name, float longitude) {
        auto node = photo(name, 1);
        node->setGps(DNGPS::gpsInfoWithlongtitude_degree1_latitude_degree2("E", longitude, "N", 1));
        return node;
    };
    auto node = slideshowOf(
        {folderOf("z", {photo("small", 10), photo("large", 30), photo("middle", 20)}),
         folderOf("a", {withPosition("east", 20), photo("nowhere", 1), withPosition("west", 5)})});

    // An order of 1 puts the largest first, and -1 the smallest. The folders themselves stay as
    // they are, z before a.
    node->sortPhotoNode_withOrderType(DNImageNodeSortBySize, 1);
    EXPECT_EQ(names(node->imageNodes()), (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(names(node->imageNodes()[0]->imageNodes()),
              (std::vector<std::string>{"large", "middle", "small"}));

    // In rising order a photo without a position comes before those that have one, then 5 degrees
    // east before 20.
    node->sortPhotoNode_withOrderType(DNImageNodeSortByGPS, -1);
    EXPECT_EQ(names(node->imageNodes()[1]->imageNodes()),
              (std::vector<std::string>{"nowhere", "west", "east"}));

    node->sortPhotoNode_withOrderType(DNImageNodeSortByName, -1);
    EXPECT_EQ(names(node->imageNodes()[0]->imageNodes()),
              (std::vector<std::string>{"large", "middle", "small"}));
    EXPECT_EQ(names(node->imageNodes()), (std::vector<std::string>{"z", "a"}));

    // Only a slideshow sorts.
    node->setMediaType(NXMediaTypeFile);
    // Sorting by size with -1 would give small, middle, large. The order left by the sort by name
    // shows that the call did nothing.
    node->sortPhotoNode_withOrderType(DNImageNodeSortBySize, -1);
    EXPECT_EQ(names(node->imageNodes()[0]->imageNodes()),
              (std::vector<std::string>{"large", "middle", "small"}));
}

// The list names a slideshow by its folders in their order: a name the user has not changed
// follows a new first folder, whether the folders were moved or removed.
TEST(DNGraphicsNode, AnUnchangedNameFollowsTheFirstFolder) {
    struct Case {
        const char* name;
        const char* outputName;  // as stored before the change
        std::function<void(DNGraphicsNode&)> change;
        const char *output, *display;
    };
    // Hands over the same two entries in reverse, which is how a move in the list reaches the
    // node.
    const auto moveBFirst = [](DNGraphicsNode& node) {
        node.setImageNodes({node.imageNodes()[1], node.imageNodes()[0]});
    };
    // The stored name counts as unchanged if it is the first folder's name, with or without a file
    // ending. "Holiday.mp4" is neither and is kept, while the display name follows the first
    // folder even then.
    const Case cases[] = {
        {"moved", "folderA", moveBFirst, "folderB", "folderB"},
        {"moved, the list stored the suffix", "folderA.mp4", moveBFirst, "folderB", "folderB"},
        {"moved, renamed by the user", "Holiday.mp4", moveBFirst, "Holiday.mp4", "folderB"},
        {"first removed", "folderA", [](DNGraphicsNode& node) { node.setImageNodes({node.imageNodes()[1]}); },
         "folderB", "folderB"},
        {"the second moved, the first stays", "folderA",
         [](DNGraphicsNode& node) { node.setImageNodes({node.imageNodes()[0]}); }, "folderA", "folderA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = slideshowOf({folderOf("folderA", {photo("a", 1)}), folderOf("folderB", {photo("b", 1)})});
        // These nodes were not loaded from a disk, so the names have to be set up by hand. The
        // stored output name is put in afterwards, or this call could replace it.
        node->initializeConfigOnDidLoadDVDInfo("/photos/folderA");
        node->nodeInfo()->setOutputName(c.outputName);
        c.change(*node);
        EXPECT_EQ(node->nodeInfo()->outputName(), c.output);
        EXPECT_EQ(node->nodeInfo()->displayName(), c.display);
    }
}

TEST(DNGraphicsNode, AppendedFoldersComeLastUnsorted) {
    const std::string root = vantrel::testing::makeTempFolder("append");
    photo_testing::writeJpeg(root + "/First/x.jpg", 16, 16, kRed, takenOn("2015:01:01 00:00:00"));
    photo_testing::writeJpeg(root + "/Second/late.jpg", 16, 16, kRed, takenOn("2020:01:01 00:00:00"));
    // Written after late.jpg but expected before it, so the order on the disk does not decide.
    photo_testing::writeJpeg(root + "/Second/early.jpg", 16, 16, kRed, takenOn("2001:01:01 00:00:00"));
    auto node = DNGraphicsNode::graphicsNodeWithDir(root + "/First");
    // The second folder does not exist. When appending, a folder without photos is passed over and
    // raises no exception.
    node->appendingPhotosWithDir({root + "/Second", root + "/Nothing"});
    ASSERT_EQ(node->imageNodes().size(), 2u);
    EXPECT_EQ(names(node->imageNodes()[1]->imageNodes()),
              (std::vector<std::string>{"early.jpg", "late.jpg"}));
    // The path remains that of the folder the slideshow was made from.
    EXPECT_EQ(node->path(), root + "/First");
    EXPECT_TRUE(waitForThumbnail(node));
}

TEST(DNGraphicsNode, TheRenderedMovieBecomesAFileNodeWithTheSlideshowsTags) {
    const std::string folder = vantrel::testing::makeTempFolder("render");
    photo_testing::writeJpeg(folder + "/p.jpg", 16, 16, kRed);
    auto show = DNGraphicsNode::graphicsNodeWithDir(folder);
    // Before a movie has been rendered the slideshow has no tracks of its own, yet it answers with
    // stereo and with a size of zero by zero.
    EXPECT_EQ(show->audioChannelOfSelectTrack(), 2);
    EXPECT_EQ(show->resolutionOfSelectedVideoTrack(), (DNSize{0, 0}));
    EXPECT_TRUE(waitForThumbnail(show));

    auto tags = std::make_shared<DNNodeInfo>();
    tags->setDisplayName("Trip");
    // The output name is the one tag that must not be taken over; the check below expects the
    // folder's name still in place.
    tags->setOutputName("ignored");
    tags->setArtist("Me");
    show->setNodeInfoOfSelectTrack(tags);
    EXPECT_EQ(show->nodeInfo()->displayName(), "Trip");
    EXPECT_EQ(show->nodeInfo()->artist(), "Me");
    EXPECT_EQ(show->nodeInfo()->outputName(), platform::FileManager::lastPathComponent(folder));

    auto profile = std::make_shared<DNProfile>();
    profile->setFileNameSuffix("m4v");
    show->setProfile(profile);
    // The node keeps a profile object of its own, so later changes to the caller's profile do not
    // reach it.
    EXPECT_NE(show->profile(), profile);
    show->convertGraphicsNodeToFileNode(photo_testing::media("h264-aac.mp4"));
    ASSERT_TRUE(show->fileNode());
    // The tags are shared: both nodes hold the same object, so an edit to one shows in the other.
    // The profile is a separate object with the same values, as the next checks show.
    EXPECT_EQ(show->fileNode()->nodeInfo(), show->nodeInfo());
    ASSERT_TRUE(show->fileNode()->profile());
    EXPECT_NE(show->fileNode()->profile(), show->profile());
    EXPECT_EQ(show->fileNode()->profile()->fileNameSuffix(), "m4v");
    // The movie has sound, so its first audio track is selected; the silent clip below must give
    // -1.
    EXPECT_EQ(show->fileNode()->setting()->audioIndex(), 0);

    const std::string silent = folder + "/silent.mp4";
    // One second of test picture without any sound stream. The test needs the ffmpeg program to be
    // found on the search path.
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=10:duration=1 "
        "-c:v mpeg4 '" +
        silent + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    show->convertGraphicsNodeToFileNode(silent);
    ASSERT_TRUE(show->fileNode());
    EXPECT_EQ(show->fileNode()->setting()->audioIndex(), -1);

    // A failed conversion must also clear the node left by the one before, or the old movie would
    // be taken for the new one.
    show->convertGraphicsNodeToFileNode(folder + "/missing.mp4");
    EXPECT_FALSE(show->fileNode());
}

TEST(DNGraphicsNode, AThumbnailThatCannotBeMadeIsStillAnnounced) {
    // The photo went away after loading: the row must learn that no picture is coming.
    const std::string folder = vantrel::testing::makeTempFolder("gone");
    const std::string path = photo_testing::writePng(folder + "/a.png", 64, 48, kRed, kBlue);
    auto node = DNGraphicsNode::graphicsNodeWithDir(folder);
    // The first thumbnail has to be finished before the file is removed, so that only the second
    // attempt meets the missing photo.
    ASSERT_TRUE(waitForThumbnail(node));
    platform::FileManager::removeItem(path);

    bool told = false;
    // Added after the first thumbnail was delivered, so it hears only of the second attempt.
    node->addObserver("thumbnail", [&](const std::string&) { told = true; });
    node->fetchThumbnail();
    // Waits for the announcement itself, as the thumbnail stays null and would never end a wait.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return told; }, 20));
    // The earlier picture is dropped too, and not shown in place of the one that could not be
    // made.
    EXPECT_EQ(node->thumbnail(), nullptr);
}
