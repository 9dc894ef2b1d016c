// DNDVDTitle: one title of a DVD source: its number and length, its frame rate, the streams the
// structure reader found, an optional subtitle file as its last subtitle entry, whether it is the
// disc's main title and whether it is ticked for conversion, and its edits.
//
// The structure reader makes titles on the disc-analysis thread and the scanner settles the main
// title there; once the DVD node is handed to the main thread a title is changed there only
// (observers of "isSelected" are told of every change). Its DVD node is its parent and owner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/DNDVDTAudio.h"
#include "model/DNDVDTExtSubtitle.h"
#include "model/DNDVDTSubtitle.h"
#include "model/DNDVDTVideo.h"
#include "model/DNDVDTitleSetting.h"
#include "model/NXBasicMediaNode.h"

class DNImage;

class DNDVDTitle : public NXBasicMediaNode {
public:
    using VideoTracks = std::vector<std::shared_ptr<DNDVDTVideo>>;
    using AudioTracks = std::vector<std::shared_ptr<DNDVDTAudio>>;
    using SubtitleTracks = std::vector<std::shared_ptr<DNDVDTSubtitle>>;

    // Media type 3, no streams, a fresh setting, neither main nor ticked, all numbers 0.
    DNDVDTitle();

    bool isMainTitle() const { return isMainTitle_; }
    void setIsMainTitle(bool value) { isMainTitle_ = value; }
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool value);
    // Position in the reader's title list, from 0; the engines get index + 1 as the title number.
    std::int32_t index() const { return index_; }
    void setIndex(std::int32_t value) { index_ = value; }
    // Whole seconds.
    std::int32_t length() const { return length_; }
    void setLength(std::int32_t value) { length_ = value; }
    // 25.0, 29.97, or 0 for an unknown rate.
    float fps() const { return fps_; }
    void setFps(float value) { fps_ = value; }
    // Frames beyond the whole seconds of the length.
    float frames() const { return frames_; }
    void setFrames(float value) { frames_ = value; }

    // The arrays themselves: the reader and the scanner add to them.
    VideoTracks& videoTracks() { return videoTracks_; }
    const VideoTracks& videoTracks() const { return videoTracks_; }
    AudioTracks& audioTracks() { return audioTracks_; }
    const AudioTracks& audioTracks() const { return audioTracks_; }
    // The subpicture streams, then at most one subtitle file, always last.
    SubtitleTracks& subtitleTracks() { return subtitleTracks_; }
    const SubtitleTracks& subtitleTracks() const { return subtitleTracks_; }

    const std::shared_ptr<DNDVDTitleSetting>& setting() const { return setting_; }
    // Stores a copy of the setting. A stream choice that names a stream this title lacks gives way
    // to the title's own choice (for subtitles, together with the subtitle switch). Edits of
    // another kind of source keep the title's stream choices.
    void setSetting(const std::shared_ptr<DNBaseEditSetting>& setting);

    // The default audio stream: of the streams the player can pick (identifier above 0) in the
    // preferred audio language, the first, unless a later one has strictly more channels and a
    // codec ranked no lower; failing that, the same in the system's language; else the first
    // stream; -1 without audio.
    void initializeTracksIndexOnDidLoadDVDTitleInfo();

    // The full path of the file a disc builder chose for this title.
    const std::string& outputName() const { return outputName_; }
    void setOutputName(std::string name) { outputName_ = std::move(name); }
    std::shared_ptr<DNImage> thumbnail() const { return thumbnail_; }
    void setThumbnail(std::shared_ptr<DNImage> image) { thumbnail_ = std::move(image); }

    // The subtitle file entry, when the last subtitle entry is one.
    std::shared_ptr<DNDVDTExtSubtitle> externalSubtitle() const;
    // Subtitle entries that are subpicture streams of the disc.
    std::int32_t innerSubtitleCount() const;

private:
    bool isMainTitle_ = false;
    bool isSelected_ = false;
    std::int32_t index_ = 0;
    std::int32_t length_ = 0;
    VideoTracks videoTracks_;
    AudioTracks audioTracks_;
    SubtitleTracks subtitleTracks_;
    float fps_ = 0;
    float frames_ = 0;
    std::shared_ptr<DNDVDTitleSetting> setting_;
    std::string outputName_;
    std::shared_ptr<DNImage> thumbnail_;
};
