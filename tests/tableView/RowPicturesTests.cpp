// Pictures of the rows as a person sees them, left under the build tree for a look: a file row
// under the pointer, a selected file row, and a slideshow row.
#include <gtest/gtest.h>

#include "FileRowTestSupport.h"
#include "KitTestSupport.h"

using namespace platform;
using namespace medialisttest;

namespace {

std::shared_ptr<DNImage> thumbnail(Color top, Color bottom) {
    const Image picture = Image::drawn(Size(160, 120), [&](GraphicsContext& g) {
        g.fillRect(Rect(0, 0, 160, 60), bottom);
        g.fillRect(Rect(0, 60, 160, 60), top);
    });
    return std::make_shared<DNImage>(picture, Size(160, 120));
}

}  // namespace

TEST(RowPictures, FileRowsHoveredAndSelectedAndASlideshowRow) {
    // The height of 345 is exactly three rows of 115.
    const auto window = kittest::showWindow(Rect(100, 100, 600, 345));
    const auto hovered = clipNode({audioTrack("English", 6)}, {subtitleTrack("English")});
    hovered->setThumbnail(thumbnail(Color::rgb(0.35, 0.6, 0.9), Color::rgb(0.2, 0.5, 0.25)));
    const auto selected = clipNode({audioTrack("Deutsch")});
    // A long file name, so that the picture shows how the row copes with one.
    selected->setPath("/media/holiday/a rather long name of a family film from the summer holiday.mkv");
    selected->setThumbnail(thumbnail(Color::rgb(0.9, 0.6, 0.3), Color::rgb(0.5, 0.3, 0.2)));
    selected->setting()->setTrimEnable(true);
    selected->setting()->setTrimStartPercent(0.25f);
    selected->setting()->setTrimEndPercent(0.5f);
    const auto slideshow =
        slideshowNode({photoFolder("/photos/Summer", std::vector<std::int64_t>(40, 3 * 1024 * 1024)),
                       photoFolder("/photos/Winter", std::vector<std::int64_t>(8, 2 * 1024 * 1024))},
                      3);
    slideshow->setThumbnail(thumbnail(Color::rgb(0.95, 0.9, 0.6), Color::rgb(0.3, 0.45, 0.7)));

    // Rows and nodes are paired by index below, so the photo cell must stay third, beside the
    // slideshow node.
    std::vector<std::shared_ptr<DNRootCell>> rows = {DNRootCell::cellNormal(), DNRootCell::cellNormal(),
                                                     DNRootCell::cellNormal<DNRootPhotoCell>()};
    const std::vector<std::shared_ptr<NXBasicMediaNode>> nodes = {hovered, selected, slideshow};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are stacked from the top: their origins are at y 230, 115 and 0.
        rows[i]->setFrameOrigin(Point(0, 345 - 115.0 * (i + 1)));
        window->contentView()->addSubview(rows[i]);
        rows[i]->setData(nodes[i]);
        rows[i]->setState(DNCellStateNormal);
    }
    // The row is told directly that the pointer entered, so the hover look does not depend on
    // where the real pointer is. The event carries nothing but its type.
    Event entered;
    entered.type = EventType::MouseEntered;
    rows[0]->mouseEntered(entered);
    rows[1]->setState(DNCellStateSelected);
    // Lets pending window work finish before the views are turned into pictures.
    kittest::pump();

    const Image picture = window->contentView()->imageOfView();
    const std::string path = kittest::picturesFolder() + "/file-and-slideshow-rows.png";
    ASSERT_TRUE(picture.savePNG(path));
    EXPECT_EQ(picture.size(), Size(600, 345));
    // The hovered row's small buttons, large enough to judge.
    ASSERT_TRUE(rows[0]->imageOfView(2).savePNG(kittest::picturesFolder() + "/file-row-hovered@2x.png"));
    // The two folders hold 40 and 8 photos. The unchecked cast is valid because the third row was
    // created as a DNRootPhotoCell.
    EXPECT_EQ(std::static_pointer_cast<DNRootPhotoCell>(rows[2])->photoCount()->stringValue(), "48 photos");
    window->close();
}
