/*
 * Turns folders on disk into a slideshow's folder entries and photos, and keeps what depends on
 * them in step. The factory walks the folders, names the slideshow, sorts the photos and then asks
 * for a thumbnail; later sorts and replacements go through followFirstPhoto(), which asks again
 * when another photo has come first. A one-thread queue draws the thumbnail and the main run loop
 * receives it. Counts, sizes and lengths are computed afresh at each call. After rendering, the
 * movie is attached as a file node with the slideshow's tags and profile.
 */
#include "model/DNGraphicsNode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <system_error>
#include <typeinfo>

#include "Utilities/DNFileNameWithExtension.h"
#include "Utilities/DNLogger.h"
#include "Utilities/Image/UtilitiesImage.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLargestPhotoSide = 8191;
constexpr int kTransitionCount = 18;
constexpr float kThumbnailWidth = 400;
constexpr float kThumbnailHeight = 300;

bool isStopped(DNGraphicsNode::StopFlag stop) {
    // A null flag means that the walk cannot be stopped.
    return stop != nullptr && stop->load();
}

bool hasPhotoExtension(const std::string& path) {
    const std::string extension = DNLowercaseASCII(platform::FileManager::pathExtension(path));
    static const char* const kinds[] = {"jpg", "jpeg", "png", "bmp", "tiff", "tif"};
    return std::find(std::begin(kinds), std::end(kinds), extension) != std::end(kinds);
}

// The entries of a folder by name; nullopt, with the reason, when it cannot be listed.
std::optional<std::vector<fs::path>> listFolder(const std::string& folder, std::string& reason) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    std::vector<fs::path> paths;
    // A failed increment sets the error and ends the loop, so a listing that breaks off halfway is
    // reported as unreadable below instead of being returned in part.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error))
        paths.push_back(entries->path());
    if (error) {
        reason = error.message();
        return std::nullopt;
    }
    // The system lists a folder in no set order; sorting makes the walk, and the order of photos
    // that later compare equal, repeatable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Walks the folder and every folder below it (symbolic links to folders are not followed), adding
// each photo it finds. The stop flag is looked at before every entry.
void DNCollectPhotos(const std::string& folder, DNGraphicsNode::StopFlag stop,
                     DNImageNodeDelegate::ImageNodes& into) {
    std::string reason;
    const auto entries = listFolder(folder, reason);
    if (!entries) {
        DNLog("skip unreadable folder %s: %s", folder.c_str(), reason.c_str());
        return;
    }
    for (const fs::path& entry : *entries) {
        // Photos found before the stop stay in the result. The callers further up the recursion
        // look at the same flag before their next entry and return as well.
        if (isStopped(stop)) return;
        std::error_code error;
        // Looks at the entry itself, not at what a link points to. A link to a folder is therefore
        // no directory here, which keeps a link back to a parent folder from making the recursion
        // endless.
        const fs::file_status own = fs::symlink_status(entry, error);
        if (error) {
            DNLog("skip unreadable entry %s: %s", entry.c_str(), error.message().c_str());
            continue;
        }
        if (fs::is_directory(own)) {
            DNCollectPhotos(entry.string(), stop, into);
            continue;
        }
        // This status does follow links, so a link to a photo file is taken. A link whose target
        // is gone is no regular file and is passed over without a log line.
        if (!fs::is_regular_file(fs::status(entry, error)) || error || !hasPhotoExtension(entry.string()))
            continue;
        std::string unreadable;
        auto photo = DNImageNode::imageNodeWithContentOfPath(entry.string(), &unreadable);
        if (!unreadable.empty()) {
            DNLog("skip damaged photo %s: %s", entry.c_str(), unreadable.c_str());
            continue;
        }
        const int width = static_cast<int>(photo->resolution().width);
        const int height = static_cast<int>(photo->resolution().height);
        // One side over the limit is enough: 8191 x 8191 is kept, 8192 x 100 is left out.
        if (width > kLargestPhotoSide || height > kLargestPhotoSide) {
            std::fprintf(stderr,
                         "warning: abandon massive resolution photo (%dx%d) whitch is out of control!\n",
                         width, height);
            continue;
        }
        into.push_back(std::move(photo));
    }
}

