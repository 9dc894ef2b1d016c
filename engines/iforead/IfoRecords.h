// Making and releasing the reader's records: every array of a record is made with new[] and
// released with delete[], by the reader, by the decoder of a child's answer and by free_dvd_info.
#pragma once

#include <cstddef>

#include "iforead.h"

namespace iforead {

// A title set describes at most 8 audio and 32 subpicture streams.
constexpr std::size_t kMaximumAudioStreams = 8;
constexpr std::size_t kMaximumSubpictureStreams = 32;

// Zeroed records, or nullptr for a count of 0.
template <class T>
T* allocateRecords(std::size_t count) {
    if (count == 0) return nullptr;
    return new T[count]();
}

void releaseTitle(IFOTitle& title);
// Releases the record and every title in it; nullptr is ignored.
void releaseDVDInfo(IFODVDInfo* info);

}  // namespace iforead
