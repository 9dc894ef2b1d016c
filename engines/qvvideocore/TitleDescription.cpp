#include "TitleDescription.h"

#include <fmt/format.h>

#include <sstream>

namespace qvvideocore {

namespace {

// A language travels as one word; "-" stands for none.
std::string languageWord(const std::string& language) {
    return language.empty() ? "-" : language;
}

std::string languageOf(const std::string& word) {
    return word == "-" ? std::string() : word;
}

}  // namespace

std::string encodeTitle(const iforead::TitlePlayback& title) {
    std::string text = fmt::format("picture {} {} {:.6f} {:.6f} {}\n", title.width, title.height,
                                   title.displayAspect, title.frameRate, title.titleSet);
    for (const iforead::TitleCell& cell : title.cells)
        text += fmt::format("cell {} {} {:.3f} {}\n", cell.firstSector, cell.lastSector, cell.seconds,
                            cell.startsChapter ? 1 : 0);
    for (const iforead::TitleAudio& audio : title.audio)
        text += fmt::format("audio {} {} {} {}\n", audio.streamID, audio.format, languageWord(audio.language),
                            audio.channels);
    for (const iforead::TitleSubpicture& subpicture : title.subpictures)
        text += fmt::format("subpicture {} {}\n", subpicture.streamID, languageWord(subpicture.language));
    text += "palette";
    for (std::uint32_t colour : title.palette) text += fmt::format(" {:06x}", colour & 0xffffff);
    text += "\nend\n";
    return text;
}

std::optional<iforead::TitlePlayback> decodeTitle(const std::string& text) {
    iforead::TitlePlayback title;
    std::istringstream lines(text);
    std::string line;
    bool ended = false, pictured = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind, language;
        words >> kind;
        if (kind == "picture") {
            words >> title.width >> title.height >> title.displayAspect >> title.frameRate >> title.titleSet;
            pictured = true;
        } else if (kind == "cell") {
            iforead::TitleCell cell;
            int chapter = 0;
            words >> cell.firstSector >> cell.lastSector >> cell.seconds >> chapter;
            cell.startsChapter = chapter != 0;
            title.cells.push_back(cell);
            title.seconds += cell.seconds;
        } else if (kind == "audio") {
            iforead::TitleAudio audio;
            words >> audio.streamID >> audio.format >> language >> audio.channels;
            audio.language = languageOf(language);
            title.audio.push_back(audio);
        } else if (kind == "subpicture") {
            iforead::TitleSubpicture subpicture;
            words >> subpicture.streamID >> language;
            subpicture.language = languageOf(language);
            title.subpictures.push_back(subpicture);
        } else if (kind == "palette") {
            for (std::uint32_t& colour : title.palette) words >> std::hex >> colour;
        } else if (kind == "end") {
            ended = true;
            break;
        } else {
            return std::nullopt;
        }
        if (words.fail()) return std::nullopt;
    }
    const bool sane = title.width > 0 && title.height > 0 && title.displayAspect > 0 && title.frameRate > 0;
    if (!ended || !pictured || !sane || title.cells.empty()) return std::nullopt;
    return title;
}

}  // namespace qvvideocore
