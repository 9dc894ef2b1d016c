// DNDVDNode: the media node of one DVD source (a disc, a folder holding VIDEO_TS, an ISO image).
// Its children are the source's titles. It carries the output profile, the tags and the merge
// switch of the whole source, and answers the editor, the profile panel, the tag editor and the
// preview player on behalf of its selected title (`titleSelected`).
//
// The disc scanner makes a node complete on its analysis thread and hands it to the main thread;
// the cover-art job sets the picture later, through the main thread. From then on the node is
// changed on the main thread. Observers are told of changes of "thumbnail", "titleSelected" and
// "mergeIntoOne". When `titleSelected` names no title, the editor's getters answer neutral values
// and its setters change nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convertAndProfile/profiles/DNProfile.h"
#include "model/DNDVDTitle.h"
#include "model/DNNodeInfo.h"
#include "model/DNNodeInfoProtocol.h"
#include "model/DNProfileProtocol.h"
#include "model/DNVideoEditProtocol.h"
#include "model/NXBasicMediaNode.h"
#include "model/NXDVDSourceInfo.h"
#include "model/NXQVPlayerPlaybackProtocol.h"

class DNImage;

class DNDVDNode : public NXBasicMediaNode,
                  public DNVideoEditProtocol,
                  public DNProfileProtocol,
                  public DNNodeInfoProtocol,
                  public NXQVPlayerPlaybackProtocol {
public:
    // DNDVDNode.cpp: the titles, the source, the profile, the tags and the player's parameters
    // Media type 2, title 0 selected, no merge, no cover, a copy of the last used DVD profile and
    // empty tags.
    DNDVDNode();
    ~DNDVDNode() override;

    // A node for the titles (in order, each given the node as parent) and the source; queues the
    // cover-art job and names the node after the source.
    static std::shared_ptr<DNDVDNode> dvdNodeWithData(const std::vector<std::shared_ptr<DNDVDTitle>>& titles,
                                                      const std::shared_ptr<NXDVDSourceInfo>& sourceInfo);

    // Output and display name: the source's name without extension; genre "Movie", artist "Vantrel".
    void initializeConfigOnDidLoadDVDInfo();

    // The `index` of the longest title (the first of equally long ones); -1 when no title is
    // longer than 0 seconds.
    std::int32_t indexOfMainTitle() const;

    std::vector<std::shared_ptr<DNDVDTitle>> titles() const;
    // The title at the position; null when there is none.
    std::shared_ptr<DNDVDTitle> titleAtIndex(std::int32_t index) const;
    // Appends the title to the title list without changing its parent.
    void appendTitle(const std::shared_ptr<DNDVDTitle>& title);
    std::shared_ptr<DNDVDTitle> selectedTitle() const { return titleAtIndex(titleSelected_); }

    const std::shared_ptr<NXDVDSourceInfo>& sourceInfo() const { return sourceInfo_; }
    void setSourceInfo(std::shared_ptr<NXDVDSourceInfo> info) { sourceInfo_ = std::move(info); }
    std::shared_ptr<DNImage> thumbnail() const { return thumbnail_; }
    void setThumbnail(std::shared_ptr<DNImage> image);
    bool dvdCover() const { return dvdCover_; }
    void setDvdCover(bool value) { dvdCover_ = value; }
    std::int32_t titleSelected() const { return titleSelected_; }
    void setTitleSelected(std::int32_t index);
    const std::shared_ptr<DNProfile>& profile() const { return profile_; }
    // Keeps a copy; null leaves the node without a profile.
    void setProfile(const std::shared_ptr<DNProfile>& profile);
    const std::shared_ptr<DNNodeInfo>& nodeInfo() const { return nodeInfo_; }
    void setNodeInfo(std::shared_ptr<DNNodeInfo> info) { nodeInfo_ = std::move(info); }
    bool mergeIntoOne() const { return mergeIntoOne_; }
    void setMergeIntoOne(bool value);

    // Player: "dvdnav://<selected + 1>", "-dvd-device", the source's playback path, "-identify",
    // "-slave", "-nosub", "-vf", "yadif=0".
    std::vector<std::string> NXQVPlayerPlaybackParameters() const override;

    // Profile panel: no channel limit for DVD sources.
    std::int32_t audioChannelOfSelectTrack() const override { return 100; }
    std::shared_ptr<DNProfile> curProfileOfSelectTrack() const override { return profile_; }
    void setCurProfileOfSelectTrack(const std::shared_ptr<DNProfile>& profile) override {
        setProfile(profile);
    }

    // Tag editor.
    std::shared_ptr<DNNodeInfo> nodeInfoOfSelectTrack() const override { return nodeInfo_; }
    void setNodeInfoOfSelectTrack(const std::shared_ptr<DNNodeInfo>& info) override;

    // DNDVDNode+videoEditExt.cpp: the video editor's settings, on the selected title
    std::shared_ptr<DNBaseEditSetting> editSetting() const override;
    // The title's setSetting: a copy, with stream choices that fit the title.
    void setEditSetting(const std::shared_ptr<DNBaseEditSetting>& setting) override;
    bool isMirror() const override;
    void setMirror(bool value) override;
    std::int32_t rotationAngle() const override;
    void setRotationAngle(std::int32_t value) override;
    bool isEnableGeneral() const override;
    void setEnableGeneral(bool value) override;
    std::uint32_t generalVolume() const override;
    void setGeneralVolume(std::uint32_t value) override;
    void resetGeneral() override;
    bool isEnableTrimming() const override;
    void setEnableTrimming(bool value) override;
    // Trim points are stored as fractions of the title's length; a time outside the title, or a
    // title shorter than a second, gives the full range.
    std::uint32_t trimStartTime() const override;
    void setTrimStartTime(std::int32_t seconds) override;
    std::uint32_t trimEndTime() const override;
    void setTrimEndTime(std::uint32_t seconds) override;
    void resetTrim() override;
    bool isEnableCrop() const override;
    void setEnableCrop(bool value) override;
    bool isCropLetterboxAuto() const override;
    void setCropLetterboxAuto(bool value) override;
    std::uint32_t indexOfCropAspect() const override;
    void setIndexOfCropAspect(std::uint32_t value) override;
    bool autoExpandToProfileRes() const override;
    void setAutoExpandToProfileRes(bool value) override;
    // Rectangles are stored as fractions of the selected video stream's picture size; while that
    // size is unknown (zero) the stored rectangle stays as it was.
    DNRect cropRect() const override;
    void setCropRect(const DNRect& rect) override;
    void resetCrop() override;
    bool isEnableEffect() const override;
    void setEnableEffect(bool value) override;
    std::uint32_t indexOfEffect() const override;
    void setIndexOfEffect(std::uint32_t value) override;
    bool isEnableSubtitleEdit() const override;
    void setEnableSubtitleEdit(bool value) override;
    std::uint32_t subtitlePos() const override;
    void setSubtitlePos(std::uint32_t value) override;
    // The editor's embedded list holds the subpicture streams and, after them, "Forced Subtitle";
    // the subtitle file is chosen apart from that list. 1 when the choice is the subtitle file (or
    // nothing is chosen and the title has no subpicture stream), else 0.
    std::uint32_t indexOfSubtitleType() const override;
    // The position in the embedded list of the current choice; 0 when the choice is not in it.
    std::uint32_t indexOfInnerSubtitle() const override;
    std::vector<std::string> innerSubtitlesName() const override;
    std::vector<std::string> innerSubtitleLanguages() const override;
    // With subtitles off: no subtitle. Otherwise the subtitle file (when the title has one) for
    // an external choice; for an embedded one the stream at the position, or forced subtitles
    // only for the position after the last stream.
    void selectSubtitleAtIndex_extraSubtitle(std::uint32_t index, bool extraSubtitle) override;
    // Gives the title's subtitle file the new file (detecting its character set), or appends one.
    void addExtraSubtitle(const std::string& path) override;
    std::string extraSubtitlePath() const override;
    void setExtraSubtitlePath(const std::string& path) override;
    std::string extraSubtitleCodePage() const override;
    void setExtraSubtitleCodePage(const std::string& codePage) override;
    std::string extraSubtitleLanguage() const override;
    void setExtraSubtitleLanguage(const std::string& language) override;
    std::uint32_t extraSubtitleFontSize() const override;
    void setExtraSubtitleFontSize(std::uint32_t size) override;
    bool isEnableWatermark() const override;
    void setEnableWatermark(bool value) override;
    std::uint32_t typeOfWatermark() const override;
    void setTypeOfWatermark(std::uint32_t value) override;
    std::string imagePathOfWatermark() const override;
    void setImagePathOfWatermark(const std::string& path) override;
    std::string textOfWatermark() const override;
    void setTextOfWatermark(const std::string& text) override;
    std::uint32_t watermarkTransparency() const override;
    void setWatermarkTransparency(std::uint32_t value) override;
    std::optional<DNFont> textWatermarkFont() const override;
    void setTextWatermarkFont(const std::optional<DNFont>& font) override;
    std::optional<DNColor> textWatermarkColor() const override;
    void setTextWatermarkColor(const std::optional<DNColor>& color) override;
    DNRect watermarkRect() const override;
    void setWatermarkRect(const DNRect& rect) override;
    DNSize resolutionOfSelectedVideoTrack() const override;
    void setResolutionOfSelectedVideoTrack(DNSize size) override;
    std::int32_t currentVideoTrackDuration() const override;
    void setCurrentVideoTrackDuration(std::int32_t seconds) override;
    DNSize aspectOfSelectedVideoTrack() const override;
    // k + 1 for k > 0 subpicture streams (the extra entry is "Forced Subtitle"), 0 for none.
    std::int32_t _countOfInnerSubtitle() const;

private:
    // DNDVDNode+videoEditExt.cpp
    std::shared_ptr<DNDVDTitleSetting> selectedSetting() const;
    // The selected title's setting, or a fresh one while no title is selected.
    const DNDVDTitleSetting& shownSetting() const;
    std::shared_ptr<DNDVDTVideo> selectedVideoTrack() const;

    std::shared_ptr<DNImage> thumbnail_;
    bool dvdCover_ = false;
    std::int32_t titleSelected_ = 0;
    std::shared_ptr<NXDVDSourceInfo> sourceInfo_;
    std::shared_ptr<DNProfile> profile_;
    std::shared_ptr<DNNodeInfo> nodeInfo_;
    bool mergeIntoOne_ = false;
};
