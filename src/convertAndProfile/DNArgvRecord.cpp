/*
 * Allocates, fills, prints and frees the argument vector of one engine run, and turns frame-rate
 * texts into the rational form the engine takes. A record gets every buffer when it is created;
 * appending copies a text into the buffer at argc and then advances argc. Freeing sets the buffer
 * pointers to null, which both appending and reading check, so a freed record takes and yields no
 * arguments. The rate conversion shares no state with the records: it trims the text, looks it up
 * in a table and only then works out a fraction.
 */
#include "convertAndProfile/DNArgvRecord.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <utility>

#include "Utilities/DNLogger.h"
#include "platform/foundation/FileManager.h"

// After an explicit DNFreeArgvRecord this finds null pointers and an empty file list, so freeing
// by hand and then destroying the record releases nothing twice.
DNArgvRecord::~DNArgvRecord() {
    DNFreeArgvRecord(this);
}

std::vector<std::string> DNArgvRecord::arguments() const {
    std::vector<std::string> used;
    // Freeing leaves argc as it was but sets the pointers to null, so the null test is what stops
    // this loop on a freed record.
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) used.emplace_back(argv[i]);
    return used;
}

DNArgvRecordPtr DNCreateArgvRecord() {
    auto record = std::make_unique<DNArgvRecord>();
    // The trailing parentheses zero-fill the buffer, so an unused argument reads as an empty text.
    // Should an allocation throw, the record's destructor frees the buffers made so far, as the
    // remaining pointers are still null.
    for (char*& buffer : record->argv) buffer = new char[MaxCharLength]();
    return record;
}

int DNFreeArgvRecord(DNArgvRecord* record) {
    if (record == nullptr) return 0;
    for (char*& buffer : record->argv) {
        delete[] buffer;
        buffer = nullptr;
    }
    for (const std::string& path : record->temporaryFiles) platform::FileManager::removeItem(path);
    // Cleared so that a second call cannot remove a file that has since been created at the same
    // path.
    record->temporaryFiles.clear();
    return 0;
}

bool DNAppendArgvArgument(DNArgvRecord& record, std::string_view text) {
    // A text of 2047 bytes is the longest that fits, as the last byte is kept for the terminating
    // zero.
    if (text.size() >= static_cast<std::size_t>(MaxCharLength)) return false;
    if (text.find('\0') != std::string_view::npos) return false;
    // Refuses at argc 127, so argv[argc] is still an existing buffer after the last accepted
    // argument.
    if (record.argc < 0 || record.argc + 1 >= MaxArguNumber) return false;
    char* buffer = record.argv[record.argc];
    if (buffer == nullptr) return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    ++record.argc;
    return true;
}

void DNLogArgvRecord(const DNArgvRecord* record) {
    if (record == nullptr) {
        DNLog("%s", "construc arguments failed, exit....");
        return;
    }
    std::string line;
    for (const std::string& argument : record->arguments()) line += argument + " ";
    // The line goes in as a value and not as the format, since a path may hold percent signs.
    DNLog("%s", line.c_str());
}

void DNPrintArgvRecord(const DNArgvRecord* record) {
    if (record == nullptr) return;
    const std::string stars(82, '*');
    std::printf("%s\nargument count: %d\n\n", stars.c_str(), record->argc);
    for (const std::string& argument : record->arguments()) std::printf("%s ", argument.c_str());
    std::printf("\n%s\n", stars.c_str());
}

