// DNDVDTExtSubtitle: a subtitle file offered as the last subtitle entry of a DVD title. The file
// half (path, detected character set, font size) is DNExtSubtitleFile, so the disc builders
// re-encode it from the right character set. Reads the file on the calling thread; owned by its
// title.
#pragma once

#include <memory>
#include <string>

#include "model/DNDVDTSubtitle.h"
#include "model/DNExtSubtitleFile.h"

class DNDVDTExtSubtitle : public DNDVDTSubtitle, public DNExtSubtitleFile {
public:
    // No file, the class defaults for language, code page and font size.
    DNDVDTExtSubtitle() = default;

    // An entry for the file: its character set detected ("UTF-8" when none is), named after the
    // file without extension, language "en", font size 12.
    static std::shared_ptr<DNDVDTExtSubtitle> dvdExtraSubtitleWithFile(const std::string& path);

    // Font size 12, language "en", code page "UTF-8".
    void resetSubtitleTrackAtt();

    const std::string& language() const override { return language_; }
    void setLanguage(std::string value) override { language_ = std::move(value); }

private:
    std::string language_ = extSubtitleLanguage();
};