std::string folderList(const std::vector<std::string>& folders) {
    std::string text;
    for (const std::string& folder : folders) text += (text.empty() ? "" : ", ") + folder;
    return text;
}

// The first photo: the first entry, descending into folder entries.
std::shared_ptr<DNImageNode> firstPhoto(const DNImageNodeDelegate::ImageNodes& nodes) {
    // Only the front entry is followed, so an empty first folder gives null even when a later one
    // holds photos. loadPhotoAtPath_stop() adds no empty entries.
    if (nodes.empty() || !nodes.front()) return nullptr;
    const auto& first = nodes.front();
    if (first->type() == DNImageNodeTypeFolder) return firstPhoto(first->imageNodes());
    return first;
}

void sortEntries(DNImageNodeDelegate::ImageNodes& nodes, std::int32_t key, std::int32_t order) {
    // Must be a stable sort: the factory sorts twice and relies on the second pass keeping the
    // first one's order among equals. Folder entries compare equal to each other, so they keep
    // their places and only their contents move.
    std::stable_sort(nodes.begin(), nodes.end(), [&](const auto& a, const auto& b) {
        return DNCompareImageNodes(*a, *b, key, order) < 0;
    });
    for (const auto& node : nodes) {
        if (node->type() == DNImageNodeTypeFolder) sortEntries(node->imageNodes(), key, order);
    }
}

// Slideshow thumbnails are made off the loader's thread. When the program is about to end, the
// waiting ones are dropped and a running one is let finish, so that no picture is being drawn
// while the application is taken down; the queue's thread itself ends with the process's statics,
// so that none is left running while the process exits.
platform::OperationQueue& thumbnailQueue() {
    static platform::OperationQueue queue(1);
    // The initialiser of a local static runs once, so the queue is registered at the first
    // thumbnail request and not again at later ones.
    static const bool finishing = [] {
        queue.finishBeforeApplicationEnds();
        return true;
    }();
    (void)finishing;
    return queue;
}

template <class T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

int DNCompareImageNodes(const DNImageNode& a, const DNImageNode& b, std::int32_t key, std::int32_t order) {
    int result = 0;
    // Returned before the key and the direction are looked at, so no sort can move one folder past
    // another.
    if (a.type() == DNImageNodeTypeFolder && b.type() == DNImageNodeTypeFolder) return 0;
    switch (key) {
        case DNImageNodeSortByName:
            result = threeWay(platform::FileManager::lastPathComponent(a.path()),
                              platform::FileManager::lastPathComponent(b.path()));
            break;
        case DNImageNodeSortBySize:
            result = threeWay(a.size(), b.size());
            break;
        case DNImageNodeSortByDate:
            if (a.createDate() && b.createDate()) {
                result = threeWay(*a.createDate(), *b.createDate());
            } else {
                // With a date missing on either side, false sorts before true: an undated photo
                // gives -1 against a dated one, and two undated ones give 0. An order above 0
                // turns the -1 into 1 and puts undated photos last.
                result = threeWay(a.createDate().has_value(), b.createDate().has_value());
            }
            break;
        case DNImageNodeSortByGPS:
            // Same rule as for dates: positions are compared only when both photos have one.
            if (a.gps() && b.gps()) {
                result = a.gps()->compare(b.gps().get());
            } else {
                result = threeWay(a.gps() != nullptr, b.gps() != nullptr);
            }
            break;
        default:
            break;
    }
    return order > 0 ? -result : result;
}

DNGraphicsNode::DNGraphicsNode()
    : setting_(std::make_shared<DNGraphicsSetting>()), nodeInfo_(std::make_shared<DNNodeInfo>()) {
    std::vector<std::int32_t> all(kTransitionCount);
    // Fills in the transition numbers 0 to 17, so that a new slideshow has the whole set chosen.
    std::iota(all.begin(), all.end(), 0);
    setting_->setTransitions(std::make_shared<const std::vector<std::int32_t>>(std::move(all)));
    setProfile(DNProfileManager::profileManager().lastProfileOfType(DNProfileTypeVideo));
}

