/*
 * Builds a fresh request of the same class for another address, carrying over the job and, for
 * picture parts, the part's index, and applies the user's speed limit and proxy to a request.
 */
#include "youtube/DNYoutubeDownloader.h"

#include <cstdlib>

#include "Utilities/NXVideoDownloadSetting.h"

NXHTTPRequestPtr DNYoutubeDownloader::makeRequestOfSameClass(const platform::net::URL& url) const {
    auto request = requestWithURL<DNYoutubeDownloader>(url);
    request->setYoutubeNode(youtubeNode_);
    request->setVideoURLIndex(videoURLIndex_);
    return request;
}

NXHTTPRequestPtr NXYoutubeAudioDownloader::makeRequestOfSameClass(const platform::net::URL& url) const {
    auto request = requestWithURL<NXYoutubeAudioDownloader>(url);
    request->setYoutubeNode(youtubeNode_);
    return request;
}

void DNYoutubeApplyDownloadSetting(NXHTTPRequest& request, const NXVideoDownloadSetting& setting) {
    // Set on each call, so switching the limit off replaces an earlier value with 0.
    NXHTTPRequest::setMaxBandwidthPerSecond(setting.isSpeedLimited() ? DNLimitedBandwidthPerSecond : 0);
    const std::string host = setting.proxyAddress();
    if (setting.isProxyEnabled() && !host.empty()) {
        request.setProxyHost(host);
        if (!setting.proxyPort().empty()) request.setProxyPort(std::atoi(setting.proxyPort().c_str()));
    }
}
