/*
 * Fills the record from the path string alone; rate, channels and duration keep their defaults.
 */
#include "model/DNTExtAudio.h"

#include "platform/foundation/FileManager.h"

std::shared_ptr<DNTExtAudio> DNTExtAudio::extAudioTrack(const std::string& path) {
    auto track = std::make_shared<DNTExtAudio>();
    track->setPath(path);
    track->setLanguage(platform::FileManager::lastPathComponent(path));
    return track;
}
