// NXPromptView: the empty-list prompt laid over the media list, with the list's frame: a large add
// button, centred, shown while the list holds no source. It follows the list's amount
// notification and sends the button's click to its host list. Outside the button it takes no
// clicks, and none at all while the list holds sources, so they reach the rows below. Main thread
// only.
#pragma once

#include <memory>

#include "controls/DNButton.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/View.h"

class NXMediaTableView;

class NXPromptView : public platform::View {
public:
    static constexpr int Tag = 11112222;
    // The container of the button, kept centred.
    static constexpr double ContainerWidth = 406;
    static constexpr double ContainerHeight = 203;

    // Call setThreeButton once the view is held by a shared pointer (make() does both).
    explicit NXPromptView(const platform::Rect& frame);
    ~NXPromptView() override;
    static std::shared_ptr<NXPromptView> make(const platform::Rect& frame);

    std::shared_ptr<NXMediaTableView> hoster() const { return hoster_.lock(); }
    void setHoster(const std::shared_ptr<NXMediaTableView>& list) { hoster_ = list; }
    const std::shared_ptr<platform::View>& containerView() const { return containerView_; }
    const std::shared_ptr<DNButton>& buttonOne() const { return buttonOne_; }

    // Builds the container and the add button, which starts visible.
    void setThreeButton();
    // Hides the add button while the list holds sources (true) and shows it otherwise.
    void setPromptEnable(bool listHoldsSources);
    void onAmountDidChanged(const platform::Notification& notification);
    // Asks the host list to add movies.
    void addActionForMovies(platform::Control* sender);

    int tag() const override { return Tag; }
    void setTag(int) override {}
    platform::View* hitTest(platform::Point point) override;
    // The container stays centred whatever size the list (and so the prompt) takes.
    void resizeSubviewsWithOldSize(platform::Size oldSize) override;

private:
    platform::Rect centredContainerFrame() const;

    std::weak_ptr<NXMediaTableView> hoster_;
    std::shared_ptr<platform::View> containerView_;
    std::shared_ptr<DNButton> buttonOne_;
    platform::ObserverToken amountObserver_ = 0;
};
