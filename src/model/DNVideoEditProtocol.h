// What a node offers the video editor: its edits in the units the editor shows (whole seconds,
// source pixels) and the facts of its selected video track. File nodes, file groups and DVD nodes
// adopt it. Used on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Utilities/Utilities.h"
#include "model/DNBaseEditSetting.h"
#include "model/DNEditTypes.h"

// A pure interface: it holds no state and gives no default behaviour, so a class that leaves one
// member undefined stays abstract and cannot be created. A member added here must therefore be
// defined in each concrete adopter.
class DNVideoEditProtocol {
public:
    // Virtual, so that deleting a node through a pointer to this protocol also runs the adopter's
    // own destructor.
    virtual ~DNVideoEditProtocol() = default;

    // Passed as a shared pointer, which may be null by its type and lets node and caller hold one
    // object; a change made through it then shows to both.
    virtual std::shared_ptr<DNBaseEditSetting> editSetting() const = 0;
    virtual void setEditSetting(const std::shared_ptr<DNBaseEditSetting>& setting) = 0;

    virtual bool isMirror() const = 0;
    virtual void setMirror(bool value) = 0;
    virtual std::int32_t rotationAngle() const = 0;
    virtual void setRotationAngle(std::int32_t value) = 0;
    virtual bool isEnableGeneral() const = 0;
    virtual void setEnableGeneral(bool value) = 0;
    virtual std::uint32_t generalVolume() const = 0;
    virtual void setGeneralVolume(std::uint32_t value) = 0;
    // General, trim and crop each have a reset of their own. Effect, subtitle and watermark have
    // none, so a caller sets their members one by one.
    virtual void resetGeneral() = 0;

    virtual bool isEnableTrimming() const = 0;
    virtual void setEnableTrimming(bool value) = 0;
    virtual std::uint32_t trimStartTime() const = 0;
    // Takes a signed number while the getter answers an unsigned one: converted as it stands, -5
    // would read back as 4294967291, so an adopter has to settle what a negative start becomes.
    virtual void setTrimStartTime(std::int32_t seconds) = 0;
    virtual std::uint32_t trimEndTime() const = 0;
    virtual void setTrimEndTime(std::uint32_t seconds) = 0;
    virtual void resetTrim() = 0;

    virtual bool isEnableCrop() const = 0;
    virtual void setEnableCrop(bool value) = 0;
    virtual bool isCropLetterboxAuto() const = 0;
    virtual void setCropLetterboxAuto(bool value) = 0;
    virtual std::uint32_t indexOfCropAspect() const = 0;
    virtual void setIndexOfCropAspect(std::uint32_t value) = 0;
    virtual bool autoExpandToProfileRes() const = 0;
    virtual void setAutoExpandToProfileRes(bool value) = 0;
    // Returned by value: changing the rectangle a caller got leaves the node as it was until it is
    // handed back through setCropRect().
    virtual DNRect cropRect() const = 0;
    virtual void setCropRect(const DNRect& rect) = 0;
    virtual void resetCrop() = 0;

    virtual bool isEnableEffect() const = 0;
    virtual void setEnableEffect(bool value) = 0;
    virtual std::uint32_t indexOfEffect() const = 0;
    virtual void setIndexOfEffect(std::uint32_t value) = 0;

    virtual bool isEnableSubtitleEdit() const = 0;
    virtual void setEnableSubtitleEdit(bool value) = 0;
    virtual std::uint32_t subtitlePos() const = 0;
    virtual void setSubtitlePos(std::uint32_t value) = 0;
    virtual std::uint32_t indexOfSubtitleType() const = 0;
    virtual std::uint32_t indexOfInnerSubtitle() const = 0;
    virtual std::vector<std::string> innerSubtitlesName() const = 0;
    // The language of each of the source's own subtitle streams, as the source gives it (a name, a
    // code, "??" or empty), in the order innerSubtitlesName() lists the streams.
    virtual std::vector<std::string> innerSubtitleLanguages() const = 0;
    // The index alone does not name a subtitle, since the same number can come with either value
    // of the flag; an adopter has to read both.
    virtual void selectSubtitleAtIndex_extraSubtitle(std::uint32_t index, bool extraSubtitle) = 0;
    virtual void addExtraSubtitle(const std::string& path) = 0;
    virtual std::string extraSubtitlePath() const = 0;
    virtual void setExtraSubtitlePath(const std::string& path) = 0;
    virtual std::string extraSubtitleCodePage() const = 0;
    virtual void setExtraSubtitleCodePage(const std::string& codePage) = 0;
    virtual std::string extraSubtitleLanguage() const = 0;
    virtual void setExtraSubtitleLanguage(const std::string& language) = 0;
    virtual std::uint32_t extraSubtitleFontSize() const = 0;
    virtual void setExtraSubtitleFontSize(std::uint32_t size) = 0;

    virtual bool isEnableWatermark() const = 0;
    virtual void setEnableWatermark(bool value) = 0;
    virtual std::uint32_t typeOfWatermark() const = 0;
    virtual void setTypeOfWatermark(std::uint32_t value) = 0;
    virtual std::string imagePathOfWatermark() const = 0;
    virtual void setImagePathOfWatermark(const std::string& path) = 0;
    virtual std::string textOfWatermark() const = 0;
    virtual void setTextOfWatermark(const std::string& text) = 0;
    virtual std::uint32_t watermarkTransparency() const = 0;
    virtual void setWatermarkTransparency(std::uint32_t value) = 0;
    // An empty optional means that no font is given, which differs from any particular font. The
    // setter takes the same type, so a caller can hand back exactly what it read, absence
    // included.
    virtual std::optional<DNFont> textWatermarkFont() const = 0;
    virtual void setTextWatermarkFont(const std::optional<DNFont>& font) = 0;
    virtual std::optional<DNColor> textWatermarkColor() const = 0;
    virtual void setTextWatermarkColor(const std::optional<DNColor>& color) = 0;
    virtual DNRect watermarkRect() const = 0;
    virtual void setWatermarkRect(const DNRect& rect) = 0;

    virtual DNSize resolutionOfSelectedVideoTrack() const = 0;
    virtual void setResolutionOfSelectedVideoTrack(DNSize size) = 0;
    // Signed, unlike the trim times: in a direct comparison with one of them it turns unsigned,
    // and -1 would count as 4294967295.
    virtual std::int32_t currentVideoTrackDuration() const = 0;
    virtual void setCurrentVideoTrackDuration(std::int32_t seconds) = 0;
    // Has no setter here, and does not follow from the resolution alone: a 1440x1080 frame with
    // 4:3 pixels shows at 16:9.
    virtual DNSize aspectOfSelectedVideoTrack() const = 0;
};
