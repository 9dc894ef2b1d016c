// Files dropped on the list from the desktop, through Qt's own drop events on the main window, the
// drop area, the list and the controller to the file loader: what loads gets a row, and what the
// loader passes over is named with its reason, as for files handed over in any other way.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

#include "ControllerTestSupport.h"
#include "EncoderTestSupport.h"
#include "assistants/DNFileLoader.h"
#include "model/DNFileNode.h"
#include "platform/kit/Window.h"
#include "support/TestEnvironment.h"

using namespace apptest;
using Strings = std::vector<std::string>;

namespace {

class DroppedFiles : public ControllerTest {
protected:
    // Drags the files from the desktop onto the middle of the list and drops them; whether the
    // drop was taken.
    bool drop(const Strings& paths) {
        window->setTitle("the main window, dropped on");
        QWidget* target = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == QString::fromStdString(window->title()))
                target = top->childAt(QPoint(280, 300));
        if (!target) return false;
        QMimeData mime;
        QList<QUrl> urls;
        for (const auto& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }
    bool loaderIdle() const { return !controller->fileLoader || !controller->fileLoader->isLoading(); }
    Strings listedPaths() const {
        Strings paths;
        for (const auto& node : list())
            if (auto file = std::dynamic_pointer_cast<DNFileNode>(node)) paths.push_back(file->path());
        return paths;
    }
};

std::string copied(const std::string& fixture, const std::string& path) {
    std::filesystem::copy_file(encoder_test::media(fixture), path);
    return path;
}

TEST_F(DroppedFiles, NameEveryFileTheyPassOverWithItsReason) {
    const std::string folder = vantrel::testing::makeTempFolder("dropped");
    const std::string song = copied("sound-only.mp3", folder + "/Song.mp3");
    const std::string notes = vantrel::testing::writeFile(folder + "/notes.txt", "milk, eggs, bread\n");
    const std::string video = copied("clip.mp4", folder + "/Harbour.mp4");
    const struct {
        const char* what;
        Strings dropped;
        std::string named;  // the alert's text: each file passed over, with its reason
        Strings added;
    } cases[] = {
        {"a song alone", {song}, "Song.mp3 \u2014 holds sound only, no video", {}},
        {"a video among a song and a text",
         {song, video, notes},
         "Song.mp3 \u2014 holds sound only, no video\nnotes.txt \u2014 is not a media file the program can "
         "read",
         {video}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        controller->clearAll(nullptr);
        // A listed file: no first-load profile chooser comes between.
        const auto listed = plainFileNode("listed.avi");
        addThroughList(listed);
        alerts->shown.clear();

        ASSERT_TRUE(drop(c.dropped)) << "the list refused the drop";
        ASSERT_TRUE(runUntil([&] { return alerts->pendingSheetCount() == 1; }))
            << "the drop passed files over without a word";
        ASSERT_EQ(alerts->shown.size(), 1u);
        EXPECT_EQ(alerts->shown[0].informativeText, c.named);
        EXPECT_EQ(alerts->shown[0].sheetParent, window.get());
        alerts->respondToSheet({});
        ASSERT_TRUE(runUntil([&] { return loaderIdle(); }));
        Strings expected{listed->path()};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(listedPaths(), expected);
    }
}

}  // namespace
