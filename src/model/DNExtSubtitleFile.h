// DNExtSubtitleFile: the part every external subtitle shares, whatever kind of source it belongs
// to: the file's path, the character set detected in it and the font size it is drawn with.
// Setting the path detects the character set ("UTF-8" when nothing is detected), so the builders
// know whether to convert the text before use. Reads the file on the calling thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// A language a subtitle file can be given: its code, and its name in English, which the interface
// shows in the user's language.
struct DNExtSubtitleLanguage {
    std::string code;
    std::string englishName;
};

// Leaves the language to the kind of source: a file track keeps it in its track record.
class DNExtSubtitleFile : public DNExtSubtitleProtocol {
public:
    static float extSubtitleDefaultFontSize() { return 12.0f; }
    static std::string extSubtitleLanguage() { return "en"; }
    static std::string extSubtitleDefaultCodepage() { return "UTF-8"; }
    // The languages a subtitle file can be given, in the order the editor offers them. The views
    // name a file's language, as a stream's, through DNShownLanguageName (controls).
    static const std::vector<DNExtSubtitleLanguage>& extSubtitleLanguages();

    const std::string& path() const { return path_; }
    // Takes the file and detects its character set afresh; the font size and language stay.
    void setPath(std::string path);

    const std::string& codePage() const override { return codePage_; }
    void setCodePage(std::string value) override { codePage_ = std::move(value); }
    std::uint32_t fontSize() const override { return fontSize_; }
    void setFontSize(std::uint32_t value) override { fontSize_ = value; }

protected:
    // No file, the default font size and code page.
    DNExtSubtitleFile();

    // The default font size and code page.
    void resetFileAtt();

private:
    std::string path_;
    std::string codePage_;
    std::uint32_t fontSize_ = 0;
};
