// DNGraphicsNode: the media node of a photo slideshow: photo folders with their photos, background
// music and the slideshow settings. The batch has it rendered into a movie and then converts the
// file node of that movie.
//
// The file loader makes it on its own thread through the factories and hands it to the main
// thread. Its thumbnail is made on a worker thread and set on the main thread, where observers of
// "thumbnail" are told. Everything else is changed on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Utilities/Utilities.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsAudio.h"
#include "model/DNGraphicsSetting.h"
#include "model/DNImageNode.h"
#include "model/DNImageNodeDelegate.h"
#include "model/DNNodeInfo.h"
#include "model/DNNodeInfoProtocol.h"
#include "model/DNProfileProtocol.h"
#include "model/NXBasicMediaNode.h"

class DNImage;

class DNGraphicsNode : public NXBasicMediaNode,
                       public DNImageNodeDelegate,
                       public DNProfileProtocol,
                       public DNNodeInfoProtocol {
public:
    using AudioTracks = std::vector<std::shared_ptr<DNGraphicsAudio>>;
    // Set by another thread to stop a folder walk between two entries; null for none.
    using StopFlag = const std::atomic<bool>*;
    // Every photo is followed by a transition of this many seconds (the last one by a still).
    static constexpr std::int64_t kTransitionSeconds = 1;

    // No photos or music, the default setting with all 18 transitions, a copy of the last used
    // video profile and empty tags. The media type is set by the factories.
    DNGraphicsNode();

    // A slideshow of the photos found in the folders and below them, sorted by capture date and
    // then by position, whose thumbnail follows from a worker thread. Raises platform::Exception
    // "There is no photo found at <folders>." when no folder holds a photo (also after a stop that
    // came before the first photo).
    static std::shared_ptr<DNGraphicsNode> graphicsNodeWithDirs_stop(const std::vector<std::string>& folders,
                                                                     StopFlag stop);
    static std::shared_ptr<DNGraphicsNode> graphicsNodeWithDir_stop(const std::string& folder, StopFlag stop);
    static std::shared_ptr<DNGraphicsNode> graphicsNodeWithDir(const std::string& folder);

    // Tags named after the folder: display and output name, genre "Video", artist "Vantrel".
    void initializeConfigOnDidLoadDVDInfo(const std::string& folder);
    // The photos in the folder and all folders below it, in listing order; nullopt when the path
    // is no folder. Pictures that are damaged, and folders that cannot be read, are left out with
    // the reason in the log; photos wider or higher than 8191 pixels are left out with a warning.
    std::optional<ImageNodes> loadPhotoInfo_stop(const std::string& folder, StopFlag stop);
    // Appends a folder entry holding the folder's photos, when it holds any.
    void loadPhotoAtPath_stop(const std::string& folder, StopFlag stop);
    void loadPhotoAtPaths_stop(const std::vector<std::string>& folders, StopFlag stop);
    // The slideshow editor's adding of folders: their entries come last, unsorted.
    void appendingPhotosWithDir(const std::vector<std::string>& folders);
    // Makes the 400 x 300 thumbnail of the first photo on a worker thread and sets it on the
    // main thread. Only for slideshows (media type 1).
    void fetchThumbnail();
    // The thumbnail follows the first photo: when the entries' order or content made another
    // photo the first, it is made anew of that one (main thread). Sorting and setting the entries
    // call it; whoever changes a folder entry's photos calls it after.
    void followFirstPhoto();

    // Sorts the folder entries and the photos of each (only for media type 1); order 0 or less
    // is ascending. Equal entries keep their order.
    void sortPhotoNode_withOrderType(std::int32_t key, std::int32_t order);

    // Figures, always computed from the entries.
    std::int64_t audioDuration() const;
    std::int64_t countOfPhotos() const;
    std::int64_t sizeOfPhotos() const;
    // Each photo is shown for the interval plus one second.
    float videoDuration() const;
    // The movie's length as every view of the slideshow shows it: "HH:MM:SS" of its whole
    // seconds, rounded as file lengths are (DNShownSecondsOfLength).
    std::string videoDurationText() const;
    // The longest interval, in tenths of a second, at which the movie is no longer than the
    // music: (music / photos) - 1 rounded down, at least 1 (the music's length when there are no
    // photos). Music shorter than two seconds a photo leaves the movie longer than the music.
    float bestDisplayDuration() const;
    std::vector<std::string> audioTracksPath() const;

    // Attaches the rendered movie as a file node that shares these tags and takes this profile;
    // the file node stays null when the movie cannot be loaded.
    void convertGraphicsNodeToFileNode(const std::string& moviePath);

    // Keeps a copy; null leaves the slideshow without a profile.
    void setProfile(const std::shared_ptr<DNProfile>& profile);
    const std::shared_ptr<DNProfile>& profile() const { return profile_; }

    // Profile panel: a slideshow's sound is limited to two channels, and it has no picture size.
    std::int32_t audioChannelOfSelectTrack() const override { return 2; }
    std::shared_ptr<DNProfile> curProfileOfSelectTrack() const override { return profile_; }
    void setCurProfileOfSelectTrack(const std::shared_ptr<DNProfile>& profile) override {
        setProfile(profile);
    }
    DNSize resolutionOfSelectedVideoTrack() const { return DNSize{}; }

    // Tag editor.
    std::shared_ptr<DNNodeInfo> nodeInfoOfSelectTrack() const override { return nodeInfo_; }
    void setNodeInfoOfSelectTrack(const std::shared_ptr<DNNodeInfo>& info) override;

    std::shared_ptr<DNImage> thumbnail() const { return thumbnail_; }
    // Observers of "thumbnail" are told on the calling thread.
    void setThumbnail(std::shared_ptr<DNImage> image);
    // One folder entry per loaded folder that held photos, in load order.
    const ImageNodes& imageNodes() const override { return imageNodes_; }
    // A slideshow is named after its first folder, as the list names it by its folders in order:
    // while the user has not renamed it, its output and display names follow a new first folder.
    void setImageNodes(ImageNodes nodes) override;
    AudioTracks& audioTracks() { return audioTracks_; }
    const AudioTracks& audioTracks() const { return audioTracks_; }
    void setAudioTracks(AudioTracks tracks) { audioTracks_ = std::move(tracks); }
    // Never filled; kept for the list, which asks every node for its subtitles.
    const std::vector<std::shared_ptr<platform::Object>>& subtitleTracks() const { return subtitleTracks_; }
    void setSubtitleTracks(std::vector<std::shared_ptr<platform::Object>> tracks) {
        subtitleTracks_ = std::move(tracks);
    }
    const std::shared_ptr<DNGraphicsSetting>& setting() const { return setting_; }
    void setSetting(std::shared_ptr<DNGraphicsSetting> setting) { setting_ = std::move(setting); }
    const std::shared_ptr<DNNodeInfo>& nodeInfo() const { return nodeInfo_; }
    void setNodeInfo(std::shared_ptr<DNNodeInfo> info) { nodeInfo_ = std::move(info); }
    // The last folder given to the factory.
    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }
    // The rendered movie; null before rendering.
    const std::shared_ptr<DNFileNode>& fileNode() const { return fileNode_; }
    void setFileNode(std::shared_ptr<DNFileNode> node) { fileNode_ = std::move(node); }

