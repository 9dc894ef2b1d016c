// The two requests of a download job: DNYoutubeDownloader fetches one part of the picture stream
// (videoURLIndex says which), NXYoutubeAudioDownloader one part of the separate sound. Both are
// file downloads that resume a cut download from what an earlier try left.
#pragma once

#include <memory>

#include "http/NXHTTPRequest.h"
#include "youtube/DNYoutubeNode.h"

class NXVideoDownloadSetting;

class DNYoutubeDownloader : public NXHTTPRequest {
public:
    using NXHTTPRequest::NXHTTPRequest;
    DNYoutubeNodePtr youtubeNode() const { return youtubeNode_; }
    void setYoutubeNode(DNYoutubeNodePtr node) { youtubeNode_ = std::move(node); }
    int videoURLIndex() const { return videoURLIndex_; }
    void setVideoURLIndex(int index) { videoURLIndex_ = index; }
    NXHTTPRequestPtr makeRequestOfSameClass(const platform::net::URL& url) const override;

private:
    DNYoutubeNodePtr youtubeNode_;
    int videoURLIndex_ = 0;
};

class NXYoutubeAudioDownloader : public NXHTTPRequest {
public:
    using NXHTTPRequest::NXHTTPRequest;
    DNYoutubeNodePtr youtubeNode() const { return youtubeNode_; }
    void setYoutubeNode(DNYoutubeNodePtr node) { youtubeNode_ = std::move(node); }
    NXHTTPRequestPtr makeRequestOfSameClass(const platform::net::URL& url) const override;

private:
    DNYoutubeNodePtr youtubeNode_;
};

// The bytes per second of the speed limit.
inline constexpr std::uint32_t DNLimitedBandwidthPerSecond = 14800;

// Gives the request the user's speed limit (shared by every request of the process) and proxy.
void DNYoutubeApplyDownloadSetting(NXHTTPRequest& request, const NXVideoDownloadSetting& setting);