std::shared_ptr<DNGraphicsNode> DNGraphicsNode::graphicsNodeWithDirs_stop(
    const std::vector<std::string>& folders, StopFlag stop) {
    auto node = std::make_shared<DNGraphicsNode>();
    if (!folders.empty()) node->setPath(folders.back());
    // Has to come before the sorts and fetchThumbnail(), which return at once for any other media
    // type.
    node->setMediaType(NXMediaTypeGraphics);
    node->loadPhotoAtPaths_stop(folders, stop);
    // The tags take their name from the first folder, while path() holds the last one.
    if (!folders.empty()) node->initializeConfigOnDidLoadDVDInfo(folders.front());
    if (node->imageNodes().empty()) {
        throw platform::Exception(platform::GenericException,
                                  "There is no photo found at " + folderList(folders) + ".");
    }
    // The last sort decides first: photos end up by position, and those with equal positions, or
    // with none, stay in date order from this pass. An order of -1 is ascending.
    node->sortPhotoNode_withOrderType(DNImageNodeSortByDate, -1);
    node->sortPhotoNode_withOrderType(DNImageNodeSortByGPS, -1);
    // Asked only after both sorts. Until this call thumbnailPhotoPath_ is empty, so the sorts' own
    // followFirstPhoto() calls do nothing and a single picture is drawn, of the final first photo.
    node->fetchThumbnail();
    return node;
}

std::shared_ptr<DNGraphicsNode> DNGraphicsNode::graphicsNodeWithDir_stop(const std::string& folder,
                                                                         StopFlag stop) {
    return graphicsNodeWithDirs_stop({folder}, stop);
}

std::shared_ptr<DNGraphicsNode> DNGraphicsNode::graphicsNodeWithDir(const std::string& folder) {
    return graphicsNodeWithDir_stop(folder, nullptr);
}

namespace {
std::string slideshowNameOf(const std::string& folder) {
    // The name also loses a folder's extension: "/photos/Rome.old" becomes "Rome".
    return platform::FileManager::deletingPathExtension(platform::FileManager::lastPathComponent(folder));
}

// Whether a name is still the one made from a folder: as made, or as the list stores it back with
// the profile's suffix.
bool isNameMadeFrom(const std::string& name, const std::string& folderName) {
    if (name == folderName) return true;
    const std::string extension = platform::FileManager::pathExtension(name);
    // For the folder name "Rome", "Rome.mp4" still counts as made from it if mp4 is a known media
    // extension, while "Rome.notes" counts as the user's own name.
    return !extension.empty() && DNIsMediaFileExtension(extension) &&
           platform::FileManager::deletingPathExtension(name) == folderName;
}
}  // namespace

void DNGraphicsNode::initializeConfigOnDidLoadDVDInfo(const std::string& folder) {
    if (!nodeInfo_) return;
    const std::string name = slideshowNameOf(folder);
    nodeInfo_->setDisplayName(name);
    nodeInfo_->setOutputName(name);
    nodeInfo_->setGenre("Video");
    nodeInfo_->setArtist("Vantrel");
}

std::optional<DNImageNodeDelegate::ImageNodes> DNGraphicsNode::loadPhotoInfo_stop(const std::string& folder,
                                                                                  StopFlag stop) {
    if (!platform::FileManager::isDirectory(folder)) return std::nullopt;
    ImageNodes photos;
    DNCollectPhotos(folder, stop, photos);
    return photos;
}

void DNGraphicsNode::loadPhotoAtPath_stop(const std::string& folder, StopFlag stop) {
    auto entry = std::make_shared<DNImageNode>();
    entry->setType(DNImageNodeTypeFolder);
    entry->setPath(folder);
    if (auto photos = loadPhotoInfo_stop(folder, stop)) entry->setImageNodes(std::move(*photos));
    // A path that is no folder and a folder without photos end alike here: no entry is added and
    // nothing is raised. The factory raises its exception only when all folders together gave
    // nothing.
    if (!entry->imageNodes().empty()) imageNodes_.push_back(std::move(entry));
}

void DNGraphicsNode::loadPhotoAtPaths_stop(const std::vector<std::string>& folders, StopFlag stop) {
    for (const std::string& folder : folders) loadPhotoAtPath_stop(folder, stop);
}

void DNGraphicsNode::appendingPhotosWithDir(const std::vector<std::string>& folders) {
    loadPhotoAtPaths_stop(folders, nullptr);
}

