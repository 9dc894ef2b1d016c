// DNNodeSetting: a file node's edits (DNBaseEditSetting) plus its chosen video, audio and subtitle
// tracks, with the resets the editor and the conversion manager use. Same threading as its node.
#pragma once

#include <cstdint>
#include <memory>

#include "model/DNBaseEditSetting.h"

class DNNodeSetting : public DNBaseEditSetting {
public:
    // The base values, the first video and audio track and no subtitle, then every reset.
    DNNodeSetting();

    // The track choice and every edit except the forced-subtitles flag, which no file builder reads.
    std::shared_ptr<DNBaseEditSetting> copy() const override;
    std::shared_ptr<DNNodeSetting> copyNodeSetting() const;

    std::int32_t videoIndex() const { return videoIndex_; }
    void setVideoIndex(std::int32_t value) { videoIndex_ = value; }
    // -1 converts without audio.
    std::int32_t audioIndex() const { return audioIndex_; }
    void setAudioIndex(std::int32_t value) { audioIndex_ = value; }
    // -1 none.
    std::int32_t subtitleIndex() const { return subtitleIndex_; }
    void setSubtitleIndex(std::int32_t value) { subtitleIndex_ = value; }

    // Volume 100; rotation, mirror and the page switch keep their values.
    void resetGeneralEdit();
    // Position 100.
    void resetSubtitleEdit();
    // Off, from 0 to 1.
    void resetTrimEdit();
    // Off, no automatic letterbox, aspect mode 1, the whole frame.
    void resetCropEdit();
    // Off, effect 0.
    void resetEffectEdit();
    // Off, a text watermark without text or picture at (0.3, 0.3, 0.3, 0.3), 30 % transparent, in
    // the system font at 120 points, red.
    void resetWatermarkEdit();

protected:
    std::shared_ptr<DNBaseEditSetting> makeFresh() const override;

private:
    std::int32_t videoIndex_ = 0;
    std::int32_t audioIndex_ = 0;
    std::int32_t subtitleIndex_ = -1;
};
