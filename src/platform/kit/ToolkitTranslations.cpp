/*
 * Finds and installs the translation file for the toolkit's own texts. The preferred language
 * becomes a short list of file names, most fitting first, and the first of these that exists and
 * loads is installed on the application object. One translator at a time is remembered, so a later
 * install takes the earlier one out before it looks for the next.
 */
#include "platform/kit/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include <algorithm>
#include <filesystem>

#include "platform/kit/LocalizedStrings.h"

namespace platform {

namespace {

// Being a QPointer, this turns null by itself when the application object, the translator's
// parent, deletes it.
QPointer<QTranslator>& installed() {
    static QPointer<QTranslator> translator;
    return translator;
}

std::string baseLanguage(const std::string& language) {
    // Without a separator find_first_of answers npos and the whole name is kept: "de" stays "de",
    // "pt-PT" becomes "pt".
    return language.substr(0, language.find_first_of("-_"));
}

}  // namespace

std::vector<std::string> ToolkitTranslations::toolkitLanguageNames(const std::string& language) {
    const std::string base = baseLanguage(language);
    if (base.empty() || base == "en") return {};
    // The scripts of Chinese are named by the regions the files are made for.
    if (language == "zh-Hans" || language == "zh_Hans") return {"zh_CN"};
    if (language == "zh-Hant" || language == "zh_Hant") return {"zh_TW"};
    std::string region = language;
    std::replace(region.begin(), region.end(), '-', '_');
    // The regional name goes before the plain one: "pt-PT" gives pt_PT, pt, pt_BR, and "de" gives
    // just de.
    std::vector<std::string> names;
    if (region != base) names.push_back(region);
    names.push_back(base);
    // No file is made for European Portuguese; the Brazilian one reads far better than English.
    if (base == "pt") names.push_back("pt_BR");
    return names;
}

std::string ToolkitTranslations::translationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
}

std::string ToolkitTranslations::install() {
    auto* app = QCoreApplication::instance();
    if (!app) return {};
    if (QTranslator* old = installed().data()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    const std::vector<std::string> languages = LocalizedStrings::preferredLanguages();
    const std::string language = languages.empty() ? std::string("en") : languages.front();
    const std::vector<std::string> names = toolkitLanguageNames(language);

    const std::string folder = translationsFolder();
    for (const std::string& name : names) {
        const std::string file = folder + "/qtbase_" + name + ".qm";
        // With the error code, a missing or unreadable folder counts as no file instead of
        // throwing.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        auto* translator = new QTranslator(app);
        if (!translator->load(QString::fromStdString(file))) {
            delete translator;
            continue;
        }
        QCoreApplication::installTranslator(translator);
        installed() = translator;
        return file;
    }
    return {};
}

}  // namespace platform
