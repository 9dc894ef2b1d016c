// The drop area and the empty-list prompt laid over the media list: which dragged files reach the
// delegate, through Qt's own drop events; the add button following the list's amount
// notifications and asking the delegate for movies; clicks passing through to the rows.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "KitTestSupport.h"
#include "MediaListTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Panel.h"
#include "tableView/NXDragDetectView.h"
#include "tableView/NXPromptView.h"

using namespace platform;
using namespace medialisttest;

namespace {

using Paths = std::vector<std::string>;

class DropDelegate : public ScriptedDelegate {
public:
    struct Drop {
        Paths paths;
        int kind;
    };
    std::vector<Drop> drops;
    int addRequests = 0;
    void movieViewDragedFilesEntered_ofType(const Paths& paths, int kind) override {
        drops.push_back({paths, kind});
    }
    void movieViewWantAddFilms() override { ++addRequests; }
};

struct DropFixture {
    DropFixture() {
        s.delegate = delegate;
        delegate->list = s.list;
        s.list->setDelegate(delegate);
    }

    NXDragDetectView& dropArea() const {
        return dynamic_cast<NXDragDetectView&>(*s.window->contentView()->viewWithTag(NXDragDetectView::Tag));
    }
    NXPromptView& prompt() const {
        return dynamic_cast<NXPromptView&>(*s.window->contentView()->viewWithTag(NXPromptView::Tag));
    }
    bool addButtonShows() const { return !prompt().buttonOne()->isHiddenOrHasHiddenAncestor(); }

    // The Qt widget on top at the middle of the list, where a drag from the desktop arrives.
    QWidget* widgetOverList() const {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowTitle() != QString::fromStdString(s.window->title())) continue;
            QWidget* child = top->childAt(kittest::qtPoint(*s.window, {300, 150}));
            return child ? child : top;
        }
        return nullptr;
    }
    static void setURIList(QMimeData& mime, const Paths& paths) {
        QList<QUrl> urls;
        for (const auto& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        mime.setUrls(urls);
    }
    // Whether entering the list with these files offers a drop.
    bool dragEnterAccepted(const Paths& paths,
                           Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction) const {
        QMimeData mime;
        setURIList(mime, paths);
        QDragEnterEvent enter(QPoint(20, 20), allowed, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(widgetOverList(), &enter);
        return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    }
    // Drags the files onto the list and drops them; whether the drop was taken.
    bool drop(const Paths& paths) const {
        QWidget* widget = widgetOverList();
        QMimeData mime;
        setURIList(mime, paths);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(widget, &enter);
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(widget, &dropped);
        return dropped.isAccepted();
    }

    std::shared_ptr<DropDelegate> delegate = std::make_shared<DropDelegate>();
    ShownList s;
    VirtualClock clock;
};

// A folder of the test's own temporary folder, made on the spot.
std::string makeFolder(const std::string& name) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path);
    return path.string();
}

Point centreInWindow(const View& view) {
    return view.convertPointToView(view.bounds().center(), nullptr);
}

}  // namespace

