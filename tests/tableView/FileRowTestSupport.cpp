/*
 * Sets up lists, nodes, a launcher and log readings for tests that act on real rows. RowFixture
 * swaps its own delegate into an already built OperationsFixture, so when the list asks for a cell
 * the request reaches needNodeCellForNode, which builds the row and fills it from the node. Tests
 * then fetch that row by node and send clicks or keys to the shared window at a view's middle. The
 * track and profile builders feed the node builders, which return finished nodes ready to be
 * listed. The launcher and the log file are state shared beyond one test, so RecordingWorkspace
 * replaces the launcher again when it goes and LogMark reads only what was appended.
 */
#include "FileRowTestSupport.h"

#include <QTest>

#include "KitTestSupport.h"
#include "Utilities/DNLogger.h"
#include "support/TestEnvironment.h"

using namespace platform;

namespace medialisttest {

// Chooses the row by media type, and falls back to the base delegate before any of the real row's
// setup is reached, so `row` is not null below the switch.
std::shared_ptr<DNCell> RealRowDelegate::needNodeCellForNode(const std::shared_ptr<NXBasicMediaNode>& node) {
    std::shared_ptr<DNRootCell> row;
    switch (node->mediaType()) {
        case NXMediaTypeFile:
        case NXMediaTypeGroupedFile:
            row = DNRootCell::cellNormal();
            break;
        case NXMediaTypeGraphics:
            row = DNRootCell::cellNormal<DNRootPhotoCell>();
            break;
        default:
            return ScriptedDelegate::needNodeCellForNode(node);
    }
    // Type 1 is the lower layout, 85 high instead of 115. It is set before setData so that the
    // content goes into a row already laid out for a group.
    if (node->mediaType() == NXMediaTypeGroupedFile) row->setType(1);
    row->setHostTable(list);
    row->setData(node);
    return row;
}

RowFixture::RowFixture() {
    // The delegate takes the fixture's existing log, so its requests land where the tests already
    // look. Its `list` must be set before the list can ask for rows, because needNodeCellForNode
    // hands it to setHostTable.
    f.s.delegate = std::make_shared<RealRowDelegate>(f.log);
    f.s.delegate->list = f.s.list;
    f.s.list->setDelegate(f.s.delegate);
}

// The result is null when the node's cell is not a DNRootCell, so check it before use if the node
// might have another kind of row.
std::shared_ptr<DNRootCell> RowFixture::row(const std::shared_ptr<NXBasicMediaNode>& node) const {
    return std::dynamic_pointer_cast<DNRootCell>(DNCell::cellOfNode(node.get()));
}

namespace {
// Starts from the bounds, which are in the view's own coordinates: a 70 by 20 button gives (35,
// 10), and the conversion then adds where its superviews lie.
Point middleInWindow(const View& view) {
    const Rect b = view.bounds();
    return view.convertPointToView(Point(b.midX(), b.midY()), nullptr);
}
}  // namespace

void RowFixture::click(const View& view, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
    kittest::click(*f.s.window, middleInWindow(view), modifiers, button);
}

void RowFixture::doubleClick(const View& view) {
    kittest::doubleClick(*f.s.window, middleInWindow(view));
}

void RowFixture::typeOutputName(DNRootCell& row, const std::string& text) {
    row.trackName_output()->selectText();
    kittest::pump();
    // With no character to replace the selection, an empty text needs a Backspace to clear the old
    // name.
    if (text.empty()) kittest::keyClick(*f.s.window, Qt::Key_Backspace);
    // Each char is sent as a key of its own, so the text must be ASCII; a UTF-8 letter of two
    // bytes would arrive as two keys.
    for (char c : text) QTest::keyClick(kittest::qtWindow(*f.s.window), c);
    kittest::keyClick(*f.s.window, Qt::Key_Return);
}

std::shared_ptr<DNTVideo> videoTrack(float duration, const std::string& codec) {
    auto track = std::make_shared<DNTVideo>();
    track->setWidth(1280);
    track->setHeight(720);
    track->setDuration(duration);
    track->setCodec(codec);
    return track;
}

std::shared_ptr<DNTAudio> audioTrack(const std::string& language, int channels) {
    auto track = std::make_shared<DNTAudio>();
    track->setLanguage(language);
    track->setChannel(channels);
    track->setCodec("aac");
    return track;
}

std::shared_ptr<DNTSubtitle> subtitleTrack(const std::string& language) {
    auto track = std::make_shared<DNTSubtitle>();
    track->setLanguage(language);
    return track;
}

std::shared_ptr<DNProfile> profileWithSuffix(const std::string& title, const std::string& suffix) {
    auto profile = std::make_shared<DNProfile>();
    profile->setInternationalTitles(Value(title));
    profile->setFileNameSuffix(suffix);
    return profile;
}

std::shared_ptr<DNFileNode> clipNode(std::vector<std::shared_ptr<DNTAudio>> audio,
                                     std::vector<std::shared_ptr<DNTSubtitle>> subtitles) {
    auto node = std::make_shared<DNFileNode>();
    node->setPath("/media/holiday/clip.avi");
    node->setVideoTracks({videoTrack(100.4f)});
    node->setAudioTracks(std::move(audio));
    node->setSubtitleTracks(std::move(subtitles));
    // The name keeps the source's extension on purpose of the setup: the profile below has the
    // suffix mp4, which a row showing the node puts in its place.
    node->nodeInfo()->setOutputName("clip.avi");
    node->setProfile(profileWithSuffix("MP4 Video", "mp4"));
    return node;
}

std::shared_ptr<DNImageNode> photoFolder(const std::string& path,
                                         const std::vector<std::int64_t>& photoSizes) {
    auto folder = std::make_shared<DNImageNode>();
    folder->setPath(path);
    for (std::size_t i = 0; i < photoSizes.size(); ++i) {
        auto photo = std::make_shared<DNImageNode>();
        photo->setPath(path + "/photo" + std::to_string(i) + ".jpg");
        photo->setSize(photoSizes[i]);
        // Appends through the reference that imageNodes() returns, so the folder itself grows; the
        // photos are numbered from 0.
        folder->imageNodes().push_back(photo);
    }
    return folder;
}

std::shared_ptr<DNGraphicsNode> slideshowNode(std::vector<std::shared_ptr<DNImageNode>> folders,
                                              float interval) {
    auto node = std::make_shared<DNGraphicsNode>();
    node->setMediaType(NXMediaTypeGraphics);
    node->setImageNodes(std::move(folders));
    node->setting()->setInterval(interval);
    node->nodeInfo()->setOutputName("Summer");
    node->setProfile(profileWithSuffix("MP4 Video", "mp4"));
    return node;
}

RecordingWorkspace::RecordingWorkspace() {
    // The lambda captures `this`, so the object must outlive its use as launcher, which the
    // destructor ensures by installing another one. True reports a successful start, and the exit
    // handler is dropped without being called.
    Workspace::shared().setLauncher([this](const std::vector<std::string>& argv, ExitHandler) {
        launched.push_back(argv);
        return true;
    });
}

RecordingWorkspace::~RecordingWorkspace() {
    // Nothing a test leaves behind may start a real program.
    Workspace::shared().setLauncher([](const std::vector<std::string>&, ExitHandler) { return false; });
}

LogMark::LogMark() : size_(vantrel::testing::readFile(DNLogFilePath()).size()) {}

std::string LogMark::added() const {
    const std::string text = vantrel::testing::readFile(DNLogFilePath());
    // A log that was cut shorter than the mark gives an empty text, since substr would throw for a
    // start past the end. With a mark at 500 and 620 bytes now, the last 120 are returned.
    return text.size() > size_ ? text.substr(size_) : std::string();
}

}  // namespace medialisttest
