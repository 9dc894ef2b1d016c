// DNTExtSubtitle: a subtitle file beside a media file, offered as the node's last subtitle track.
// Setting its path detects the character set of the file's text, so the builders know whether to
// convert it to UTF-8 before use. Reads the file on the calling thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/DNTSubtitle.h"

// What the interface changes on an external subtitle, whatever kind of source it belongs to.
class DNExtSubtitleProtocol {
public:
    virtual ~DNExtSubtitleProtocol() = default;
    virtual const std::string& language() const = 0;
    virtual void setLanguage(std::string value) = 0;
    virtual const std::string& codePage() const = 0;
    virtual void setCodePage(std::string value) = 0;
    virtual std::uint32_t fontSize() const = 0;
    virtual void setFontSize(std::uint32_t value) = 0;
};

class DNTExtSubtitle : public DNTSubtitle, public DNExtSubtitleProtocol {
public:
    // No path, no language, the default code page and font size.
    DNTExtSubtitle();

    static float extSubtitleDefaultFontSize() { return 12.0f; }
    static std::string extSubtitleLanguage() { return "en"; }
    static std::string extSubtitleDefaultCodepage() { return "UTF-8"; }

    // A new track for the file, its code page detected at once.
    static std::shared_ptr<DNTExtSubtitle> extSubtitleTrack(const std::string& path);

    const std::string& path() const { return path_; }
    // Stores the path and detects the file's character set ("UTF-8" when nothing is detected);
    // the font size and language are kept.
    void setPath(std::string path);
    // The default font size and code page.
    void resetSubtitleTrackAtt();

    const std::string& language() const override { return DNTSubtitle::language(); }
    void setLanguage(std::string value) override { DNTSubtitle::setLanguage(std::move(value)); }
    const std::string& codePage() const override { return codePage_; }
    void setCodePage(std::string value) override { codePage_ = std::move(value); }
    std::uint32_t fontSize() const override { return fontSize_; }
    void setFontSize(std::uint32_t value) override { fontSize_ = value; }

private:
    std::string path_;
    std::string codePage_;
    std::uint32_t fontSize_ = 0;
};
