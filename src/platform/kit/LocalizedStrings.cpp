/*
 * Finds the translation of a text by walking the preferred languages and reading strings tables
 * from a bundle, and converts plain numbers between their portable and their local form. A lookup
 * turns each language into candidate paths, gets each table through a cache that parses a file on
 * first use, and returns the key itself when no table has it. The cache and the languages chosen
 * by the program share one mutex. It is not recursive, so the lock is held only briefly and is
 * released before another function that takes it is called.
 */
#include "platform/kit/LocalizedStrings.h"

#include <fmt/format.h>

#include <QString>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/kit/KeyCodes.h"

namespace platform {

namespace {

// Turns the file's bytes into UTF-8 by looking at the byte-order mark. Text without a mark is
// passed on unchanged, as UTF-8.
std::string decodeText(const std::string& bytes) {
    auto starts = [&](std::initializer_list<unsigned char> bom) {
        if (bytes.size() < bom.size()) return false;
        size_t i = 0;
        for (unsigned char b : bom)
            if (static_cast<unsigned char>(bytes[i++]) != b) return false;
        return true;
    };
    if (starts({0xEF, 0xBB, 0xBF})) return bytes.substr(3);
    const bool le = starts({0xFF, 0xFE});
    if (le || starts({0xFE, 0xFF})) {
        std::u16string units;
        // Bytes are paired by the order the mark gave: 41 00 after FF FE is the letter A. An odd
        // byte at the end is ignored. Qt joins surrogate pairs afterwards.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(bytes[le ? i : i + 1]);
            const auto hi = static_cast<unsigned char>(bytes[le ? i + 1 : i]);
            units.push_back(static_cast<char16_t>(hi << 8 | lo));
        }
        return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toStdString();
    }
    return bytes;
}

// A recursive-descent reader with one position that only moves forward. Helpers report failure by
// false or an empty optional, and run turns that into the table's error text.
class Parser {
public:
    explicit Parser(std::string text) : s_(std::move(text)) {}

    StringsTable run() {
        StringsTable table;
        while (true) {
            if (!skipSpaceAndComments()) return fail(table, "a comment is not closed");
            if (pos_ >= s_.size()) return table;
            auto key = token();
            if (!key) return fail(table, "a key is expected");
            if (!skipSpaceAndComments()) return fail(table, "a comment is not closed");
            // A key without '=' stands for itself: "Open"; gives the entry Open with the value
            // Open.
            std::string value = *key;
            if (peek() == '=') {
                ++pos_;
                if (!skipSpaceAndComments()) return fail(table, "a comment is not closed");
                auto v = token();
                if (!v) return fail(table, "a value is expected after '='");
                value = *v;
                if (!skipSpaceAndComments()) return fail(table, "a comment is not closed");
            }
            if (peek() != ';') return fail(table, "';' is missing");
            ++pos_;
            // Stored only once the semicolon is seen, so a half-read entry is never kept. A key
            // that occurs twice keeps its last value.
            table.entries[*key] = value;
        }
    }

private:
    // At the end of the text this gives a zero character, which matches none of the marks run
    // looks for, so callers need no bounds test of their own.
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

    StringsTable& fail(StringsTable& table, const char* what) {
        int line = 1;
        for (size_t i = 0; i < pos_ && i < s_.size(); ++i)
            if (s_[i] == '\n') ++line;
        table.error = fmt::format("line {}: {}", line, what);
        return table;
    }

