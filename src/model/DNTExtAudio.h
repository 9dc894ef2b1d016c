// DNTExtAudio: an audio track taken from a separate file that the user put beside a media file.
// The file's name stands in the language field, where the list shows it as the track's title.
#pragma once

#include <memory>
#include <string>

#include "model/DNTAudio.h"

class DNTExtAudio : public DNTAudio {
public:
    DNTExtAudio() = default;

    static std::shared_ptr<DNTExtAudio> extAudioTrack(const std::string& path);

    const std::string& path() const { return path_; }
    void setPath(std::string value) { path_ = std::move(value); }

private:
    std::string path_;
};
