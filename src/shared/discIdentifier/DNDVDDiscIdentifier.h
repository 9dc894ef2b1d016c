// The 64-bit identifier of a DVD: a CRC-64 over the listing of its VIDEO_TS folder (birth time,
// size and name of every entry, in name order) and the start of two of its information files.
// Plain functions on the standard library and POSIX, shared by the disc identifier tool and the
// program. Safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// The register's value before the first byte.
inline constexpr std::uint64_t DNDVDCRC64Initial = ~std::uint64_t{0};

// Runs the CRC (reflected polynomial 0x92C64265D32139A4, no final XOR) over the bytes.
std::uint64_t DNDVDCRC64Update(std::uint64_t crc, const void* bytes, std::size_t size);

// Computes the identifier of the DVD whose VIDEO_TS folder lies in `folder` (UTF-8): words[0]
// receives the low 32 bits, words[1] the high 32 bits. Answers 1 on success; 0, leaving the words
// untouched, when the folder cannot be listed or is empty, or when VIDEO_TS.IFO or VTS_01_0.IFO
// cannot be opened. An entry's time is its birth time where the file system keeps one, else the
// time its status last changed.
int DNDVDDiscIdentifier(std::uint32_t* words, const char* folder);