    // Returns false only for a block comment that is not closed. The position then stays at its
    // start, so the error names the line where the comment opens.
    bool skipSpaceAndComments() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos_;
            } else if (s_.compare(pos_, 2, "//") == 0) {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else if (s_.compare(pos_, 2, "/*") == 0) {
                const size_t end = s_.find("*/", pos_ + 2);
                if (end == std::string::npos) return false;
                pos_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // A slash is a bare character, so a//b is a single token. Comments are recognised only where a
    // token could begin, since run skips them before each call of token.
    static bool isBareCharacter(char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$' || c == ':' ||
               c == '/' || c == '-';
    }

    // Reads a quoted string or a run of bare characters. Empty means that neither starts here or
    // that a quoted string is faulty; a quoted empty string is a valid token.
    std::optional<std::string> token() {
        if (peek() == '"') return quoted();
        const size_t start = pos_;
        while (pos_ < s_.size() && isBareCharacter(s_[pos_])) ++pos_;
        if (pos_ == start) return std::nullopt;
        return s_.substr(start, pos_ - start);
    }

    // Expects the position on the opening quote and leaves it after the closing one. Line breaks
    // inside the quotes are part of the text; reaching the end of the text first is a failure.
    std::optional<std::string> quoted() {
        ++pos_;
        std::string out;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return std::nullopt;
            const char e = s_[pos_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'a':
                    out += '\a';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'v':
                    out += '\v';
                    break;
                case 'u':
                case 'U': {
                    char32_t code = 0;
                    int digits = 0;
                    while (digits < 4 && pos_ < s_.size() && hexDigit(s_[pos_]) >= 0) {
                        code = code * 16 + static_cast<char32_t>(hexDigit(s_[pos_++]));
                        ++digits;
                    }
                    if (digits == 0) return std::nullopt;
                    out += utf8FromCodePoint(code);
                    break;
                }
                default:
                    // Up to three octal digits name a code point, not a raw byte: \101 is (1 * 8 +
                    // 0) * 8 + 1 = 65, the letter A.
                    if (e >= '0' && e <= '7') {
                        int code = e - '0';
                        for (int i = 0; i < 2 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++i)
                            code = code * 8 + (s_[pos_++] - '0');
                        out += utf8FromCodePoint(static_cast<char32_t>(code));
                    } else {
                        out += e;  // \" \\ \' and anything else stand for themselves
                    }
            }
        }
        return std::nullopt;
    }

    std::string s_;
    size_t pos_ = 0;
};

// The mutex guards both fields. An empty language list means that the environment's languages
// apply.
struct Cache {
    std::mutex mutex;
    // Tables are const and shared, so a caller can go on reading one after resetCache has dropped
    // it from the map.
    std::map<std::string, std::shared_ptr<const StringsTable>> tables;  // by file path
    std::vector<std::string> languages;
};

Cache& cache() {
    static Cache c;
    return c;
}

// Gives the table for a path, never null. A file that cannot be opened gives an empty table, which
// is cached too, so later lookups do not go to the disk again until resetCache.
std::shared_ptr<const StringsTable> tableAt(const std::string& path) {
    Cache& c = cache();
    {
        std::lock_guard lock(c.mutex);
        if (auto it = c.tables.find(path); it != c.tables.end()) return it->second;
    }
    // The file is read without the lock, so a slow disk does not hold up other threads. Two
    // threads may therefore read the same file at once.
    auto table = std::make_shared<StringsTable>();
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream bytes;
        bytes << in.rdbuf();
        *table = LocalizedStrings::parse(bytes.str());
        if (!table->error.empty())
            std::fprintf(stderr, "the strings table %s is damaged (%s); the texts before it are used\n",
                         path.c_str(), table->error.c_str());
    }
    std::lock_guard lock(c.mutex);
    // If another thread stored the path first, emplace keeps that table and this copy is dropped,
    // so both callers share one.
    return c.tables.emplace(path, std::move(table)).first->second;
}

// Matches "en" and regional forms such as "en-GB", but not another code that merely begins with
// the same letters.
bool isEnglish(const std::string& language) {
    return language == "en" || language.rfind("en-", 0) == 0;
}

// Where a language's table may be: its own folder, then its base language's ("pt" for "pt-BR").
std::vector<std::string> tablePaths(const std::string& language, const std::string& table, const Bundle& bundle) {
    namespace fs = std::filesystem;
    const fs::path resources = bundle.resourcePath();
    std::vector<std::string> folders{language};
    // Cut at the first dash, so a longer tag such as "zh-Hant-TW" gives two folders, "zh-Hant-TW"
    // and "zh".
    if (auto dash = language.find('-'); dash != std::string::npos) folders.push_back(language.substr(0, dash));
    std::vector<std::string> paths;
    for (const std::string& folder : folders)
        paths.push_back((resources / (folder + ".lproj") / (table + ".strings")).string());
    return paths;
}

}  // namespace

StringsTable LocalizedStrings::parse(const std::string& bytes) {
    return Parser(decodeText(bytes)).run();
}

std::string LocalizedStrings::localizedString(const std::string& key, const std::string& table) {
    return localizedString(key, table, Bundle::main());
}

