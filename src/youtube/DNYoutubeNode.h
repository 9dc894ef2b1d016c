// DNYoutubeNode: one download job of the downloader: the analysed link with its chosen segment,
// the job's state and byte count (observed by its row), and the names of every file it makes.
// Changed on the main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/KeyValueObserving.h"
#include "youtube/DNYoutubeLinkNode.h"

enum DNYoutubeJobState : int {
    DNYoutubeJobReady = 0,
    DNYoutubeJobWaiting = 1,
    DNYoutubeJobDownloading = 2,
    DNYoutubeJobFinished = 3,
    DNYoutubeJobFailed = 4,
    DNYoutubeJobSkipped = 5,
};

class DNYoutubeNode : public platform::ObservableObject {
public:
    static std::shared_ptr<DNYoutubeNode> youtubeNode() { return std::make_shared<DNYoutubeNode>(); }

    DNYoutubeLinkNodePtr youtubeLink() const { return youtubeLink_; }
    void setYoutubeLink(DNYoutubeLinkNodePtr link) { youtubeLink_ = std::move(link); }
    // Bytes received for the job, picture and sound together (64-bit: large videos count whole).
    std::int64_t downloadSize() const { return downloadSize_; }
    void setDownloadSize(std::int64_t value);
    int state() const { return state_; }
    void setState(int value);
    bool isPlaying() const { return isPlaying_; }
    void setIsPlaying(bool value);
    // Why the job failed, in words for its row; empty unless the state is failed.
    std::string failureReason() const { return failureReason_; }
    void setFailureReason(std::string reason) { failureReason_ = std::move(reason); }
    std::string outputFile() const { return outputFile_; }
    void setOutputFile(std::string value) { outputFile_ = std::move(value); }
    std::string tempVideoFile() const { return tempVideoFile_; }
    void setTempVideoFile(std::string value) { tempVideoFile_ = std::move(value); }
    std::string tempAudioFile() const { return tempAudioFile_; }
    void setTempAudioFile(std::string value) { tempAudioFile_ = std::move(value); }
    // The files its parts gathered in (bytes and what the server said of them), from every start
    // of the job: they belong to it and go when it leaves the list.
    const std::vector<std::string>& partFiles() const { return partFiles_; }
    void addPartFile(const std::string& path);
    void forgetPartFiles() { partFiles_.clear(); }

    // The first selected segment; null when none is.
    DNYoutubeVideoSegmentPtr selectedSgmt() const;
    // The selected segment's size in MiB; 0 without a selection.
    float videoSize() const;
    // The preview's cache in MiB, or -1 for none: 20 seconds of the selected segment's bytes,
    // at least 64 KiB, for videos of two minutes or more and 2 MiB or more.
    float bestCacheSizeForVideo() const;

    // File names, from the title and the selected segment. `part` counts from 1; parts from 2 on
    // add their number to the base.
    std::string fileBase(int part = 1) const;
    // The selected segment's container as an extension: lower-case letters and digits, "mp4" for none.
    std::string containerName() const;
    // Where a stream's bytes gather while they download: in the folder, named after the job and
    // tied to the stream's address, so that only a later download of the same stream continues
    // the bytes. Not made unique: that is what lets a cut download resume, even after a restart.
    static std::string partialFilePath(const std::string& folder, const std::string& base,
                                       const std::string& extension, const std::string& address);

private:
    DNYoutubeLinkNodePtr youtubeLink_;
    std::int64_t downloadSize_ = 0;
    int state_ = DNYoutubeJobReady;
    bool isPlaying_ = false;
    std::string failureReason_;
    std::string outputFile_;
    std::string tempVideoFile_;
    std::string tempAudioFile_;
    std::vector<std::string> partFiles_;
};

using DNYoutubeNodePtr = std::shared_ptr<DNYoutubeNode>;

// A title made into a file-name base: "/" and control characters become "_", leading dots go, and
// a base too long for a file name (with room for the suffixes the downloader adds) is cut at a
// character boundary.
std::string DNYoutubeSanitizeTitle(const std::string& title);