private:
    std::string firstFolderName() const;
    void followFirstFolderName(const std::string& previousFirst);

    std::shared_ptr<DNImage> thumbnail_;
    // The photo the thumbnail was last asked of; empty before the first request.
    std::string thumbnailPhotoPath_;
    ImageNodes imageNodes_;
    AudioTracks audioTracks_;
    std::vector<std::shared_ptr<platform::Object>> subtitleTracks_;
    std::shared_ptr<DNGraphicsSetting> setting_;
    std::shared_ptr<DNProfile> profile_;
    std::shared_ptr<DNNodeInfo> nodeInfo_;
    std::string path_;
    std::shared_ptr<DNFileNode> fileNode_;
};

// The order the slideshow sorts with, by the key (DNImageNodeSortType): -1, 0 or 1 for ascending
// order, negated when `order` is above 0. Entries without a date or position come before those
// with one; two folder entries are always equal.
int DNCompareImageNodes(const DNImageNode& a, const DNImageNode& b, std::int32_t key, std::int32_t order);

// What a member of a file group is converted as: a plain file node is itself, a slideshow is its
// rendered movie (null before rendering); any other kind of node is null.
std::shared_ptr<DNFileNode> DNGroupMemberFile(const std::shared_ptr<NXBasicMediaNode>& member);
