// Helpers of the DVD row tests: titles and discs built in code, the shipped profiles and profiles
// of a given class, a delegate that makes the real DVD rows and writes down what the rows ask of
// the main window, and a shown list holding a disc.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MediaListTestSupport.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Window.h"
#include "tableView/DNDVDRootCell.h"
#include "tableView/DNDVDTitleCell.h"

namespace dvdrowtest {

struct Audio {
    std::string codec;
    std::string language;
    int channels;
};

// A title of `length` seconds with one video stream of the size and aspect (none when the size is
// empty), the audio streams in order and the disc subtitle streams named as given.
std::shared_ptr<DNDVDTitle> title(int index, int length, DNSize picture = {720, 576}, DNSize aspect = {16, 9},
                                  const std::vector<Audio>& audio = {},
                                  const std::vector<std::string>& subtitles = {});
// A disc holding the titles, each with the disc as parent.
std::shared_ptr<DNDVDNode> disc(const std::vector<std::shared_ptr<DNDVDTitle>>& titles);
// A disc of `count` titles of 60, 120, ... seconds.
std::shared_ptr<DNDVDNode> discOfTitles(int count);

// Gives the disc the output name, the shipped MP4 profile and a picture, as a user's disc shows.
void showAsAUsersDisc(DNDVDNode& dvd, const std::string& outputName);

// A profile the bundle ships, by file name ("DVD_ISO_Backup_profile"), from the DVD or the video
// catalogue.
std::shared_ptr<DNProfile> shippedDVDProfile(const std::string& name);
std::shared_ptr<DNProfile> shippedVideoProfile(const std::string& name);
// A profile of the class, titled "Class <major>/<profile>", with the suffix.
std::shared_ptr<DNProfile> profileOfClass(int major, int profileClass, const std::string& suffix = "mp4");

// Makes the rows the main window makes for DVDs and their titles, and records the requests that
// reach the main window.
class DVDRowDelegate : public NXMediaTableViewDelegate {
public:
    std::weak_ptr<NXMediaTableView> list;
    std::vector<std::string> requests;  // e.g. "tag 0/-1", "edit 0/2 tab 3", "play"

    std::shared_ptr<DNCell> needNodeCellForNode(const std::shared_ptr<NXBasicMediaNode>& node) override;
    double cellHeightForNodePath(const std::shared_ptr<NXBasicMediaNode>& node) override;

    void movieViewCellRequestPlay() override { requests.push_back("play"); }
    void movieViewCellRequestChangeCurrnetProfile(const std::shared_ptr<NXMediaPath>& path) override;
    void movieViewCellRequestChangeProfile(const std::shared_ptr<NXMediaPath>& path) override;
    void movieViewCellRequestSetTag(const std::shared_ptr<NXMediaPath>& path) override;
    void movieViewCellRequestLoadSubtitle(const std::shared_ptr<NXMediaPath>& path) override;
    void movieViewCellRequestEdit_tabIdx(const std::shared_ptr<NXMediaPath>& path, int tabIndex) override;

private:
    void record(const std::string& what, const std::shared_ptr<NXMediaPath>& path);
};

// A shown list whose delegate makes the real DVD rows, on the run loop's virtual clock.
struct ShownDVDList {
    ShownDVDList();
    // Lists the disc with its rows, laid out without animation.
    void add(const std::shared_ptr<DNDVDNode>& dvd);
    std::shared_ptr<DNDVDRootCell> rowOf(const std::shared_ptr<DNDVDNode>& dvd) const;
    std::shared_ptr<DNDVDTitleCell> rowOf(const std::shared_ptr<DNDVDTitle>& title) const;
    // The centre of the view in the window's base coordinates.
    static platform::Point centreInWindow(const platform::View& view);

    platform::VirtualClock clock;
    medialisttest::ShownList shown;
    std::shared_ptr<DVDRowDelegate> delegate = std::make_shared<DVDRowDelegate>();
};

// A row of the class made as the main window makes it, showing the node (which keeps it).
std::shared_ptr<DNDVDRootCell> rowFor(const std::shared_ptr<DNDVDNode>& dvd);
std::shared_ptr<DNDVDTitleCell> rowFor(const std::shared_ptr<DNDVDTitle>& title);

// Same pixels in both pictures.
bool samePicture(const platform::Image& a, const platform::Image& b);

}  // namespace dvdrowtest
