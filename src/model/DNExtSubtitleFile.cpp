/*
 * Holds the file half of an external subtitle. Setting a path replaces the code page, so one
 * chosen by hand has to be set after the path, and a reset drops the detected one.
 */
#include "model/DNExtSubtitleFile.h"

#include "Utilities/DNDetectFileCharset.h"

DNExtSubtitleFile::DNExtSubtitleFile() {
    resetFileAtt();
}

void DNExtSubtitleFile::setPath(std::string path) {
    path_ = std::move(path);
    // Reads the member because the parameter has already been moved from.
    codePage_ = DNDetectFileCharset(path_).value_or(extSubtitleDefaultCodepage());
}

void DNExtSubtitleFile::resetFileAtt() {
    fontSize_ = static_cast<std::uint32_t>(extSubtitleDefaultFontSize());
    codePage_ = extSubtitleDefaultCodepage();
}

const std::vector<DNExtSubtitleLanguage>& DNExtSubtitleFile::extSubtitleLanguages() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<DNExtSubtitleLanguage> languages = {{"zh-Hans", "Chinese (Simplified)"},
                                                                 {"en", "English"},
                                                                 {"fr", "French"},
                                                                 {"de", "German"},
                                                                 {"it", "Italian"},
                                                                 {"pt", "Portuguese"},
                                                                 {"es", "Spanish"}};
    return languages;
}
