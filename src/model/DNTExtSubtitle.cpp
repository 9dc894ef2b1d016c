#include "model/DNTExtSubtitle.h"

std::shared_ptr<DNTExtSubtitle> DNTExtSubtitle::extSubtitleTrack(const std::string& path) {
    auto track = std::make_shared<DNTExtSubtitle>();
    track->setPath(path);
    return track;
}
