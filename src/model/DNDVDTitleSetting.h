// DNDVDTitleSetting: a DVD title's edits (DNBaseEditSetting) and its chosen video, audio and
// subtitle streams. Unlike a file's setting, its resets leave every enable switch alone, the
// watermark starts half transparent, and forced subtitles travel with a copy because the disc
// engines read them. Same threading as its title.
#pragma once

#include <cstdint>
#include <memory>

#include "model/DNBaseEditSetting.h"

class DNDVDTitleSetting : public DNBaseEditSetting {
public:
    // The first video and audio stream, no subtitle, then the resets: general, subtitle, trim,
    // crop, effect, watermark.
    DNDVDTitleSetting();

    // Every edit, the forced-subtitles flag and the three stream choices.
    std::shared_ptr<DNBaseEditSetting> copy() const override;
    std::shared_ptr<DNDVDTitleSetting> copyTitleSetting() const;

    std::int32_t videoIndex() const { return videoIndex_; }
    void setVideoIndex(std::int32_t value) { videoIndex_ = value; }
    // -1 when the title has no audio.
    std::int32_t audioIndex() const { return audioIndex_; }
    void setAudioIndex(std::int32_t value) { audioIndex_ = value; }
    // -1: no subtitle, or with forceSubOnly the forced subtitles only.
    std::int32_t subtitleIndex() const { return subtitleIndex_; }
    void setSubtitleIndex(std::int32_t value) { subtitleIndex_ = value; }

    // Volume 100.
    void resetGeneralEdit();
    // Position 100.
    void resetSubtitleEdit();
    // From 0 to 1.
    void resetTrimEdit();
    // No automatic letterbox, aspect mode 1, the whole frame.
    void resetCropEdit();
    // Effect 0.
    void resetEffectEdit();
    // A text watermark without text or picture at (0.3, 0.3, 0.3, 0.3), 50 % transparent.
    void resetWatermarkEdit();

protected:
    std::shared_ptr<DNBaseEditSetting> makeFresh() const override;

private:
    std::int32_t videoIndex_ = 0;
    std::int32_t audioIndex_ = 0;
    std::int32_t subtitleIndex_ = -1;
};
