// DNDVDTAudio: one audio stream of a DVD title as the structure reader describes it, with the
// rank of its codec for the default choice. A plain record, owned by its title.
#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "platform/foundation/Object.h"

class DNDVDTAudio : public platform::Object {
public:
    DNDVDTAudio() = default;

    // "ac3", "mpeg1", "mpeg2", "lpcm", "dts" or "unknown codec".
    const std::string& audioCodec() const { return audioCodec_; }
    void setAudioCodec(std::string value) { audioCodec_ = std::move(value); }
    // English name of the stream's language, "??" when the disc's code has none.
    const std::string& audioLang() const { return audioLang_; }
    void setAudioLang(std::string value) { audioLang_ = std::move(value); }
    // The reader's stream identifier; streams at 0 or below are never chosen by default.
    std::int32_t audioID() const { return audioID_; }
    void setAudioID(std::int32_t value) { audioID_ = value; }
    std::int32_t channel() const { return channel_; }
    void setChannel(std::int32_t value) { channel_ = value; }
    // Position among the title's audio streams, from 0.
    std::int32_t index() const { return index_; }
    void setIndex(std::int32_t value) { index_ = value; }
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool value) { isSelected_ = value; }

    // 100 for AC-3 and DTS, 99 MPEG-2, 98 MPEG-1, -1 LPCM, 0 anything else.
    std::int32_t audioCodecPriority() const;

    std::string description() const {
        return fmt::format("{}: lang-->{} ID-->{}", index_, audioLang_, audioID_);
    }

private:
    std::string audioCodec_;
    std::string audioLang_;
    std::int32_t audioID_ = 0;
    std::int32_t channel_ = 0;
    std::int32_t index_ = 0;
    bool isSelected_ = false;
};
