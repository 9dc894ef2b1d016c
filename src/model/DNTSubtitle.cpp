#include "model/DNTSubtitle.h"

#include <array>

namespace {

struct KnownKind {
    std::string_view name;
    DNSubtitleKind kind;
};

constexpr DNSubtitleKind kSubRip{DNSubtitleNature::Text, "subrip"};
constexpr DNSubtitleKind kPlainText{DNSubtitleNature::Text, "text"};
constexpr DNSubtitleKind kASS{DNSubtitleNature::Text, "ass"};
constexpr DNSubtitleKind kWebVTT{DNSubtitleNature::Text, "webvtt"};
constexpr DNSubtitleKind kTimedText{DNSubtitleNature::Text, "mov_text"};
constexpr DNSubtitleKind kDVD{DNSubtitleNature::Picture, "dvd_subtitle"};
constexpr DNSubtitleKind kPGS{DNSubtitleNature::Picture, "hdmv_pgs_subtitle"};
constexpr DNSubtitleKind kDVB{DNSubtitleNature::Picture, "dvb_subtitle"};

// Codec identifiers: Matroska's, MP4's and QuickTime's sample entries, and the engine's own for
// WebVTT in Matroska ("D_WEBVTT/SUBTITLES" and its siblings).
constexpr std::array<KnownKind, 14> kCodecIDs{{
    {"S_TEXT/UTF8", kSubRip},
    {"S_TEXT/ASCII", kPlainText},
    {"S_TEXT/ASS", kASS},
    {"S_TEXT/SSA", kASS},
    {"S_ASS", kASS},
    {"S_SSA", kASS},
    {"S_TEXT/WEBVTT", kWebVTT},
    {"wvtt", kWebVTT},
    {"tx3g", kTimedText},
    {"text", kTimedText},
    {"S_VOBSUB", kDVD},
    {"mp4s-E0", kDVD},
    {"S_HDMV/PGS", kPGS},
    {"S_DVBSUB", kDVB},
}};

// Formats, for streams whose container gives no identifier the table knows (a DVD's subpictures
// in MPEG files are "RLE", transport streams number their codecs). Not the extensions a subtitle
// file takes as its format.
constexpr std::array<KnownKind, 7> kFormats{{
    {"UTF-8", kSubRip},
    {"WebVTT", kWebVTT},
    {"Timed Text", kTimedText},
    {"VobSub", kDVD},
    {"RLE", kDVD},
    {"PGS", kPGS},
    {"DVB Subtitle", kDVB},
}};

}  // namespace

DNSubtitleKind DNTSubtitle::kind() const {
    for (const KnownKind& known : kCodecIDs)
        if (codecID_ == known.name) return known.kind;
    if (codecID_.starts_with("D_WEBVTT/")) return kWebVTT;
    for (const KnownKind& known : kFormats)
        if (format_ == known.name) return known.kind;
    return {};
}
