// DNYoutubeVideoSegment: one downloadable choice of an analysed video, a format at a resolution,
// with the addresses of its parts. Made by the analysis, then changed only on the main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

class DNYoutubeVideoSegment {
public:
    std::string containerFormat() const { return containerFormat_; }
    void setContainerFormat(std::string value) { containerFormat_ = std::move(value); }
    std::string videoFormat() const { return videoFormat_; }
    void setVideoFormat(std::string value) { videoFormat_ = std::move(value); }
    const std::vector<std::string>& videoURLs() const { return videoURLs_; }
    void setVideoURLs(std::vector<std::string> value) { videoURLs_ = std::move(value); }
    // Bytes of the stream plus those of the link's separate sound.
    double videoSize() const { return videoSize_; }
    void setVideoSize(double value) { videoSize_ = value; }
    int resolution() const { return resolution_; }
    void setResolution(int value) { resolution_ = value; }
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool value) { isSelected_ = value; }

    std::size_t videoURLCount() const { return videoURLs_.size(); }
    std::shared_ptr<DNYoutubeVideoSegment> copy() const {
        return std::make_shared<DNYoutubeVideoSegment>(*this);
    }
    // "720P 15.00mb"
    std::string description() const;

private:
    std::string containerFormat_;
    std::string videoFormat_;
    std::vector<std::string> videoURLs_;
    double videoSize_ = 0;
    int resolution_ = 0;
    bool isSelected_ = false;
};

using DNYoutubeVideoSegmentPtr = std::shared_ptr<DNYoutubeVideoSegment>;
