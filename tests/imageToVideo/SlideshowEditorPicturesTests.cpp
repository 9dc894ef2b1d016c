// Pictures of the slideshow editor sheet for a person to look at (left in the build folder's
// pictures folder): the top level with its thumbnails, inside a folder, the chooser open under
// the preview, and the preview halfway through a transition. Each is checked for what it must
// show.
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "SlideshowEditorTestSupport.h"
#include "Utilities/Image/DNImage.h"
#include "fakes/FakeAlertPresenter.h"
#include "imageToVideo/views/SlideshowView.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PhotoThumbnailCache.h"
#include "platform/kit/PopUpButton.h"
#include "support/TestEnvironment.h"

using platform::Color;
using namespace slideshoweditortest;

namespace {

platform::Image picture(DNImageEditor& editor, const std::string& name) {
    platform::Image shown = editor.panel->contentView()->imageOfView();
    EXPECT_TRUE(shown.savePNG(kittest::picturesFolder() + "/" + name));
    return shown;
}

Color colourOfView(platform::Image& shown, const platform::View& view, platform::Point inView) {
    const platform::Point p = view.convertPointToView(inView, nullptr);
    return shown.colorAtPoint(p);
}

TEST(SlideshowEditorPictures, TopLevelFolderChooserAndTransition) {
    platform::fakes::ScopedAlertPresenter alerts;
    // Photos as large as the preview, so that it shows them filled.
    auto show = slideshowOf(
        {photoFolder("holiday",
                     {Color::rgb(0.9, 0.2, 0.1), Color::rgb(0.1, 0.5, 0.9), Color::rgb(0.95, 0.85, 0.2)}, 600,
                     400),
         photoFolder("garden", {Color::rgb(0.2, 0.7, 0.3), Color::rgb(0.6, 0.3, 0.8)}, 600, 400)});
    const std::string musicFolder = vantrel::testing::makeTempFolder("music");
    platform::VirtualClock clock;
    auto editor = loadEditor();
    editor->setGraphicsNode(show);
    editor->displayOnWindow(nullptr);
    editor->appendMusicFiles({tone(musicFolder + "/Summer song.m4a", 3)});
    auto& grid = *editor->imageBrowserView;
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return grid.allThumbnailsShown(); }, 20));
    grid.setSelectionIndexes({0});

    platform::Image shown = picture(*editor, "editor-top-level.png");
    // Folder thumbnails show their first photo; the chooser lies under the preview.
    const platform::Rect box = grid.thumbnailFrameOfItemAtIndex(1);
    EXPECT_GT(colourOfView(shown, grid, {box.midX(), box.midY()}).green, 0.6);
    ASSERT_NE(editor->effectsView(), nullptr);
    EXPECT_EQ(editor->effectsView()->superview(), editor->slideshowViewer->superview());
    EXPECT_GE(editor->slideshowViewer->frame().minY(), editor->effectsView()->frame().maxY());

    editor->photoGridCellWasDoubleClicked(grid, 0);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return grid.allThumbnailsShown(); }, 20));
    shown = picture(*editor, "editor-inside-folder.png");
    EXPECT_EQ(grid.numberOfItems(), 3u);
    const platform::Rect second = grid.thumbnailFrameOfItemAtIndex(1);
    EXPECT_GT(colourOfView(shown, grid, {second.midX(), second.midY()}).blue, 0.7);

    // The chooser's tiles play; give them a moment, then step the preview halfway into a fade.
    clock.advance(1.3);
    picture(*editor, "editor-chooser-open.png");
    editor->onEffectsSelectionChanged({11});
    editor->advanceSlideshow();
    clock.advance(0.5);
    EXPECT_TRUE(editor->slideshowViewer->isTransitioning());
    shown = picture(*editor, "editor-preview-transition.png");
    const auto& preview = *editor->slideshowViewer;
    const Color mixed = colourOfView(shown, preview, {preview.bounds().midX(), preview.bounds().midY()});
    EXPECT_GT(mixed.red, 0.3);
    EXPECT_GT(mixed.blue, 0.3);
    editor->onDone(nullptr);
}

Color centreOf(const platform::Image& image) {
    return image.colorAtPoint({image.size().width / 2, image.size().height / 2});
}

bool isGreen(const Color& colour) {
    return colour.green > 0.6 && colour.red < 0.4 && colour.blue < 0.4;
}

// Whatever reorders the photos, the slideshow's thumbnail (the row's and the main window's
// picture), a preview that has not stepped yet and the chooser's tiles start with the photo that
// now comes first: a folder moved to the front, then the photos sorted the other way round.
TEST(SlideshowEditorPictures, ThePicturesStartWithTheFirstPhotoAfterAReorder) {
    platform::fakes::ScopedAlertPresenter alerts;
    const Color red = Color::rgb(0.9, 0.1, 0.1), blue = Color::rgb(0.1, 0.1, 0.9);
    const Color green = Color::rgb(0.1, 0.8, 0.1), yellow = Color::rgb(0.95, 0.9, 0.1);
    auto show = slideshowOf({photoFolder("first", {red, blue}, 600, 400),
                             photoFolder("second", {green, green, yellow}, 600, 400)});
    ASSERT_GT(centreOf(*show->thumbnail()).red, 0.7);
    auto editor = loadEditor();
    editor->setGraphicsNode(show);
    editor->displayOnWindow(nullptr);
    ASSERT_NE(editor->effectsView(), nullptr);
    const auto previewCentre = [&] { return centreOf(editor->slideshowViewer->currentImageView()->image()); };
    ASSERT_GT(previewCentre().red, 0.7);

    ASSERT_TRUE(editor->photoGridMoveItemsAtIndexes(*editor->imageBrowserView, {1}, 0));
    EXPECT_TRUE(isGreen(previewCentre()));
    const auto& demos = editor->effectsView()->demoImages();
    ASSERT_EQ(demos.size(), 2u);
    EXPECT_TRUE(isGreen(centreOf(demos.front())));
    EXPECT_TRUE(isGreen(centreOf(demos.back())));
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return isGreen(centreOf(*show->thumbnail())); }, 30))
        << "the thumbnail still shows the first folder's photo";

    // Name, descending: the second folder's yellow p2 comes first.
    editor->sortBy->selectItemAtIndex(2);
    editor->sortType->selectItemAtIndex(1);
    editor->onSortImageTypeChanged(nullptr);
    EXPECT_GT(previewCentre().red, 0.7);
    EXPECT_GT(previewCentre().green, 0.7);
    EXPECT_GT(centreOf(editor->effectsView()->demoImages().front()).red, 0.7);
    EXPECT_TRUE(platform::RunLoop::main().runUntil(
        [&] {
            const Color c = centreOf(*show->thumbnail());
            return c.red > 0.7 && c.green > 0.7;
        },
        30))
        << "the thumbnail did not follow the sort";
    editor->onDone(nullptr);
}

}  // namespace
