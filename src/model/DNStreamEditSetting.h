// DNStreamEditSetting: the edits of one source (DNBaseEditSetting) together with its chosen video,
// audio and subtitle streams, and the resets the editor offers. Files and DVD titles reset a little
// differently; each passes its rules once and shares the rest. Same threading as its node.
#pragma once

#include <cstdint>
#include <memory>

#include "model/DNBaseEditSetting.h"

class DNStreamEditSetting : public DNBaseEditSetting {
public:
    std::int32_t videoIndex() const { return videoIndex_; }
    void setVideoIndex(std::int32_t value) { videoIndex_ = value; }
    // -1: no audio.
    std::int32_t audioIndex() const { return audioIndex_; }
    void setAudioIndex(std::int32_t value) { audioIndex_ = value; }
    // -1: no subtitle (on a DVD title with forceSubOnly, the forced subtitles only).
    std::int32_t subtitleIndex() const { return subtitleIndex_; }
    void setSubtitleIndex(std::int32_t value) { subtitleIndex_ = value; }

    // Volume 100; rotation, mirror and the general switch keep their values.
    void resetGeneralEdit();
    // Position 100.
    void resetSubtitleEdit();
    // From 0 to 1.
    void resetTrimEdit();
    // No automatic letterbox, aspect mode 1, the whole frame.
    void resetCropEdit();
    // Effect 0.
    void resetEffectEdit();
    // A text watermark without text or picture at (0.3, 0.3, 0.3, 0.3), with the kind's
    // transparency (and, for a file, the system font at 120 points in red).
    void resetWatermarkEdit();

protected:
    struct ResetRules {
        // The trim, crop, effect and watermark resets also switch their edit off.
        bool switchesEditOff = false;
        std::uint32_t watermarkTransparency = 0;
        // The watermark reset also restores the font and colour.
        bool resetsWatermarkLook = false;
    };

    // The first video and audio stream, no subtitle, then every reset under `rules`.
    explicit DNStreamEditSetting(const ResetRules& rules);

    // Copies the stream choice and the edits into `target`, the forced-subtitles flag only when
    // asked.
    void copySelectionInto(DNStreamEditSetting& target, bool withForceSubOnly) const;

private:
    ResetRules rules_;
    std::int32_t videoIndex_ = 0;
    std::int32_t audioIndex_ = 0;
    std::int32_t subtitleIndex_ = -1;
};
