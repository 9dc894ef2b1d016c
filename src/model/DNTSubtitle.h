// DNTSubtitle: one subtitle stream embedded in a media file. A plain value record, owned by its
// file node.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/Object.h"

// What the general engine makes of a subtitle stream: text it can extract and draw, a picture it
// can lay over the frame, or neither.
enum class DNSubtitleNature { Text, Picture, Unreadable };

struct DNSubtitleKind {
    DNSubtitleNature nature = DNSubtitleNature::Unreadable;
    // The engine's name of the codec ("subrip", "ass", "webvtt", "mov_text", "dvd_subtitle", ...);
    // empty when unreadable.
    std::string_view codec;
};

class DNTSubtitle : public platform::Object {
public:
    DNTSubtitle() = default;

    std::int32_t sid() const { return sid_; }
    void setSid(std::int32_t value) { sid_ = value; }
    // The stream's number inside the container's stream that carries it, when the inspection
    // names one ("189-33": sub-stream 33 of the MPEG private stream 189, as a DVD subpicture
    // is); -1 when the identifier has no such part.
    std::int32_t substreamID() const { return substreamID_; }
    void setSubstreamID(std::int32_t value) { substreamID_ = value; }
    // The identifier the converter engine knows the stream by, as the inspection read it; -1 when
    // unknown.
    std::int64_t engineIdentifier() const { return engineIdentifier_; }
    void setEngineIdentifier(std::int64_t value) { engineIdentifier_ = value; }
    // The stream's place among the engine's subtitles ("0:s:<place>"), which may not be its place
    // in the list: the engine counts a transport stream's streams in the order its programme lists
    // them, the inspection by PID. -1 when unknown, and for a subtitle file.
    std::int32_t enginePlace() const { return enginePlace_; }
    void setEnginePlace(std::int32_t value) { enginePlace_ = value; }
    // For example "S_TEXT/UTF8" or "tx3g"; empty when unknown.
    const std::string& codecID() const { return codecID_; }
    void setCodecID(std::string value) { codecID_ = std::move(value); }
    // Virtual: a subtitle file answers the language it is given (see DNTExtSubtitle).
    virtual const std::string& language() const { return language_; }
    void setLanguage(std::string value) { language_ = std::move(value); }
    // For example "UTF-8", "Timed Text" or "VobSub".
    const std::string& format() const { return format_; }
    void setFormat(std::string value) { format_ = std::move(value); }

    // The stream's kind, from its codec identifier, else from its format, as the inspection names
    // them in any container (Matroska, MP4, QuickTime, MPEG). A subtitle file has neither.
    DNSubtitleKind kind() const;
    // A text subtitle, which the engine can extract and burn in, whatever its container calls it.
    bool isTextformat() const { return kind().nature == DNSubtitleNature::Text; }

private:
    std::int32_t sid_ = -1;
    std::int32_t substreamID_ = -1;
    std::int64_t engineIdentifier_ = -1;
    std::int32_t enginePlace_ = -1;
    std::string codecID_;
    std::string language_;
    std::string format_;
};