void DNGraphicsNode::fetchThumbnail() {
    if (mediaType() != NXMediaTypeGraphics) return;
    const auto photo = firstPhoto(imageNodes_);
    if (!photo) return;
    // Noted before the work is queued, because the main-thread step below compares against it. If
    // photo A is asked for and then photo B, A's picture arrives with a path that no longer
    // matches and is dropped.
    thumbnailPhotoPath_ = photo->path();
    // The shared pointer keeps the node alive until the picture has been delivered. The node must
    // therefore already be owned by a shared_ptr, as the factories make it.
    auto node = std::static_pointer_cast<DNGraphicsNode>(shared_from_this());
    thumbnailQueue().addOperation([node, path = photo->path()] {
        std::shared_ptr<DNImage> picture = ThumbnailOfImage(path, kThumbnailWidth, kThumbnailHeight);
        if (!picture) DNLog("no thumbnail can be made of the slideshow's first photo %s", path.c_str());
        // Observers are told either way: a row waiting for the picture stops its spinner. A
        // picture of a photo that is no longer the first is dropped: the new first one's follows.
        platform::RunLoop::main().perform([node, picture, path] {
            if (path == node->thumbnailPhotoPath_) node->setThumbnail(picture);
        });
    });
}

void DNGraphicsNode::followFirstPhoto() {
    // Before the first thumbnail was asked for, the loader's own request is still to come.
    if (thumbnailPhotoPath_.empty()) return;
    const auto photo = firstPhoto(imageNodes_);
    // When no photo is left, nothing is asked for and the present thumbnail stays.
    if (photo && photo->path() != thumbnailPhotoPath_) fetchThumbnail();
}

void DNGraphicsNode::sortPhotoNode_withOrderType(std::int32_t key, std::int32_t order) {
    if (mediaType() != NXMediaTypeGraphics) return;
    sortEntries(imageNodes_, key, order);
    followFirstPhoto();
}

void DNGraphicsNode::setImageNodes(ImageNodes nodes) {
    // Read before the entries are replaced, since the old first folder is needed to tell whether
    // the present names were made from it.
    const std::string previousFirst = firstFolderName();
    imageNodes_ = std::move(nodes);
    followFirstFolderName(previousFirst);
    followFirstPhoto();
}

std::string DNGraphicsNode::firstFolderName() const {
    if (imageNodes_.empty() || !imageNodes_.front() || imageNodes_.front()->type() != DNImageNodeTypeFolder)
        return {};
    return slideshowNameOf(imageNodes_.front()->path());
}

void DNGraphicsNode::followFirstFolderName(const std::string& previousFirst) {
    const std::string first = firstFolderName();
    // Without a folder in first place before or after the change there is nothing to compare, so
    // the names stay. Filling an empty slideshow through setImageNodes() thus leaves them as they
    // are.
    if (!nodeInfo_ || previousFirst.empty() || first.empty() || first == previousFirst) return;
    // The two names are judged separately, so one the user changed stays while the other follows.
    // When "Paris" replaces "Rome" in front, an output name of "Rome.mp4" becomes "Paris", without
    // the suffix.
    if (isNameMadeFrom(nodeInfo_->outputName(), previousFirst)) nodeInfo_->setOutputName(first);
    if (nodeInfo_->displayName() == previousFirst) nodeInfo_->setDisplayName(first);
}

std::int64_t DNGraphicsNode::audioDuration() const {
    std::int64_t total = 0;
    for (const auto& track : audioTracks_) total += track ? track->audioDuration() : 0;
    return total;
}

std::int64_t DNGraphicsNode::countOfPhotos() const {
    std::int64_t count = 0;
    // One level is enough, since the walk puts the photos of all subfolders flat into the entry of
    // the folder it started from.
    for (const auto& folder : imageNodes_) count += static_cast<std::int64_t>(folder->imageNodes().size());
    return count;
}

std::int64_t DNGraphicsNode::sizeOfPhotos() const {
    std::int64_t total = 0;
    for (const auto& folder : imageNodes_) {
        for (const auto& photo : folder->imageNodes()) total += photo->size();
    }
    return total;
}

