#include "model/DNTExtSubtitle.h"

#include "Utilities/DNDetectFileCharset.h"

DNTExtSubtitle::DNTExtSubtitle() {
    resetSubtitleTrackAtt();
}

std::shared_ptr<DNTExtSubtitle> DNTExtSubtitle::extSubtitleTrack(const std::string& path) {
    auto track = std::make_shared<DNTExtSubtitle>();
    track->setPath(path);
    return track;
}

void DNTExtSubtitle::setPath(std::string path) {
    path_ = std::move(path);
    codePage_ = DNDetectFileCharset(path_).value_or(extSubtitleDefaultCodepage());
}

void DNTExtSubtitle::resetSubtitleTrackAtt() {
    fontSize_ = static_cast<std::uint32_t>(extSubtitleDefaultFontSize());
    codePage_ = extSubtitleDefaultCodepage();
}