namespace {

constexpr const char* kDefaultRate = "24000/1001";

// The rates the builders have always written this way; the 1000/1001 rates as fractions.
constexpr std::pair<const char*, const char*> kFrameRates[] = {
    {"12", "12"},
    {"15", "15"},
    {"23.97", "24000/1001"},
    {"23.976", "24000/1001"},
    {"24", "24"},
    {"25", "25"},
    {"29.97", "30000/1001"},
    {"29.976", "30000/1001"},
    {"30", "30"},
    {"59.97", "60000/1001"},
    {"59.976", "60000/1001"},
};

// "25.000" becomes "25", "29.970" becomes "29.97"; a text without a point is kept.
std::string normalisedRate(std::string rate) {
    // Without this test "30" would lose its zero and become "3". Fractions such as "30000/1001"
    // also leave here untouched.
    if (rate.find('.') == std::string::npos) return rate;
    while (!rate.empty() && rate.back() == '0') rate.pop_back();
    if (!rate.empty() && rate.back() == '.') rate.pop_back();
    return rate;
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Digits without leading zeros, at most 12 of them so that the arithmetic below cannot overflow.
bool parseWhole(std::string_view text, std::uint64_t& value) {
    if (!allDigits(text)) return false;
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    // Twelve digits times the largest scale of 1,000,000 stays below 10^18, which fits in 64 bits.
    if (text.size() > 12) return false;
    value = 0;
    for (char c : text) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    return true;
}

std::string fraction(std::uint64_t numerator, std::uint64_t denominator) {
    // The denominator must not be zero: callers check it or pass 1001 or a power of ten. Reducing
    // turns 50/2 into "25" and 125/10 into "25/2".
    std::uint64_t divisor = std::gcd(numerator, denominator);
    numerator /= divisor;
    denominator /= divisor;
    if (denominator == 1) return std::to_string(numerator);
    return std::to_string(numerator) + "/" + std::to_string(denominator);
}

// A rate the table does not hold, as the engine's exact rational; empty when the text is no rate.
std::string exactRate(const std::string& rate) {
    std::size_t slash = rate.find('/');
    if (slash != std::string::npos) {
        std::uint64_t numerator = 0, denominator = 0;
        if (!parseWhole(std::string_view(rate).substr(0, slash), numerator) ||
            !parseWhole(std::string_view(rate).substr(slash + 1), denominator) || numerator == 0 ||
            denominator == 0)
            return {};
        return fraction(numerator, denominator);
    }
    std::size_t point = rate.find('.');
    std::string_view whole = std::string_view(rate).substr(0, point);
    std::string_view decimals =
        point == std::string::npos ? std::string_view() : std::string_view(rate).substr(point + 1);
    // A text such as ".5" counts as 0.5.
    if (whole.empty()) whole = "0";
    if (point != std::string::npos && !allDigits(decimals)) return {};
    if (decimals.size() > 6) decimals = decimals.substr(0, 6);  // finer than any clock the engine keeps
    std::uint64_t integral = 0, fractional = 0, scale = 1;
    if (!parseWhole(whole, integral)) return {};
    if (!decimals.empty() && !parseWhole(decimals, fractional)) return {};
    for (std::size_t i = 0; i < decimals.size(); ++i) scale *= 10;
    std::uint64_t numerator = integral * scale + fractional;
    if (numerator == 0) return {};
    // Whole rates must skip the broadcast test: a whole n lies n/1001 from its 1000/1001 rate, so
    // 1 to 7 would fall within the tolerance, and "5" would become "5000/1001".
    if (fractional != 0) {
        // Broadcast rates are written rounded ("59.94"); they mean n × 1000/1001.
        double value = static_cast<double>(numerator) / static_cast<double>(scale);
        // For "59.94" the product is 59.99994, which rounds to 60; 60000/1001 is about 59.94006,
        // well within 0.007, so the answer is "60000/1001". For "12.5" the base is 13 and
        // 13000/1001 is about 12.987, too far off, so the exact fraction is used. The test for a
        // base of at least 1 keeps a tiny rate such as "0.005" from becoming zero.
        double base = std::round(value * 1.001);
        if (base >= 1 && std::fabs(value - base * 1000.0 / 1001.0) < 0.007)
            return fraction(static_cast<std::uint64_t>(base) * 1000, 1001);
    }
    return fraction(numerator, scale);
}

}  // namespace

std::string DNFrameRateToRational(const std::string& rate) {
    std::string normalised = normalisedRate(rate);
    // The table must be asked before the arithmetic: "59.97" is too far from 60000/1001 for the
    // tolerance and would come out as "5997/100".
    for (const auto& [key, value] : kFrameRates) {
        if (normalised == key) return value;
    }
    std::string exact = exactRate(normalised);
    return exact.empty() ? kDefaultRate : exact;
}