float DNGraphicsNode::videoDuration() const {
    const double interval = setting_ ? setting_->interval() : 0.0;
    // With an interval of 3 seconds, 10 photos give (3 + 1) * 10 = 40 seconds. Without a setting
    // the interval counts as 0 and only the transitions remain.
    return static_cast<float>((interval + kTransitionSeconds) * static_cast<double>(countOfPhotos()));
}

std::string DNGraphicsNode::videoDurationText() const {
    return DNTimeStringFromSeconds(DNShownSecondsOfLength(videoDuration()));
}

float DNGraphicsNode::bestDisplayDuration() const {
    const std::int64_t music = audioDuration();
    const std::int64_t photos = countOfPhotos();
    // Also keeps the division below from dividing by zero.
    if (photos == 0) return static_cast<float>(music);
    // Counted in tenths, the steps the duration field shows, and rounded down: each photo also
    // takes its transition's second, and the movie must end with the music, not after it.
    const std::int64_t tenths = (10 * music - 10 * photos * kTransitionSeconds) / photos;
    // 100 seconds of music and 7 photos give (1000 - 70) / 7 = 132 tenths, or 13.2 seconds, and a
    // movie of 99.4 seconds; 13.3 would give 100.1. With 10 seconds and 10 photos the result is 0
    // and is raised to 10 tenths.
    return static_cast<float>(std::max<std::int64_t>(10, tenths)) / 10.0f;
}

std::vector<std::string> DNGraphicsNode::audioTracksPath() const {
    std::vector<std::string> paths;
    for (const auto& track : audioTracks_) {
        if (track) paths.push_back(track->audioPath());
    }
    return paths;
}

void DNGraphicsNode::convertGraphicsNodeToFileNode(const std::string& moviePath) {
    std::shared_ptr<DNFileNode> movie;
    try {
        movie = DNFileNode::fileNodeWithFile(moviePath, false);
    } catch (const platform::Exception& exception) {
        // The failure stays in the log only. The null movie is still set at the end, so a file
        // node from an earlier rendering does not remain attached.
        DNLog("the rendered slideshow %s cannot be read: %s", moviePath.c_str(), exception.reason().c_str());
    }
    if (movie) {
        movie->setNodeInfo(nodeInfo_);
        movie->setProfile(profile_);
        // A slideshow without music can give a movie without sound; the index is then set to one
        // that no track has.
        if (movie->audioTracks().empty()) movie->setting()->setAudioIndex(-1);
    }
    setFileNode(std::move(movie));
}

void DNGraphicsNode::setProfile(const std::shared_ptr<DNProfile>& profile) {
    // The slideshow works on its own copy, so the caller's profile object is not shared with it.
    profile_ = profile ? profile->copy() : nullptr;
}

void DNGraphicsNode::setNodeInfoOfSelectTrack(const std::shared_ptr<DNNodeInfo>& info) {
    if (!nodeInfo_ || !info) return;
    // Copies four fields into the present object instead of replacing it, so a movie already
    // sharing these tags gets them too. The output name is not taken over.
    nodeInfo_->setDisplayName(info->displayName());
    nodeInfo_->setArtist(info->artist());
    nodeInfo_->setGenre(info->genre());
    nodeInfo_->setComments(info->comments());
}

void DNGraphicsNode::setThumbnail(std::shared_ptr<DNImage> image) {
    // The two notifications must enclose the assignment, also when the image is null: a waiting
    // row learns from them that no picture is coming.
    willChangeValueForKey("thumbnail");
    thumbnail_ = std::move(image);
    didChangeValueForKey("thumbnail");
}

std::shared_ptr<DNFileNode> DNGroupMemberFile(const std::shared_ptr<NXBasicMediaNode>& member) {
    if (!member) return nullptr;
    // Compares exact types, so a class derived from DNFileNode would give null here, where a
    // dynamic_cast would accept it. The null check above must come first, as typeid throws on a
    // dereferenced null pointer.
    if (typeid(*member) == typeid(DNFileNode)) return std::static_pointer_cast<DNFileNode>(member);
    if (typeid(*member) == typeid(DNGraphicsNode))
        return static_cast<const DNGraphicsNode&>(*member).fileNode();
    return nullptr;
}
