// Helpers of the file and slideshow row tests: a shown list whose delegate makes the real rows
// and logs the requests they lead to, in-memory nodes with tracks, profiles and photo folders,
// clicks on a row's controls, and a workspace that records what it was asked to start.
#pragma once

#include <Qt>

#include <memory>
#include <string>
#include <vector>

#include "MediaListOperationsSupport.h"
#include "model/DNGraphicsNode.h"
#include "platform/system/Workspace.h"
#include "tableView/DNRootCell.h"
#include "tableView/DNRootPhotoCell.h"

namespace medialisttest {

// Files (top level or in a group) get file rows, slideshows get slideshow rows; other nodes get
// the recording rows of the scripted delegate.
class RealRowDelegate : public RequestLoggingDelegate {
public:
    using RequestLoggingDelegate::RequestLoggingDelegate;
    std::shared_ptr<DNCell> needNodeCellForNode(const std::shared_ptr<NXBasicMediaNode>& node) override;
};

// A shown list of real rows on the virtual clock, logging as OperationsFixture does.
struct RowFixture {
    RowFixture();
    std::shared_ptr<DNRootCell> row(const std::shared_ptr<NXBasicMediaNode>& node) const;
    // Clicks the middle of a view of a listed row (through Qt's input path).
    void click(const platform::View& view, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButton button = Qt::LeftButton);
    void doubleClick(const platform::View& view);
    // Selects the whole output name of the row, types the text and ends with Return.
    void typeOutputName(DNRootCell& row, const std::string& text);

    OperationsFixture f;
};

std::shared_ptr<DNTVideo> videoTrack(float duration, const std::string& codec = "AVC");
std::shared_ptr<DNTAudio> audioTrack(const std::string& language, int channels = 2);
std::shared_ptr<DNTSubtitle> subtitleTrack(const std::string& language);
std::shared_ptr<DNProfile> profileWithSuffix(const std::string& title, const std::string& suffix);
// A file of one 100.4 s video track and the given audio and subtitle tracks, named clip.avi with
// an MP4 profile.
std::shared_ptr<DNFileNode> clipNode(std::vector<std::shared_ptr<DNTAudio>> audio = {},
                                     std::vector<std::shared_ptr<DNTSubtitle>> subtitles = {});

// A photo folder entry of photos of the given byte sizes.
std::shared_ptr<DNImageNode> photoFolder(const std::string& path,
                                         const std::vector<std::int64_t>& photoSizes);
// A slideshow of the folders, shown `interval` seconds a photo plus one, with an MP4 profile.
std::shared_ptr<DNGraphicsNode> slideshowNode(std::vector<std::shared_ptr<DNImageNode>> folders,
                                              float interval = 2);

// Replaces the shared workspace's launcher for a test: it records each request and starts nothing.
class RecordingWorkspace {
public:
    RecordingWorkspace();
    ~RecordingWorkspace();
    std::vector<std::vector<std::string>> launched;
};

// What the program's log gained since the mark was made.
class LogMark {
public:
    LogMark();
    std::string added() const;

private:
    std::size_t size_;
};

}  // namespace medialisttest
