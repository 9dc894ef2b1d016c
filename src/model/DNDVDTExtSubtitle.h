// DNDVDTExtSubtitle: a subtitle file offered as the last subtitle entry of a DVD title. Giving it
// a file detects the file's character set, so the disc builders re-encode it from the right one.
// Reads the file on the calling thread; owned by its title.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/DNDVDTSubtitle.h"
#include "model/DNTExtSubtitle.h"

class DNDVDTExtSubtitle : public DNDVDTSubtitle, public DNExtSubtitleProtocol {
public:
    // No file, the class defaults for language, code page and font size.
    DNDVDTExtSubtitle();

    static float extSubtitleDefaultFontSize() { return 12.0f; }
    static std::string extSubtitleLanguage() { return "en"; }
    static std::string extSubtitleDefaultCodepage() { return "UTF-8"; }

    // An entry for the file: its character set detected ("UTF-8" when none is), named after the
    // file without extension, language "en", font size 12.
    static std::shared_ptr<DNDVDTExtSubtitle> dvdExtraSubtitleWithFile(const std::string& path);

    const std::string& path() const { return path_; }
    // Takes the file and detects its character set afresh; the name, language and size stay.
    void setPath(std::string path);
    // Font size 12, language "en", code page "UTF-8".
    void resetSubtitleTrackAtt();

    const std::string& language() const override { return language_; }
    void setLanguage(std::string value) override { language_ = std::move(value); }
    const std::string& codePage() const override { return codePage_; }
    void setCodePage(std::string value) override { codePage_ = std::move(value); }
    std::uint32_t fontSize() const override { return fontSize_; }
    void setFontSize(std::uint32_t value) override { fontSize_ = value; }

private:
    std::string path_;
    std::string language_;
    std::string codePage_;
    std::uint32_t fontSize_ = 0;
};