// Every dropped path reaches the delegate in the dragged order, as media files: the loader then
// names each one it passes over (a text, a folder, a disc image), so none goes without a word.
TEST(MediaListDropArea, HandsOnEveryDroppedPathInTheDraggedOrder) {
    const std::string photos = makeFolder("holiday photos");
    const struct {
        const char* what;
        Paths dragged;
    } cases[] = {
        {"two videos and a text file", {"/m/b.mp4", "/m/notes.txt", "/m/A.MKV"}},
        {"one video", {"/m/clip.mov"}},
        {"a song", {"/m/song.mp3"}},
        {"a photo folder", {photos}},
        {"a disc image", {"/m/disc.iso"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DropFixture f;
        EXPECT_TRUE(f.drop(c.dragged));
        ASSERT_EQ(f.delegate->drops.size(), 1u);
        EXPECT_EQ(f.delegate->drops[0].paths, c.dragged);
        EXPECT_EQ(f.delegate->drops[0].kind, NXDragContentMediaFiles);
    }
}

TEST(MediaListDropArea, VideosJoinFilesAndSlideshowsButNeverDiscs) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<NXBasicMediaNode>()> last;
        bool taken;
    };
    const Case cases[] = {
        {"a file", [] { return fileNode(); }, true},
        {"a file group", [] { return groupNode(2); }, true},
        {"a photo slideshow", [] { return photoNode(); }, true},
        {"a DVD", [] { return dvdNode(1); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DropFixture f;
        // Only the last source counts.
        f.s.add({dvdNode(1), fileNode(), c.last()});
        EXPECT_EQ(f.drop({"/m/clip.mp4"}), c.taken);
        EXPECT_EQ(f.delegate->drops.size(), c.taken ? 1u : 0u);
    }
}

TEST(MediaListDropArea, OffersCopyForAnyFilesButNothingElseOrUnderASheet) {
    DropFixture f;
    // Files of any kind are offered the drop: the loader names those it cannot take.
    EXPECT_TRUE(f.dragEnterAccepted({"/m/clip.mp4"}));
    EXPECT_TRUE(f.dragEnterAccepted({"/m/notes.txt"}));
    EXPECT_FALSE(f.dragEnterAccepted({"/m/clip.mp4"}, Qt::MoveAction));  // the source forbids copying

    QMimeData text;
    text.setText("just some words");
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.widgetOverList(), &enter);
    EXPECT_FALSE(enter.isAccepted());

    // While a sheet is attached nothing is offered and nothing is dropped.
    auto sheet = std::make_shared<Panel>(Rect(0, 0, 200, 100), TitledWindowMask);
    f.s.window->beginSheet(sheet);
    kittest::pump();
    ASSERT_NE(f.s.window->attachedSheet(), nullptr);
    EXPECT_FALSE(f.dragEnterAccepted({"/m/clip.mp4"}));
    EXPECT_FALSE(f.drop({"/m/clip.mp4"}));
    EXPECT_TRUE(f.delegate->drops.empty());
    f.s.window->endSheet(sheet.get());
    kittest::pump();
    EXPECT_TRUE(f.drop({"/m/clip.mp4"}));
    EXPECT_EQ(f.delegate->drops.size(), 1u);
}

TEST(MediaListPrompt, TheAddButtonShowsExactlyWhileTheListIsEmpty) {
    DropFixture f;
    EXPECT_TRUE(f.addButtonShows());
    const Image& artwork = f.prompt().buttonOne()->image();
    ASSERT_TRUE(artwork.isValid());
    EXPECT_EQ(artwork.size(), Size(306, 203));
    f.s.window->contentView()->imageOfView().savePNG(kittest::picturesFolder() + "/media-list-empty.png");
    f.s.list->addMovieNode(fileNode());
    EXPECT_FALSE(f.addButtonShows());
    f.s.list->addMovieNode(fileNode());
    f.s.list->addMovieNode(photoNode());
    f.s.list->removeNodeAtPaths({NXMediaPath::nodePathWithMainIndex_childIndex(0, -1)});
    EXPECT_FALSE(f.addButtonShows());  // sources are left
    f.s.list->clearAll();
    EXPECT_TRUE(f.addButtonShows());
    f.s.list->addMovieNode(fileNode());
    EXPECT_FALSE(f.addButtonShows());
    f.s.list->removeNodeAtPaths({NXMediaPath::nodePathWithMainIndex_childIndex(0, -1)});
    EXPECT_TRUE(f.addButtonShows());
}

TEST(MediaListPrompt, TheAddButtonAsksTheDelegateOnTheNextPassAndRowsStillGetTheirClicks) {
    DropFixture f;
    const Point button = centreInWindow(*f.prompt().buttonOne());
    kittest::click(*f.s.window, button);
    EXPECT_EQ(f.delegate->addRequests, 0);  // not inside the click
    f.clock.advance(0);
    EXPECT_EQ(f.delegate->addRequests, 1);

    // Outside the button the prompt lets clicks through; the drop area never takes any.
    View* outside = f.s.window->contentView()->hitTest({5, 5});
    ASSERT_NE(outside, nullptr);
    EXPECT_TRUE(outside->isDescendantOf(f.s.list.get()));

    // Over a list with sources the button's place belongs to the rows, even before any amount
    // notification hid the button.
    auto file = fileNode();
    f.s.add({file});
    const Point onRow = centreInWindow(*cellOf(file));
    View* hit = f.s.window->contentView()->hitTest(onRow);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->isDescendantOf(cellOf(file).get()));
    kittest::click(*f.s.window, onRow);
    f.clock.advance(0);
    EXPECT_EQ(f.delegate->addRequests, 1);
    EXPECT_EQ(f.s.list->viewSelectedCell(), (std::vector<std::shared_ptr<DNCell>>{cellOf(file)}));
}

TEST(MediaListPrompt, CompanionsFollowTheListAndServeTheListThatReplacesIt) {
    DropFixture f;
    View& content = *f.s.window->contentView();
    EXPECT_EQ(f.prompt().frame(), f.s.list->frame());
    EXPECT_EQ(f.dropArea().frame(), f.s.list->frame());

    // A larger window: both keep the list's frame and the button stays centred.
    f.s.list->setAutoresizingMask(ViewWidthSizable | ViewHeightSizable);
    content.setFrameSize({800, 500});
    EXPECT_EQ(f.s.list->frame(), Rect(0, 0, 800, 500));
    EXPECT_EQ(f.prompt().frame(), f.s.list->frame());
    EXPECT_EQ(f.dropArea().frame(), f.s.list->frame());
    EXPECT_EQ(f.prompt().containerView()->frame(), Rect(197, 148.5, 406, 203));
    EXPECT_EQ(f.prompt().buttonOne()->frame(), Rect(50, 0, 306, 203));

    // A new list in the same place gets the companions already there, with itself as host.
    f.s.list->removeFromSuperview();
    auto replacement = std::make_shared<NXMediaTableView>(Rect(0, 0, 800, 500));
    auto otherDelegate = std::make_shared<DropDelegate>();
    replacement->setDelegate(otherDelegate);
    content.addSubview(replacement, WindowOrderingMode::Below, nullptr);
    size_t prompts = 0, dropAreas = 0;
    for (const auto& view : content.subviews()) {
        prompts += view->tag() == NXPromptView::Tag;
        dropAreas += view->tag() == NXDragDetectView::Tag;
    }
    EXPECT_EQ(prompts, 1u);
    EXPECT_EQ(dropAreas, 1u);
    EXPECT_EQ(f.prompt().hoster(), replacement);
    EXPECT_TRUE(f.drop({"/m/clip.mp4"}));
    EXPECT_EQ(otherDelegate->drops.size(), 1u);
    EXPECT_TRUE(f.delegate->drops.empty());
}
