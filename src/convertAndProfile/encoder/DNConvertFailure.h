// Why an item of a batch was not converted, in words its user can act on. The conversion manager
// and the batch driver find the reason where the failure is known; the progress sheet translates
// it and shows it when the batch is over.
#pragma once

#include <string>

struct DNConvertFailure {
    // English, and the key of its translation; a "%@" in it stands for the detail. Empty: no
    // failure.
    std::string reason;
    // The engine's own words (its last error line, an exit status), shown as they are.
    std::string detail;

    bool empty() const { return reason.empty(); }
    bool operator==(const DNConvertFailure&) const = default;
};

// The reasons.
inline constexpr const char* DNFailureDiskFull = "The disk is full.";
inline constexpr const char* DNFailureOutputFolderMissing = "The output folder does not exist.";
inline constexpr const char* DNFailureOutputFolderNotWritable = "The output folder cannot be written to.";
inline constexpr const char* DNFailureSourceMissing = "The source file is gone.";
inline constexpr const char* DNFailureSourceUnreadable = "The source file cannot be read.";
inline constexpr const char* DNFailureNoProfile = "The item has no output profile.";
// A sound-only profile asked of a source with no sound to convert.
inline constexpr const char* DNFailureNoSoundForProfile =
    "A sound-only profile needs sound, and the source has none.";
inline constexpr const char* DNFailureNoBuilder = "The output profile cannot convert this item.";
inline constexpr const char* DNFailureBuilderFailed = "The output settings do not suit this item.";
inline constexpr const char* DNFailureUnsupportedItem = "This kind of item cannot be converted.";
inline constexpr const char* DNFailureSlideshowNotRendered = "The slideshow could not be rendered.";
inline constexpr const char* DNFailureEmptyGroup = "The group has no members to convert.";
inline constexpr const char* DNFailureTitleMissing = "The disc has no such title.";
inline constexpr const char* DNFailureTitlesNotJoined =
    "This output profile cannot join titles into one file.";
inline constexpr const char* DNFailureNoTemporaryFolder = "No temporary folder could be made.";
inline constexpr const char* DNFailureEngineMissing = "The converter is missing or cannot be started.";
inline constexpr const char* DNFailureEngineKilled = "The converter stopped unexpectedly.";
inline constexpr const char* DNFailureOutputIncomplete = "The output file could not be completed.";
inline constexpr const char* DNFailureEngineError = "The converter reported an error: %@";
inline constexpr const char* DNFailureEngineStatus = "The converter failed with status %@.";
// The converter could not read the subtitle file chosen to be burnt in; the detail is its name.
inline constexpr const char* DNFailureSubtitleUnreadable = "The subtitle file %@ cannot be read.";
// The chosen subtitle stream is of a kind the converter cannot read; the detail is its number and
// kind.
inline constexpr const char* DNFailureSubtitleUnsupported =
    "Subtitle track %@ is of a kind the converter cannot read. Choose another subtitle, or none.";
// The chosen subtitle stream, to be burnt in, could not be extracted from the source; the detail
// is its number and kind.
inline constexpr const char* DNFailureSubtitleNotExtracted =
    "Subtitle track %@ could not be read from the source file. Choose another subtitle, or none.";
inline constexpr const char* DNFailureException = "The conversion failed: %@";
// The engine said it succeeded, but the converted file does not hold what was promised.
inline constexpr const char* DNFailureOutputUnreadable =
    "The converted file holds no picture or sound that can be read.";
inline constexpr const char* DNFailureOutputNoPicture = "The converted file has no picture.";
inline constexpr const char* DNFailureOutputNoSound =
    "The converted file has no sound, though the source has.";
inline constexpr const char* DNFailureOutputLength =
    "The converted file lasts %@ seconds, which is not the length of the source or its trim.";
// When nothing better is known.
inline constexpr const char* DNFailureUnknown = "The conversion failed.";
