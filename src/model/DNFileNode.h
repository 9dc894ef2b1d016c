// DNFileNode: one media file in the media list: its path and thumbnail, container format and
// embedded tags, its video, audio and subtitle tracks, its edits, output profile, output tags and
// output name. The file loader makes one for every added file; the general converter engine's
// argument builders turn it into engine arguments.
//
// A node is made complete on the loader's thread (tracks, tags, default audio track, subtitle
// files beside it) before anything else sees it; afterwards it is changed on the main thread,
// except for the thumbnail, which the capture queue sets on its own thread (observers of
// "thumbnail" are told there), and the output name and lent settings, which the conversion thread
// sets while it converts the node.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Utilities/DNMediaFormat.h"
#include "convertAndProfile/profiles/DNBitrateAdviceSource.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "model/DNNodeInfo.h"
#include "model/DNNodeInfoProtocol.h"
#include "model/DNNodeSetting.h"
#include "model/DNProfileProtocol.h"
#include "model/DNTAudio.h"
#include "model/DNTExtSubtitle.h"
#include "model/DNTSubtitle.h"
#include "model/DNTVideo.h"
#include "model/DNVideoEditProtocol.h"
#include "model/NXBasicMediaNode.h"
#include "model/NXQVPlayerPlaybackProtocol.h"

class DNImage;
class MediaInfo;
class MediaInfoLibrary;
class DNGeneralEngineMediaInfo;

