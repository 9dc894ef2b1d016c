// A merge the DVD row cannot keep: a disc whose titles were to be merged is given a profile that
// writes one title a file, and the person is told at once, on the window, in their language, while
// the row's switch turns off, greys and keeps the reason.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QAbstractButton>

#include "DVDRowTestSupport.h"
#include "KitTestSupport.h"
#include "controls/BundleImage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/LocalizedStrings.h"
#include "model/DNNodeTagController.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;
using namespace dvdrowtest;

namespace {

// The message boxes on screen now.
std::vector<QMessageBox*> shownMessageBoxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) boxes.push_back(box);
    return boxes;
}

// The interface in German for as long as it lives, whatever the test's outcome.
struct GermanInterface {
    GermanInterface() { LocalizedStrings::setPreferredLanguages({"de"}); }
    ~GermanInterface() { LocalizedStrings::setPreferredLanguages({}); }
};

TEST(DVDMergeRefusal, APersonWhoseMergeCannotBeKeptIsToldOnTheWindowInTheirLanguage) {
    GermanInterface german;
    ShownDVDList s;
    const auto dvd = discOfTitles(4);
    showAsAUsersDisc(*dvd, "TESTDVD");
    dvd->nodeInfo()->setDisplayName("TESTDVD");
    for (const auto& title : dvd->titles()) title->setIsSelected(true);
    s.add(dvd);
    const auto row = s.rowOf(dvd);
    ASSERT_TRUE(row);
    // The person merges the titles with the switch, then picks the MKV backup for the disc.
    kittest::click(*s.shown.window, ShownDVDList::centreInWindow(*row->mergeSwitch()));
    ASSERT_TRUE(dvd->mergeIntoOne());
    EXPECT_TRUE(shownMessageBoxes().empty());
    dvd->setProfile(shippedDVDProfile("DVD_MKV_Backup_profile"));
    NotificationCenter::defaultCenter().post(NXMediaTableViewRefreshAllCells, nullptr);
    s.clock.advance(0.1);
    kittest::pump();

    EXPECT_FALSE(dvd->mergeIntoOne());
    const auto boxes = shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "one sheet tells of it";
    QMessageBox* box = boxes.front();
    EXPECT_TRUE(box->parentWidget()) << "a sheet on the list's window";
    EXPECT_EQ(box->text().toStdString(), "Titel werden nicht vereint");
    const std::string told = box->informativeText().toStdString();
    EXPECT_EQ(told, "TESTDVD: " + row->mergeSwitch()->toolTip());
    EXPECT_NE(told.find(dvd->profile()->title()), std::string::npos) << told;
    EXPECT_NE(told.find("erstellt für jeden Titel eine eigene Datei"), std::string::npos) << told;
    // For a person to look at: the sheet as it shows, and the row behind it.
    EXPECT_TRUE(box->grab().save(QString::fromStdString(kittest::picturesFolder() + "/dvd-merge-refused-de.png")));

    box->buttons().front()->click();
    kittest::pump();
    EXPECT_TRUE(shownMessageBoxes().empty());
    // The switch shows off and greyed, keeps the reason for the pointer, and a click leaves it off.
    EXPECT_FALSE(row->mergeSwitch()->isOn());
    EXPECT_TRUE(samePicture(row->mergeSwitch()->currentImage(), controls::bundleImageNamed("NXSwitchDisabled.png")));
    EXPECT_EQ(row->mergeLabel()->toolTip(), row->mergeSwitch()->toolTip());
    kittest::click(*s.shown.window, ShownDVDList::centreInWindow(*row->mergeSwitch()));
    s.clock.advance(0.1);
    kittest::pump();
    EXPECT_FALSE(dvd->mergeIntoOne());
    EXPECT_TRUE(shownMessageBoxes().empty()) << "a refused switch does not tell again";
    EXPECT_TRUE(row->imageOfView().savePNG(kittest::picturesFolder() + "/dvd-merge-refused-row-de.png"));
}

}  // namespace
