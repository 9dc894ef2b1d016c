/*
 * Builds a bundle from links to a real one plus one generated table, and judges which shown texts
 * may lack the marks. The builder collects the keys of the real tables with the platform's own
 * parser, lengthens each key, and writes the pairs back escaped as quoted strings. The real bundle
 * is only read; the links and the new table go into the folder handed in.
 */
#include "PseudoLanguage.h"

#include <QRegularExpression>
#include <QString>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/kit/LocalizedStrings.h"

namespace fs = std::filesystem;

namespace pseudo_language {

namespace {

// Letters of about the average width, so that the added length is about the added share.
const char16_t kFiller[] = u"äéöñüçø";

// A quote or backslash gets a backslash before it and a line break becomes the two characters \n,
// so that a text cannot end its quoted string early.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string lengthened(const std::string& text) {
    QString out = QString::fromStdString(text);
    // A text of 10 characters gets 10 * 2 / 5 + 1 = 5 fillers after the space; the + 1 gives even
    // an empty text one.
    const auto extra = static_cast<qsizetype>(out.size() * 2 / 5 + 1);
    out.append(' ');
    for (qsizetype i = 0; i < extra; ++i) out.append(QChar(kFiller[i % (std::size(kFiller) - 1)]));
    return kOpeningMark + out.toStdString() + "›";
}

std::string makeBundleWithPseudoLanguage(const std::string& realBundle, const std::string& folder) {
    const fs::path real = fs::path(realBundle) / "Contents";
    const fs::path contents = fs::path(folder) / "Contents";
    fs::create_directories(contents / "Resources");
    // Resources is made as a real folder, not a link, because the new language is written into it.
    for (const auto& entry : fs::directory_iterator(real))
        if (entry.path().filename() != "Resources")
            fs::create_directory_symlink(entry.path(), contents / entry.path().filename());
    std::map<std::string, std::string> keys;
    for (const auto& entry : fs::directory_iterator(real / "Resources")) {
        fs::create_symlink(entry.path(), contents / "Resources" / entry.path().filename());
        const fs::path table = entry.path() / "Localizable.strings";
        if (entry.path().extension() != ".lproj" || !fs::exists(table)) continue;
        std::ifstream in(table, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // The key is stretched, not its translation, so a key met in several tables gives the same
        // text each time.
        for (const auto& [key, value] : platform::LocalizedStrings::parse(bytes.str()).entries)
            keys.emplace(key, lengthened(key));
    }
    const fs::path pseudo = contents / "Resources" / (std::string(kLanguage) + ".lproj");
    fs::create_directory(pseudo);
    std::ofstream out(pseudo / "Localizable.strings", std::ios::binary);
    for (const auto& [key, value] : keys)
        out << '"' << escaped(key) << "\" = \"" << escaped(value) << "\";\n";
    return folder;
}

bool isLanguageNeutral(const std::string& text) {
    const QString all = QString::fromStdString(text);
    if (all.startsWith('/') || all.startsWith(QStringLiteral("~/"))) return true;
    for (const QString& token : all.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        bool digit = false, path = token.contains('/'), lower = false;
        int letters = 0;
        for (qsizetype i = 0; i < token.size(); ++i) {
            const QChar c = token[i];
            digit = digit || c.isDigit();
            // A dot before a letter marks a file name, as in clip.mp4; a full stop at a word's end
            // does not.
            if (c == '.' && i + 1 < token.size() && token[i + 1].isLetter()) path = true;
            if (c.isLetter()) ++letters, lower = lower || c.isLower();
        }
        if (!digit && !path && letters >= 2 && lower) return false;
    }
    return true;
}

}  // namespace pseudo_language