class DNFileNode : public NXBasicMediaNode,
                   public DNVideoEditProtocol,
                   public DNProfileProtocol,
                   public DNNodeInfoProtocol,
                   public NXQVPlayerPlaybackProtocol,
                   public DNMediaFormatFacts,
                   public DNBitrateAdviceSource {
public:
    using VideoTracks = std::vector<std::shared_ptr<DNTVideo>>;
    using AudioTracks = std::vector<std::shared_ptr<DNTAudio>>;
    using SubtitleTracks = std::vector<std::shared_ptr<DNTSubtitle>>;
    using ThumbnailQueue = std::function<void(const std::shared_ptr<DNFileNode>&)>;

    // DNFileNode.cpp: making nodes, tags, tracks, the profile and the protocols' simple answers
    // No tracks, a fresh edit setting, empty tags and no profile; mediaNode() also gives the node
    // the last used file profile.
    DNFileNode();
    ~DNFileNode() override;

    // A node with the last used file profile.
    static std::shared_ptr<DNFileNode> mediaNode();

    // A node for the file, or null when the file cannot be read as media or holds no video
    // stream. With snapshot, a thumbnail job is queued. May raise platform::Exception when the
    // file's media facts hold a malformed number (the loader catches it and skips the file).
    static std::shared_ptr<DNFileNode> fileNodeWithFile(const std::string& path, bool snapshot = true);
    // The same, reading the file with the given media-information library.
    static std::shared_ptr<DNFileNode> fileNodeWithFile(const std::string& path, bool snapshot,
                                                        const MediaInfoLibrary& library);

    // Tags from the file: the embedded title or the file's base name, the base name as output name,
    // genre "Video", the embedded performer or "Vantrel", the embedded comment.
    void initializeConfigOnDidLoadVideoInfo();
    // The default audio track: the one in the preferred language (else the system's language) with
    // the most channels; the first track when none matches; none without audio tracks.
    void initializeTracksIndexOnDidLoadVideoInfo();

    // Stores a copy of the profile; null leaves the node without one. A node's first profile is
    // given the video bitrate advised for the node's own tracks, on the node's copy, once the tracks
    // are known.
    void setProfile(const std::shared_ptr<DNProfile>& profile);
    const std::shared_ptr<DNProfile>& profile() const { return profile_; }

    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }
    std::shared_ptr<DNImage> thumbnail() const { return thumbnail_; }
    // Observers of "thumbnail" are told on the calling thread.
    void setThumbnail(std::shared_ptr<DNImage> image);
    const std::string& fileFormat() const { return fileFormat_; }
    void setFileFormat(std::string format) { fileFormat_ = std::move(format); }
    const std::string& movie() const { return movie_; }
    void setMovie(std::string movie) { movie_ = std::move(movie); }
    const std::string& performer() const { return performer_; }
    void setPerformer(std::string performer) { performer_ = std::move(performer); }
    const std::string& comment() const { return comment_; }
    void setComment(std::string comment) { comment_ = std::move(comment); }
    VideoTracks& videoTracks() { return videoTracks_; }
    const VideoTracks& videoTracks() const { return videoTracks_; }
    void setVideoTracks(VideoTracks tracks) { videoTracks_ = std::move(tracks); }
    AudioTracks& audioTracks() { return audioTracks_; }
    const AudioTracks& audioTracks() const { return audioTracks_; }
    void setAudioTracks(AudioTracks tracks) { audioTracks_ = std::move(tracks); }
    SubtitleTracks& subtitleTracks() { return subtitleTracks_; }
    const SubtitleTracks& subtitleTracks() const { return subtitleTracks_; }
    void setSubtitleTracks(SubtitleTracks tracks) { subtitleTracks_ = std::move(tracks); }
    const std::shared_ptr<DNNodeSetting>& setting() const { return setting_; }
    void setSetting(std::shared_ptr<DNNodeSetting> setting) { setting_ = std::move(setting); }
    const std::shared_ptr<DNNodeInfo>& nodeInfo() const { return nodeInfo_; }
    void setNodeInfo(std::shared_ptr<DNNodeInfo> info) { nodeInfo_ = std::move(info); }
    // The output path a builder chose (a group: its display name until then).
    const std::string& outputName() const { return outputName_; }
    void setOutputName(std::string name) { outputName_ = std::move(name); }
    // Whether the general converter engine counts as many video and audio streams as the
    // media-information library.
    bool sameStreams() const { return sameStreams_; }
    void setSameStreams(bool same) { sameStreams_ = same; }
    // Whether the file's clock jumps, back or forward, as the converter engine follows it (two
    // recordings joined end to end, a lost signal): its lengths are what it plays, and a time on
    // its continuous clock is no timestamp of the file's own.
    bool clockJumps() const { return clockJumps_; }
    void setClockJumps(bool jumps) { clockJumps_ = jumps; }
    // The file's length as the converter engine tells it, from its earliest stream's start to its
    // latest one's end (what it plays, where its clock jumps); 0 when unknown.
    double fileSeconds() const { return fileSeconds_; }
    void setFileSeconds(double seconds) {
        fileSeconds_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    }
    // The clock a trim is placed on: the whole file, whatever the container says of each track
    // (a picture that starts after its sound, or ends before it, is shorter than the file); the
    // chosen picture's end where the engine gave no length. 0 without a picture, and when neither
    // length is known.
    double lengthSeconds() const;

    // The tracks the setting chooses; null when its index names none.
    std::shared_ptr<DNTVideo> selectedVideoTrack() const;
    std::shared_ptr<DNTAudio> selectedAudioTrack() const;
    // The subtitle the entry is converted with, as every builder and the list row take it: the
    // chosen track while the subtitle switch is on, else -1 (none). The switch off keeps the
    // choice for when it is turned on again. An index past the tracks is passed on, for the
    // builders to refuse.
    std::int32_t convertedSubtitleIndex() const;

    // Player (NXQVPlayerPlaybackProtocol): the path, "-identify", "-slave", then "-aid" and the
    // audio number (the track's own identifier in transport streams, else the audio index), or
    // "-nosound" without audio.
    std::vector<std::string> NXQVPlayerPlaybackParameters() const override;

    // Profile panel (DNProfileProtocol).
    std::int32_t audioChannelOfSelectTrack() const override;
    std::shared_ptr<DNProfile> curProfileOfSelectTrack() const override { return profile_; }
    void setCurProfileOfSelectTrack(const std::shared_ptr<DNProfile>& profile) override {
        setProfile(profile);
    }

    // Tag editor (DNNodeInfoProtocol).
    std::shared_ptr<DNNodeInfo> nodeInfoOfSelectTrack() const override { return nodeInfo_; }
    void setNodeInfoOfSelectTrack(const std::shared_ptr<DNNodeInfo>& info) override;

    // Format tests (DNMediaFormatFacts).
    bool isExactlyFileNode() const override;
    std::string containerFormat() const override { return fileFormat_; }
    std::vector<VideoCodec> videoCodecs() const override;

    // Bitrate advice (DNBitrateAdviceSource).
    bool adviceIsPlainFileNode() const override { return isExactlyFileNode(); }
    std::optional<DNSize> adviceSelectedVideoTrackSize() const override;
    std::optional<std::int32_t> adviceHeldProfileQualityPhase() const override;

    // DNFileNode+LoadMediafile.cpp: reading the file's media facts, thumbnails, subtitle files
    // Reads the media facts of the file with the shared media-information library and engine;
    // true when the file opened and holds a video stream. A library that cannot be loaded refuses
    // every file; MediaInfoLibrary::shared().loadError() tells why.
    bool loadMediaFile(const std::string& path);
    // The same with a given library and engine (no engine: the stream counts are not compared).
    bool loadMediaFile(const std::string& path, const MediaInfoLibrary& library,
                       DNGeneralEngineMediaInfo* engine);
    static VideoTracks loadVideoInfo_videoCount(const MediaInfo& info, std::int32_t count);
    static AudioTracks loadAudioInfo_audioCount(const MediaInfo& info, std::int32_t count);
    static SubtitleTracks loadSubtitleInfo_subtitleCount(const MediaInfo& info, std::int32_t count);
    // Hands the node to the thumbnail queue, when one is installed.
    void fetchThumbnail();
    // The thumbnail capture installs the queue that fetchThumbnail hands nodes to.
    static void setThumbnailQueue(ThumbnailQueue queue);
    // Appends, as external subtitles, the ".srt" files of the folder whose names begin with this
    // file's base name (in any letter case). The chosen subtitle does not change.
    void loadExtraSubtitleAtPath(const std::string& folder);

    // DNFileNode+videoEditExt.cpp: the video editor (DNVideoEditProtocol). Conversions between
    // fractions and seconds or pixels use the selected video track; without one, or when its
    // duration or frame size is 0, the setters leave the edit as it was and the getters answer 0.
    std::shared_ptr<DNBaseEditSetting> editSetting() const override { return setting_; }
    // Stores a copy; track indexes from another node are held within this node's tracks. A copy
    // that names no sound (edits from a source without any) keeps this node's own sound track.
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
    DNRect cropRect() const override;
    // A zero rectangle is ignored.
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
    // 1 for the external subtitle (or when there is no embedded one), 0 for an embedded one.
    std::uint32_t indexOfSubtitleType() const override;
    std::uint32_t indexOfInnerSubtitle() const override;
    std::vector<std::string> innerSubtitlesName() const override;
    std::vector<std::string> innerSubtitleLanguages() const override;
    void selectSubtitleAtIndex_extraSubtitle(std::uint32_t index, bool extraSubtitle) override;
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
    // Stored only when no duration was read from the file.
    void setCurrentVideoTrackDuration(std::int32_t seconds) override;
    DNSize aspectOfSelectedVideoTrack() const override { return DNSize{-1, -1}; }
    // Subtitle tracks that are not the external one.
    std::int32_t _countOfInnerSubtitle() const;

protected:
    // DNFileNode.cpp
    // The tracks are known from now on: a first profile waiting for its bitrate advice gets it.
    void tracksDidLoad();

private:
    // DNFileNode.cpp
    void applyBitrateRecommendation();
    DNSize selectedFrameSize() const;

    // DNFileNode+videoEditExt.cpp
    std::shared_ptr<DNTExtSubtitle> externalSubtitle() const;

    std::string path_;
    std::shared_ptr<DNImage> thumbnail_;
    std::string fileFormat_;
    std::string movie_;
    std::string performer_;
    std::string comment_;
    VideoTracks videoTracks_;
    AudioTracks audioTracks_;
    SubtitleTracks subtitleTracks_;
    std::shared_ptr<DNNodeSetting> setting_;
    std::shared_ptr<DNProfile> profile_;
    std::shared_ptr<DNNodeInfo> nodeInfo_;
    std::string outputName_;
    bool sameStreams_ = false;
    bool clockJumps_ = false;
    double fileSeconds_ = 0;
    bool tracksLoaded_ = false;
    bool bitrateAdvicePending_ = false;
};
