// DNTExtSubtitle: a subtitle file beside a media file, offered as the node's last subtitle track.
// The file half (path, detected character set, font size) is DNExtSubtitleFile; the language is
// the track record's. Reads the file on the calling thread.
#pragma once

#include <memory>
#include <string>

#include "model/DNExtSubtitleFile.h"
#include "model/DNTSubtitle.h"

class DNTExtSubtitle : public DNTSubtitle, public DNExtSubtitleFile {
public:
    // No path, no language, the default code page and font size.
    DNTExtSubtitle() = default;

    // A new track for the file, its code page detected at once; its format is the file's
    // extension in capitals.
    static std::shared_ptr<DNTExtSubtitle> extSubtitleTrack(const std::string& path);

    // The default font size and code page.
    void resetSubtitleTrackAtt() { resetFileAtt(); }

    // The language the file is given; "en" until the user gives another. The editor, the list row,
    // the information window and the builders all read it here.
    const std::string& language() const override;
    void setLanguage(std::string value) override { DNTSubtitle::setLanguage(std::move(value)); }
};
