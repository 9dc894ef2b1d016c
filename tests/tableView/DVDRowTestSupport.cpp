/*
 * Builds DVD titles and discs in memory and puts them behind real row views, so the row tests need
 * no disc and no main window. title() makes the nodes and disc() joins them, and from there a node
 * reaches its row in one of two ways. rowFor() makes a free-standing row, while
 * ShownDVDList::add() puts the disc in a shown list that asks DVDRowDelegate for its rows. The
 * delegate turns what the rows ask for into strings in requests, in the order of arrival.
 */
#include "DVDRowTestSupport.h"

#include <fmt/format.h>

#include "KitTestSupport.h"
#include "Utilities/Image/DNImage.h"
#include "controls/BundleImage.h"
#include "platform/foundation/Bundle.h"

using namespace platform;

namespace dvdrowtest {

// Audio and subtitle tracks are numbered from 0 by their place in the vector, while the one video
// stream gets number 1. Two audio entries and no subtitles give audio tracks 0 and 1 and an empty
// subtitle list.
std::shared_ptr<DNDVDTitle> title(int index, int length, DNSize picture, DNSize aspect,
                                  const std::vector<Audio>& audio,
                                  const std::vector<std::string>& subtitles) {
    auto made = std::make_shared<DNDVDTitle>();
    made->setIndex(index);
    made->setLength(length);
    // The width alone decides, so a size of 0 x 576 gives a title without video too.
    if (picture.width > 0) {
        auto video = std::make_shared<DNDVDTVideo>();
        video->setIndex(1);
        video->setVideoResolution(picture);
        video->setVideoAspect(aspect);
        made->videoTracks().push_back(video);
    }
    for (std::size_t i = 0; i < audio.size(); ++i) {
        auto track = std::make_shared<DNDVDTAudio>();
        track->setIndex(static_cast<int>(i));
        track->setAudioCodec(audio[i].codec);
        track->setAudioLang(audio[i].language);
        track->setChannel(audio[i].channels);
        made->audioTracks().push_back(track);
    }
    for (std::size_t i = 0; i < subtitles.size(); ++i) {
        auto track = std::make_shared<DNDVDTSubtitle>();
        track->setIndex(static_cast<int>(i));
        track->setSubtitleName(subtitles[i]);
        made->subtitleTracks().push_back(track);
    }
    return made;
}

std::shared_ptr<DNDVDNode> disc(const std::vector<std::shared_ptr<DNDVDTitle>>& titles) {
    auto dvd = std::make_shared<DNDVDNode>();
    for (const auto& each : titles) {
        dvd->appendTitle(each);
        each->setParent(dvd);
    }
    return dvd;
}

std::shared_ptr<DNDVDNode> discOfTitles(int count) {
    std::vector<std::shared_ptr<DNDVDTitle>> titles;
    // The title at i = 2 gets index 2 and 180 seconds, with the default picture and no audio or
    // subtitles. A count of zero or less gives an empty disc.
    for (int i = 0; i < count; ++i) titles.push_back(title(i, 60 * (i + 1)));
    return disc(titles);
}

namespace {
std::shared_ptr<DNProfile> shippedProfile(const std::string& folder, const std::string& name) {
    const std::string path =
        Bundle::main().resourcePath() + "/configFiles/Profiles/" + folder + "/" + name + ".plist";
    auto profile = DNProfile::parserFromContentOfFile(path);
    // A profile that cannot be loaded ends the test here with its path, instead of handing a null
    // profile on to the row under test.
    if (!profile) throw std::runtime_error("no shipped profile " + path);
    return profile;
}
}  // namespace

void showAsAUsersDisc(DNDVDNode& dvd, const std::string& outputName) {
    dvd.nodeInfo()->setOutputName(outputName);
    dvd.setProfile(shippedVideoProfile("MP4_H264_profile"));
    dvd.setThumbnail(
        std::make_shared<DNImage>(controls::bundleImageNamed("forceground_video.png"), Size(100, 79)));
}

std::shared_ptr<DNProfile> shippedDVDProfile(const std::string& name) {
    return shippedProfile("DVD", name);
}

std::shared_ptr<DNProfile> shippedVideoProfile(const std::string& name) {
    return shippedProfile("Video", name);
}

std::shared_ptr<DNProfile> profileOfClass(int major, int profileClass, const std::string& suffix) {
    auto profile = std::make_shared<DNProfile>();
    // Major 1 and class 4 give 1001004. A class from 0 to 999 stays within the last three digits;
    // class 1000 would carry and give 1002000.
    profile->setGlobalID(major * 1000000 + 1000 + profileClass);
    profile->setInternationalTitles(Value(fmt::format("Class {}/{}", major, profileClass)));
    profile->setFileNameSuffix(suffix);
    return profile;
}

std::shared_ptr<DNCell> DVDRowDelegate::needNodeCellForNode(const std::shared_ptr<NXBasicMediaNode>& node) {
    std::shared_ptr<DNCell> cell;
    if (node->mediaType() == NXMediaTypeDVD)
        cell = DNDVDRootCell::DVDRootCell();
    else if (node->mediaType() == NXMediaTypeDVDTitle)
        cell = DNDVDTitleCell::DVDTitleCell();
    else
        cell = DNCell::cellNormal<medialisttest::RecordingCell>();
    cell->setHostTable(list);
    cell->setData(node);
    return cell;
}

double DVDRowDelegate::cellHeightForNodePath(const std::shared_ptr<NXBasicMediaNode>& node) {
    switch (node->mediaType()) {
        case NXMediaTypeDVD:
            return 85;
        case NXMediaTypeDVDTitle:
            return 30;
        default:
            return 115;
    }
}

void DVDRowDelegate::record(const std::string& what, const std::shared_ptr<NXMediaPath>& path) {
    // The fourth title of the first disc gives "tag 0/3", and a disc's own row has child -1, as in
    // "tag 0/-1". The path is read without a check, so it must not be null.
    requests.push_back(fmt::format("{} {}/{}", what, path->mainIndex(), path->childIndex()));
}

void DVDRowDelegate::movieViewCellRequestChangeCurrnetProfile(const std::shared_ptr<NXMediaPath>& path) {
    record("choose profile", path);
}

void DVDRowDelegate::movieViewCellRequestChangeProfile(const std::shared_ptr<NXMediaPath>& path) {
    record("edit profile", path);
}

void DVDRowDelegate::movieViewCellRequestSetTag(const std::shared_ptr<NXMediaPath>& path) {
    record("tag", path);
}

void DVDRowDelegate::movieViewCellRequestLoadSubtitle(const std::shared_ptr<NXMediaPath>& path) {
    record("load subtitle", path);
}

void DVDRowDelegate::movieViewCellRequestEdit_tabIdx(const std::shared_ptr<NXMediaPath>& path, int tabIndex) {
    record(fmt::format("edit tab {}", tabIndex), path);
}

ShownDVDList::ShownDVDList() {
    // The delegate exists by now, since member initialisers run before this body. It holds the
    // list weakly and so does not prolong the list's life.
    shown.list->setDelegate(delegate);
    delegate->list = shown.list;
}

void ShownDVDList::add(const std::shared_ptr<DNDVDNode>& dvd) {
    shown.add({dvd});
    // As the list's own add tells the empty-list prompt.
    NotificationCenter::defaultCenter().post(NXMediaTableViewAmountDidChangedNotification, nullptr, true);
    kittest::pump();
}

std::shared_ptr<DNDVDRootCell> ShownDVDList::rowOf(const std::shared_ptr<DNDVDNode>& dvd) const {
    return std::dynamic_pointer_cast<DNDVDRootCell>(DNCell::cellOfNode(dvd.get()));
}

std::shared_ptr<DNDVDTitleCell> ShownDVDList::rowOf(const std::shared_ptr<DNDVDTitle>& title) const {
    return std::dynamic_pointer_cast<DNDVDTitleCell>(DNCell::cellOfNode(title.get()));
}

Point ShownDVDList::centreInWindow(const View& view) {
    return view.convertPointToView(view.bounds().center(), nullptr);
}

std::shared_ptr<DNDVDRootCell> rowFor(const std::shared_ptr<DNDVDNode>& dvd) {
    auto row = DNDVDRootCell::DVDRootCell();
    dvd->setDataView(row);
    row->setData(dvd);
    return row;
}

std::shared_ptr<DNDVDTitleCell> rowFor(const std::shared_ptr<DNDVDTitle>& title) {
    auto row = DNDVDTitleCell::DVDTitleCell();
    title->setDataView(row);
    row->setData(title);
    return row;
}

bool samePicture(const Image& a, const Image& b) {
    // Two pictures that failed to load do not count as the same, so a misspelt bundle name cannot
    // pass a comparison by matching another missing picture.
    return a.isValid() && b.isValid() && a.pngData() == b.pngData();
}

}  // namespace dvdrowtest
