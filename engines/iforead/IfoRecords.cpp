/*
 * Frees a record from the inside out: each title's stream arrays, then the titles, then the record
 * itself.
 */
#include "IfoRecords.h"

namespace iforead {

void releaseTitle(IFOTitle& title) {
    delete[] title.video;
    delete[] title.audio;
    delete[] title.subpictures;
}

void releaseDVDInfo(IFODVDInfo* info) {
    if (!info) return;
    for (uint32_t i = 0; info->titles && i < info->titleCount; ++i) releaseTitle(info->titles[i]);
    delete[] info->titles;
    delete info;
}

}  // namespace iforead
