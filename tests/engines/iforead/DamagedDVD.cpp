/*
 * Makes broken DVD folders out of an intact one by editing file contents in memory and writing
 * them to a new place. A damage is a label with an in-place edit of a byte string; makeDamagedCopy
 * applies one to the main information file and its backup alike. The edits that follow offsets
 * stored in the file check the bounds first and throw when it is too short. makeScrambledCopy
 * leaves the information files as they are and walks the packs of one video file instead.
 */
#include "DamagedDVD.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace dvd_damage {

namespace {

constexpr std::size_t kSector = 2048;

// `end` is one past the last byte needed, so an end equal to the size still passes.
void requireInside(const std::string& bytes, std::size_t end) {
    if (end > bytes.size()) throw std::runtime_error("the information file is too short to damage");
}

std::uint32_t bigEndian(const std::string& bytes, std::size_t offset, std::size_t size) {
    requireInside(bytes, offset + size);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

Damage cutTo(std::size_t length) {
    return {"cut to " + std::to_string(length) + " bytes",
            [length](std::string& bytes) { bytes.resize(length); }};
}

// The first-play chain's place is in the manager's header; its command table's place in the chain.
void flipFirstPlayCommands(std::string& bytes) {
    const std::size_t chain = bigEndian(bytes, 0x84, 4);
    // The chain stores this place relative to its own start, hence the sum.
    const std::size_t commands = chain + bigEndian(bytes, chain + 0xE4, 2);
    requireInside(bytes, commands + 1);
    // XOR with 0xFF turns over all eight bits, so the byte changes whatever it held.
    bytes[commands] = static_cast<char>(bytes[commands] ^ 0xFF);
}

// The title table's last byte, at offset 4 of the sector the header names, made about 4 GiB.
void claimHugeTitleTable(std::string& bytes) {
    const std::size_t table = bigEndian(bytes, 0xC4, 4) * kSector;
    requireInside(bytes, table + 8);
    // The size is big-endian, so this is its top byte: the result is at least 0xFF000000.
    bytes[table + 4] = static_cast<char>(0xFF);
}

std::string readBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace

const std::vector<Damage>& damages() {
    static const std::vector<Damage> all = {
        cutTo(2048),
        cutTo(3072),
        cutTo(4095),
        cutTo(4096),
        {"first-play commands flipped", flipFirstPlayCommands},
        {"title table of 4 GiB", claimHugeTitleTable},
    };
    return all;
}

std::string makeDamagedCopy(const std::string& intact, const std::string& target, const Damage& damage) {
    const fs::path from = fs::path(intact) / "VIDEO_TS";
    const fs::path to = fs::path(target) / "VIDEO_TS";
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        if (entry.path().extension() == ".VOB") continue;
        const std::string name = entry.path().filename().string();
        std::string bytes = readBytes(entry.path());
        if (name == "VIDEO_TS.IFO" || name == "VIDEO_TS.BUP") damage.apply(bytes);
        std::ofstream(to / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    return target;
}

std::string makeScrambledCopy(const std::string& intact, const std::string& target) {
    fs::copy(intact, target, fs::copy_options::recursive);
    const fs::path vob = fs::path(target) / "VIDEO_TS" / "VTS_01_1.VOB";
    std::string packs = readBytes(vob);
    int scrambled = 0;
    for (std::size_t pack = 0; pack + kSector <= packs.size(); pack += kSector) {
        // A pack header is 14 bytes plus 0 to 7 stuffing bytes, counted in the low three bits of
        // byte 13.
        const std::size_t pes = pack + 14 + (static_cast<unsigned char>(packs[pack + 13]) & 7);
        if (packs.compare(pes, 4, std::string("\0\0\1\xE0", 4)) != 0) continue;
        // 0x30 covers the two scrambling control bits; the other flags keep their values.
        packs[pes + 6] = static_cast<char>(packs[pes + 6] | 0x30);
        ++scrambled;
    }
    // Without this a copy identical to the source would pass for a scrambled one.
    if (scrambled == 0) throw std::runtime_error("the disc has no video packs to scramble");
    std::ofstream(vob, std::ios::binary | std::ios::trunc) << packs;
    return target;
}

}  // namespace dvd_damage
