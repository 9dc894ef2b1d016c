// The conversion manager: runs one media node of the list through its conversion engine, to the
// end, on the calling thread. It fills the encoder configuration from the settings, picks the
// engine, finds the profile's argument builder, runs the vector through the engine adapter, relays
// the engine's events and log lines, and scales the engine's progress over the runs of an item (a
// file group is converted member by member and then joined).
//
// Each call works its item out once, into a job of its own, and then runs it.
//
// Threads: DNVideoZadodededStart runs on the batch's conversion thread and blocks it until the
// item is done; only one call runs at a time. DNVideoZadodededStop and DNVideoZadodededProgress
// are called from the main thread while it runs. One process-wide lock guards what the manager
// keeps between calls and which job is running; the job's own lock is taken inside it, and the
// adapters' locks only ever inside those. The event callback is called on the engine's threads,
// without any of these locks held.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "convertAndProfile/encoder/DNConvertFailure.h"
#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"
#include "convertAndProfile/encoder/DNEncodeProgress.h"

class DNProfile;
class NXBasicMediaNode;

// The engine that runs a vector.
enum DNEngineType : std::int32_t {
    DNEngineDiscCore = 0,
    DNEngineStreamDump = 1,
    DNEngineISOBackup = 2,
    DNEngineDVD2MKV = 3,
    DNEngineDAZuruziv = 4,
};

// What the current item is.
enum DNConvertRunMode : std::int32_t {
    DNConvertModeNone = 0,
    DNConvertModeFile = 1,
    DNConvertModeDVDTitle = 2,
    DNConvertModeGroup = 3,  // members one by one, then the join
};

// Receives every engine event: the owner given to DNVideoZadodededStart, and the code.
using DNConvertEventCallback = void (*)(void* owner, std::int32_t code);

// Converts the node (a slideshow as the movie it was rendered to): 0 when the item was converted;
// -1 when the manager refused it (another call is running) or failed it (reason logged and kept
// for DNVideoZadodededLastFailure: no output folder, no source file, a slideshow not rendered yet,
// no builder, a builder that could not build, a failing group member, a stop before the run);
// any other value is the engine's own result. An output that lacks a stream the profile promises
// or misses the length of the source or trim by more than a second fails the item too (-1). A run
// that did not succeed leaves no output behind, but never removes a file that was there before it.
// A profile that asks for two passes runs each file and title twice, the first time for the
// encoder's statistics only. A DVD node converts its title at the title index (its position in
// the node's list) on the disc engine, or a backup engine; merged DVD titles (title index -1) are
// converted one by one and joined, and none of their files stays behind. The title index is 0 for
// files, slideshows and file groups. Blocks until the item is done.
std::int32_t DNVideoZadodededStart(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                   DNConvertEventCallback callback, void* owner);
// Why the last call of DNVideoZadodededStart did not convert its item: the missing source or
// output folder, the profile, the builder, the engine, or what the converter said (a full disk among
// it). Empty after a success or a stop. Read it on the thread that made the call, after it returned.
DNConvertFailure DNVideoZadodededLastFailure();
// Asks the running engine to stop; no further run of the item starts. Nothing when idle.
void DNVideoZadodededStop();
// The length in seconds of the video the disc engine converts; 0 while another engine runs or
// none does.
std::int32_t DNVideoZadodededVideoLength();
// Whether the DVD profile's output holds one title only (sound extraction, the backups): merged
// titles under it are converted one by one, not joined.
bool DNProfileConvertsTitlesOneByOne(const DNProfile& profile);
// Whether the DVD profile's output is an image of the whole disc: however many titles are ticked,
// the disc is backed up once.
bool DNProfileBacksUpWholeDisc(const DNProfile& profile);
// Fills the record for the running item. Between items it holds the last item's values: 100
// percent once it was converted. The percent never falls back during one item.
void DNVideoZadodededProgress(DNEncodeProgress* record);

// The relays given to the engine adapters: events are counted and passed on to the caller's
// callback; log lines go to the log with a tab in front, except the engine's periodic
// "frame=" status lines.
void DNConvertEventRelay(void* userData, std::int32_t code);
void DNConvertLogRelay(const char* line);

// The overall percent of a group item on the general converter engine, from the engine's percent
// of the current run and the number of runs begun (startedCount): the members share the first 98
// percent and the join the last 2. partCount is the number of members plus one.
float DNGroupProgress(std::int32_t partCount, std::int32_t startedCount, float percent);
// The overall percent of an item whose runs share the percent equally (the two passes of a file
// or a title): run startedCount of partCount at the engine's percent. 50 % of the first of two
// passes is 25, of the second 75.
float DNPassProgress(std::int32_t partCount, std::int32_t startedCount, float percent);
// The seconds of a merged item converted so far, from the running engine's own seconds: the members
// before the running one (each in passCount runs) count whole, and the join has them all. Without
// member lengths the engine's seconds stand.
std::int32_t DNGroupConvertedTime(const std::vector<std::int32_t>& memberSeconds, std::int32_t passCount,
                                  std::int32_t startedCount, std::int32_t runSeconds);
