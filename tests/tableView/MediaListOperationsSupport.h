// Helpers of the tests of the media list's animated operations and row requests: a record of the
// row animations the list runs, one log of list notifications and delegate requests in the order
// they came, and the merge switch set for one test.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MediaListTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/ViewAnimation.h"

namespace medialisttest {

// The row animations (not the relayout's implicit moves) started while it exists.
struct RecordedAnimations {
    struct Run {
        std::vector<platform::ViewAnimationEntry> entries;
        platform::AnimationCurve curve;
        platform::AnimationBlockingMode blocking;
        double duration;
        double frameRate;
    };
    std::vector<Run> runs;

    RecordedAnimations();
    ~RecordedAnimations();
    // The entries of every run, with the effect asked for.
    std::vector<std::shared_ptr<platform::View>> targets(platform::ViewAnimationEffect effect) const;

private:
    std::function<void(const platform::Animation&)> previous_;
};

// The delegate of the shown list, writing down every request as "name path[ tab]".
class RequestLoggingDelegate : public ScriptedDelegate {
public:
    explicit RequestLoggingDelegate(std::vector<std::string>& log) : log_(log) {}
    void movieViewCellRequestPlay() override;
    void movieViewCellRequestSetting(const std::shared_ptr<NXMediaPath>& path) override;
    void movieViewCellRequestChangeCurrnetProfile(const std::shared_ptr<NXMediaPath>& path) override;
    void movieViewCellRequestChangeProfile(const std::shared_ptr<NXMediaPath>& path) override;
    void movieViewCellRequestSetTag(const std::shared_ptr<NXMediaPath>& path) override;
    void movieViewCellRequestLoadSubtitle(const std::shared_ptr<NXMediaPath>& path) override;
    void movieViewCellRequestEdit_tabIdx(const std::shared_ptr<NXMediaPath>& path, int tabIndex) override;
    void movieViewCellUngroupBehavor() override;
    void editSelected() override;
    void infoOfSelected() override;

private:
    std::vector<std::string>& log_;
};

// A shown list on the virtual clock whose notifications and delegate requests go to one log:
// "selection YES", "amount NO", "cleared", "ungrouped", "setting 1,-1", "edit 0,1 tab 2", ...
struct OperationsFixture {
    OperationsFixture();
    ~OperationsFixture();
    std::shared_ptr<DNCell> cell(const std::shared_ptr<NXBasicMediaNode>& node) const;
    // The top-level nodes, in list order.
    NXMediaTableView::NodeArray listed() const { return *s.nodes; }

    std::vector<std::string> log;
    ShownList s;
    platform::VirtualClock clock;
    RecordedAnimations animations;

private:
    std::vector<platform::ObserverToken> tokens_;
};

// Sets the merge switch for as long as it exists.
class MergeSwitch {
public:
    explicit MergeSwitch(bool on);
    ~MergeSwitch();

private:
    platform::Value previous_;
};

std::string pathText(const std::shared_ptr<NXMediaPath>& path);

}  // namespace medialisttest
