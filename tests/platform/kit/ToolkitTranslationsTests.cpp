// The toolkit's own texts follow the interface language: each language the program ships is given
// the toolkit's translation that fits it best, and a file panel built by the real presenter has
// its title, buttons and labels in that language and opens where the panel says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include <filesystem>

#include "KitTestSupport.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/ToolkitTranslations.h"
#include "support/TestEnvironment.h"

using namespace platform;

namespace {

// Makes `language` the interface language for the toolkit too; English again afterwards.
class ToolkitLanguage {
public:
    explicit ToolkitLanguage(const std::string& language) {
        LocalizedStrings::setPreferredLanguages({language});
        loaded = ToolkitTranslations::install();
    }
    ~ToolkitLanguage() {
        LocalizedStrings::setPreferredLanguages({"en"});
        ToolkitTranslations::install();
        LocalizedStrings::setPreferredLanguages({});
    }
    std::string loaded;
};

TEST(ToolkitTranslations, EveryLanguageOfTheProgramGetsTheToolkitsTranslation) {
    struct Case {
        const char* language;
        const char* file;  // the translation loaded; empty for none
    };
    const Case cases[] = {
        {"en", ""},
        {"de", "qtbase_de.qm"},
        {"fr", "qtbase_fr.qm"},
        {"es", "qtbase_es.qm"},
        {"it", "qtbase_it.qm"},
        {"ja", "qtbase_ja.qm"},
        {"ko", "qtbase_ko.qm"},
        // No European Portuguese file is made; the Brazilian one stands in.
        {"pt-PT", "qtbase_pt_BR.qm"},
        {"zh-Hans", "qtbase_zh_CN.qm"},
        {"zh-Hant", "qtbase_zh_TW.qm"},
        {"de-AT", "qtbase_de.qm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ToolkitLanguage language(c.language);
        const std::string expected = *c.file ? ToolkitTranslations::translationsFolder() + "/" + c.file : "";
        EXPECT_EQ(language.loaded, expected);
        const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
        EXPECT_EQ(lookIn == "Look in:", expected.empty()) << lookIn.toStdString();
    }
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:") << "English again";
}

// The panel shown by the real presenter, as it is when it comes up; closed at once.
struct ShownDialog {
    QString title, directory;
    std::vector<QString> labels;
};

ShownDialog showAndCancel(SavePanel& panel) {
    ShownDialog shown;
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown.title = dialog->windowTitle();
        shown.directory = dialog->directory().absolutePath();
        for (QLabel* label : dialog->findChildren<QLabel*>()) shown.labels.push_back(label->text());
        dialog->reject();
    });
    panel.runModal();
    return shown;
}

bool hasLabel(const ShownDialog& shown, const QString& text) {
    return std::find(shown.labels.begin(), shown.labels.end(), text) != shown.labels.end();
}

TEST(ToolkitTranslations, FilePanelsSpeakTheInterfaceLanguageWithATitleOfTheirOwn) {
    const std::string videos = vantrel::testing::makeTempFolder("dialog-videos");
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        ToolkitLanguage chosen(language);
        const bool german = std::string(language) == "de";
        auto open = OpenPanel::openPanel();
        open->setTitle(german ? "Videodateien hinzufügen" : "Add Video Files");
        open->setDefaultDirectory(videos);
        ShownDialog shown = showAndCancel(*open);
        EXPECT_EQ(shown.title.toStdString(), open->title());
        EXPECT_EQ(shown.directory.toStdString(), std::filesystem::canonical(videos).string());
        EXPECT_TRUE(hasLabel(shown, german ? "Suchen in:" : "Look in:"));
        EXPECT_EQ(hasLabel(shown, "Look in:"), !german);

        // Without a title of its own a panel is named for what it does, never after the program.
        shown = showAndCancel(*OpenPanel::openPanel());
        EXPECT_EQ(shown.title, german ? "Öffnen" : "Open");
        shown = showAndCancel(*SavePanel::savePanel());
        EXPECT_EQ(shown.title, german ? "Speichern unter" : "Save As");
    }
}

}  // namespace
