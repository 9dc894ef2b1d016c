#include "tableView/NXMediaTableView.h"
#include "tableView/NXPromptView.h"

#include <functional>

using namespace platform;

namespace {

// All margins and both sizes flexible: the companion keeps the list's frame as the window resizes.
constexpr unsigned FollowsListFrame =
    ViewMinXMargin | ViewWidthSizable | ViewMaxXMargin | ViewMinYMargin | ViewHeightSizable | ViewMaxYMargin;

// The superview's companion with the tag gets the list as its host; one is made first when the
// superview holds none (a companion left by an earlier list serves the new one).
template <class Companion>
void adoptCompanion(View& superview, const std::shared_ptr<NXMediaTableView>& list,
                    const std::function<std::shared_ptr<Companion>()>& make) {
    if (auto* found = dynamic_cast<Companion*>(superview.viewWithTag(Companion::Tag))) {
        found->setHoster(list);
        return;
    }
    auto companion = make();
    companion->setHoster(list);
    superview.addSubview(companion);
    companion->setAutoresizingMask(FollowsListFrame);
}

}  // namespace

void NXMediaTableView::viewDidMoveToSuperview() {
    ScrollView::viewDidMoveToSuperview();
    View* parent = superview();
    if (!parent) return;
    const auto self = std::static_pointer_cast<NXMediaTableView>(shared_from_this());
    adoptCompanion<NXPromptView>(*parent, self, [this] { return NXPromptView::make(frame()); });
    adoptCompanion<NXDragDetectView>(*parent, self,
                                     [this] { return std::make_shared<NXDragDetectView>(frame()); });
}

void NXMediaTableView::draggingFileIntoTable(const NXDragContent& content) {
    if (auto delegate = this->delegate())
        delegate->movieViewDragedFilesEntered_ofType(content.files, content.type);
}

void NXMediaTableView::actionAddMovies(Control*) {
    performLater(0, [](NXMediaTableView& list) {
        if (auto delegate = list.delegate()) delegate->movieViewWantAddFilms();
    });
}
