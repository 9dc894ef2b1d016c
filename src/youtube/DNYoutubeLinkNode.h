// DNYoutubeLinkNode: the whole result of analysing one address: title, length, covers, the
// choices in the order the analysis found them and the addresses of the separate sound, if any.
// Made on the analysis thread and handed whole to the main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "youtube/DNYoutubeVideoSegment.h"

class DNYoutubeLinkNode {
public:
    static std::shared_ptr<DNYoutubeLinkNode> linkNode() { return std::make_shared<DNYoutubeLinkNode>(); }

    std::string sourceURL() const { return sourceURL_; }
    void setSourceURL(std::string value) { sourceURL_ = std::move(value); }
    std::string title() const { return title_; }
    void setTitle(std::string value) { title_ = std::move(value); }
    int duration() const { return duration_; }
    void setDuration(int value) { duration_ = value; }
    const std::vector<std::string>& covers() const { return covers_; }
    void setCovers(std::vector<std::string> value) { covers_ = std::move(value); }
    std::vector<DNYoutubeVideoSegmentPtr>& videosSegments() { return videosSegments_; }
    const std::vector<DNYoutubeVideoSegmentPtr>& videosSegments() const { return videosSegments_; }
    void setVideosSegments(std::vector<DNYoutubeVideoSegmentPtr> value) {
        videosSegments_ = std::move(value);
    }
    // The addresses of the chosen separate sound, in order; empty when the picture carries it.
    const std::vector<std::string>& biggestSizeOfAudioStream() const { return biggestSizeOfAudioStream_; }
    void setBiggestSizeOfAudioStream(std::vector<std::string> value) {
        biggestSizeOfAudioStream_ = std::move(value);
    }
    double audioStreamSize() const { return audioStreamSize_; }
    void setAudioStreamSize(double value) { audioStreamSize_ = value; }

    // The segment objects themselves are shared with the copy.
    std::shared_ptr<DNYoutubeLinkNode> copy() const { return std::make_shared<DNYoutubeLinkNode>(*this); }

private:
    std::string sourceURL_;
    std::string title_;
    int duration_ = 0;
    std::vector<std::string> covers_;
    std::vector<DNYoutubeVideoSegmentPtr> videosSegments_;
    std::vector<std::string> biggestSizeOfAudioStream_;
    double audioStreamSize_ = 0;
};

using DNYoutubeLinkNodePtr = std::shared_ptr<DNYoutubeLinkNode>;