std::string LocalizedStrings::localizedString(const std::string& key, const std::string& table,
                                              const Bundle& bundle) {
    // Related languages share a base folder: with "pt-BR" and "pt-PT" preferred, the "pt" table is
    // looked into only once.
    std::vector<std::string> tried;
    for (const std::string& language : preferredLanguages()) {
        for (const std::string& path : tablePaths(language, table, bundle)) {
            if (std::find(tried.begin(), tried.end(), path) != tried.end()) continue;
            tried.push_back(path);
            auto strings = tableAt(path);
            // The fallback is per key: a text absent from the regional table is still sought in
            // the base table and then in the next language.
            if (auto it = strings->entries.find(key); it != strings->entries.end()) return it->second;
        }
        // The keys are the English texts: a person who put English before other languages reads
        // English, not the next language's texts.
        if (isEnglish(language)) break;
    }
    return key;
}

std::string LocalizedStrings::interfaceLanguage() {
    return interfaceLanguage(Bundle::main());
}

// Returns the tag as preferred, not the folder that matched: "pt-BR" with only a "pt" table gives
// "pt-BR". A missing table and one without entries count the same.
std::string LocalizedStrings::interfaceLanguage(const Bundle& bundle) {
    for (const std::string& language : preferredLanguages()) {
        if (isEnglish(language)) break;
        for (const std::string& path : tablePaths(language, "Localizable", bundle))
            if (!tableAt(path)->entries.empty()) return language;
    }
    return "en";
}

// Cached tables can stay, since they are stored by path and not by the order of languages.
void LocalizedStrings::setPreferredLanguages(std::vector<std::string> languages) {
    std::lock_guard lock(cache().mutex);
    cache().languages = std::move(languages);
}

std::vector<std::string> LocalizedStrings::preferredLanguages() {
    {
        std::lock_guard lock(cache().mutex);
        // The list is copied while the lock is held, so the caller's copy is unaffected by a later
        // change.
        if (!cache().languages.empty()) return cache().languages;
    }
    return Locale::preferredLanguages();
}

// Follows the first preferred language, whether or not a table exists for it.
std::string localizedDecimal(double value, int fractionDigits) {
    const std::vector<std::string> languages = LocalizedStrings::preferredLanguages();
    return Locale::formattedDecimal(value, fractionDigits, languages.empty() ? "en" : languages.front());
}

namespace {

// The value and the number of decimals of a plain number: an optional minus sign, digits and,
// after one of the marks allowed, at least one more digit.
struct PlainDecimal {
    double value;
    int fractionDigits;
};

// For "-29.97" the whole part starts at index 1 and the fraction at index 4, which gives 2
// decimals. Digits are required on both sides of the mark, so ".5" and "5." are refused.
std::optional<PlainDecimal> plainDecimal(const std::string& text, const std::string& marks) {
    std::size_t i = !text.empty() && text.front() == '-' ? 1 : 0;
    const std::size_t whole = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == whole) return std::nullopt;
    int fractionDigits = 0;
    if (i < text.size() && marks.find(text[i]) != std::string::npos) {
        const std::size_t fraction = ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        fractionDigits = static_cast<int>(i - fraction);
        if (fractionDigits == 0) return std::nullopt;
    }
    // Anything left over refuses the text, such as the second mark in "1,234.5" or the colon in
    // "16:9".
    if (i != text.size()) return std::nullopt;
    const std::optional<double> value = Locale::decimalFromString(text);
    if (!value) return std::nullopt;
    return PlainDecimal{*value, fractionDigits};
}

}  // namespace

std::string localizedDecimalText(const std::string& portable) {
    // Only a point is allowed as the mark here, so "2,40" comes back unchanged.
    const std::optional<PlainDecimal> number = plainDecimal(portable, ".");
    return number ? localizedDecimal(number->value, number->fractionDigits) : portable;
}

std::string portableDecimalText(const std::string& shown) {
    const std::optional<PlainDecimal> number = plainDecimal(shown, ".,");
    if (!number) return shown;
    std::string portable = shown;
    // The check allows one mark at most, so at most one character changes. Working on the text
    // rather than the value keeps the decimals: "2,40" becomes "2.40".
    std::replace(portable.begin(), portable.end(), ',', '.');
    return portable;
}

// The chosen languages are kept; only the tables are read anew.
void LocalizedStrings::resetCache() {
    std::lock_guard lock(cache().mutex);
    cache().tables.clear();
}

}  // namespace platform
