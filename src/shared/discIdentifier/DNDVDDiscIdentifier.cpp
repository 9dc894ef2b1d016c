/*
 * Turns a DVD folder into a 64-bit number by running one CRC over a sorted listing of VIDEO_TS and
 * then over the start of two information files. Whatever can fail happens before the first output
 * word is written, so a result of 0 leaves the caller's words as they were. The order, width and
 * byte layout of what goes into the CRC are part of the identifier: changing one of them gives the
 * same disc another number. The lookup table is computed at compile time and never written
 * afterwards.
 */
#include "shared/discIdentifier/DNDVDDiscIdentifier.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Each entry is what one byte becomes after eight steps of the reflected CRC, low bit first. Entry
// 128, for example, shifts down to 1 in seven steps, and the eighth leaves the polynomial itself.
constexpr std::array<std::uint64_t, 256> makeTable() {
    std::array<std::uint64_t, 256> table{};
    for (std::uint64_t i = 0; i < 256; ++i) {
        std::uint64_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ 0x92C64265D32139A4ULL : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<std::uint64_t, 256> crcTable = makeTable();

// Seconds from 1601-01-01 00:00:00 UTC to the Unix epoch.
constexpr std::int64_t secondsFrom1601To1970 = 11644473600LL;

struct Entry {
    std::string name;
    std::uint64_t time100ns = 0;
    std::uint32_t size = 0;
};

bool describe(const std::string& path, Entry& entry) {
    struct statx facts {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &facts) != 0) return false;
    // Not every file system keeps a birth time; the status change is the nearest it has.
    const struct statx_timestamp& stamp = (facts.stx_mask & STATX_BTIME) ? facts.stx_btime : facts.stx_ctime;
    // The stamp's fraction of a second is left out, so times count in whole seconds; the Unix
    // epoch itself becomes 116444736000000000.
    std::int64_t seconds = stamp.tv_sec + secondsFrom1601To1970;
    entry.time100ns = static_cast<std::uint64_t>(seconds) * 10000000ULL;
    // Only the low 32 bits count: a file of 5 GiB enters as 1073741824.
    entry.size = static_cast<std::uint32_t>(facts.stx_size);
    return true;
}

bool readStart(const std::string& path, std::vector<unsigned char>& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    bytes.resize(65536);
    // A file shorter than 64 KiB shrinks the buffer to what was read, so no padding enters the
    // CRC.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return !std::ferror(file.get());
}

// Shifting the bytes out makes the result independent of the machine's byte order: 0x0102 in four
// bytes is 02 01 00 00. The count may be at most 8, the size of the buffer.
void appendLittleEndian(std::uint64_t& crc, std::uint64_t value, int byteCount) {
    unsigned char bytes[8];
    for (int i = 0; i < byteCount; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    crc = DNDVDCRC64Update(crc, bytes, static_cast<std::size_t>(byteCount));
}

int identify(std::uint32_t* words, const std::string& folder) {
    const std::string videoTS = folder + "/VIDEO_TS";
    std::vector<Entry> entries;
    {
        std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(videoTS.c_str()), &closedir);
        if (!listing) return 0;
        while (const dirent* item = readdir(listing.get())) {
            std::string name = item->d_name;
            if (name == "." || name == "..") continue;
            Entry entry;
            entry.name = name;
            // One entry that cannot be described fails the whole disc, since leaving it out would
            // give a different identifier.
            if (!describe(videoTS + "/" + name, entry)) return 0;
            entries.push_back(std::move(entry));
        }
    }
    if (entries.empty()) return 0;

    std::vector<unsigned char> manager, firstSet;
    if (!readStart(videoTS + "/VIDEO_TS.IFO", manager)) return 0;
    if (!readStart(videoTS + "/VTS_01_0.IFO", firstSet)) return 0;

    // The listing order of the file system must not change the identifier.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    std::uint64_t crc = DNDVDCRC64Initial;
    for (const Entry& entry : entries) {
        appendLittleEndian(crc, entry.time100ns, 8);
        appendLittleEndian(crc, entry.size, 4);
        // The name's closing zero byte is included and marks where it ends and the next entry's
        // time begins.
        crc = DNDVDCRC64Update(crc, entry.name.c_str(), entry.name.size() + 1);
    }
    crc = DNDVDCRC64Update(crc, manager.data(), manager.size());
    crc = DNDVDCRC64Update(crc, firstSet.data(), firstSet.size());
    words[0] = static_cast<std::uint32_t>(crc);
    words[1] = static_cast<std::uint32_t>(crc >> 32);
    return 1;
}

}  // namespace

std::uint64_t DNDVDCRC64Update(std::uint64_t crc, const void* bytes, std::size_t size) {
    const auto* data = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) crc = (crc >> 8) ^ crcTable[(crc ^ data[i]) & 0xFF];
    return crc;
}

int DNDVDDiscIdentifier(std::uint32_t* words, const char* folder) {
    if (!words || !folder) return 0;
    try {
        return identify(words, folder);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
