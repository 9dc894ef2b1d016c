// NXStreamMergeOperation: joins a downloaded picture stream and its separate sound into one file
// with the general converter engine's one-shot "AVED" run (stream copy, no re-encoding). The
// engine writes a hidden file beside the destination, which takes the destination's name only
// when the engine reports success; then both stream files are deleted. A failed merge keeps both
// streams and leaves no destination. Runs on the calling thread (a queue's, never the main one).
#pragma once

#include <string>

inline constexpr const char* Youtube_StreamMergeDoneNotification = "Youtube_StreamMergeDoneNotification";

class NXStreamMergeOperation {
public:
    std::string videoStreamFile() const { return videoStreamFile_; }
    void setVideoStreamFile(std::string path) { videoStreamFile_ = std::move(path); }
    std::string audioStreamFile() const { return audioStreamFile_; }
    void setAudioStreamFile(std::string path) { audioStreamFile_ = std::move(path); }
    std::string destFile() const { return destFile_; }
    void setDestFile(std::string path) { destFile_ = std::move(path); }

    // Merges, then posts Youtube_StreamMergeDoneNotification (user info "dest" and "succeeded")
    // from this thread. True when destFile holds the merged video.
    bool start();
    // Why the merge failed; empty after a success.
    const std::string& failureReason() const { return failureReason_; }

private:
    bool merge();

    std::string videoStreamFile_;
    std::string audioStreamFile_;
    std::string destFile_;
    std::string failureReason_;
};
