// NXDVDUtilities: the optical discs mounted now, the structure of a DVD as the reader library
// (Contents/fws/libiforead.so) reports it, and the table of discs whose main title is known.
// Class operations only; each call stands alone (the reader library is opened and closed on
// every read), so they may run on any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/DNDVDTitle.h"
#include "model/NXDVDSourceInfo.h"
#include "platform/system/MountedDiscs.h"

// What a read found: the title count the reader reports and the titles made from its records.
// Both are absent when the reader library could not be used at all.
struct NXDVDStructure {
    std::optional<std::uint32_t> numberOfTitles;
    std::optional<std::vector<std::shared_ptr<DNDVDTitle>>> listOfTitles;
};

class NXDVDUtilities {
public:
    // The mounted optical discs that hold a VIDEO_TS folder, in mount-table order, as sources of
    // type 1.
    static std::vector<std::shared_ptr<NXDVDSourceInfo>> getMountedDiscs(
        const platform::SystemRoots& roots = {});

    // Reads the DVD at the path (a folder holding VIDEO_TS, the VIDEO_TS folder, an ISO image, or
    // a folder on a mounted disc, whose drive is then read). Nothing when the reader finds no DVD
    // there, or when the disc is damaged so that reading it breaks down or never ends (the reader
    // reads in a child process, so such a disc costs this process nothing); an empty structure when
    // the reader library is missing or lacks its entry point.
    // The device argument is not needed: the device is found from the path.
    static std::optional<NXDVDStructure> readDVDIFO_device(const std::string& path,
                                                           const std::string& device);
    static std::optional<NXDVDStructure> readDVDIFO_device(const std::string& path, const std::string& device,
                                                           const std::string& readerLibraryPath,
                                                           const platform::SystemRoots& roots = {});
    // The reader library in the bundle.
    static std::string readerLibraryPath();
    // What the reader is given for the path (see readDVDIFO_device).
    static std::string readerPathForPath(const std::string& path, const platform::SystemRoots& roots = {});

    // The main title's number (from 1) that the table gives for the disc name, compared without
    // regard to case; -1 when no row matches or the table cannot be read.
    static std::int32_t findMainTitleFromConfig(const std::string& discName);
    static std::int32_t findMainTitleFromConfig(const std::string& discName, const std::string& tablePath);
    // The table in the bundle's resources.
    static std::string mainTitleTablePath();
};
