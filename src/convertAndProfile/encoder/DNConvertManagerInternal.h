// What the conversion manager's sources share: the dispatch by node kind, one engine run, and
// the few state changes the dispatch makes. Internal to the manager; conversion thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "convertAndProfile/encoder/DNConvertManager.h"

class DNFileGroupNode;
class DNFileNode;

namespace convert_manager {

// Converts the node by its kind; nesting level 0 is the item itself, deeper levels its members.
std::int32_t _VideoZadodeded_Start(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                   DNEncoderConfig& config, int nestingLevel);
// The file a list item or group member is converted as: a file node itself, a slideshow the movie
// it was rendered to. Null, with the reason logged, for a slideshow not rendered yet or a node of
// another kind.
std::shared_ptr<DNFileNode> fileToConvert(const std::shared_ptr<NXBasicMediaNode>& node);
// One engine run: the builder, the vector through the engine, and the output removed unless the
// run succeeded.
std::int32_t _VideoZadodeded(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                             const DNEncoderConfig& config);
// The members of the group one by one into a private temporary folder, then the join.
std::int32_t convertFileGroup(const std::shared_ptr<DNFileGroupNode>& group, std::int32_t titleIndex,
                              DNEncoderConfig& config, int nestingLevel);

void setEngineType(DNEngineType type);
// The item's mode and the number of runs its progress is spread over; only the item itself (level
// 0) sets them.
void setRunMode(int nestingLevel, DNConvertRunMode mode, std::int32_t partCount);
bool stopRequested();

// DNConvertManager+Failure.cpp: the reason of the item's failure. The first reason noted during an
// item stands; resetFailure forgets the last item's.
void resetFailure();
void noteFailure(const char* reason, std::string detail = {});
// The lines of one engine run, read for the cause of its failure.
void beginEngineRun();
void noteEngineLine(std::string_view line);
// Notes the reason of an engine run that answered `result` (not 0); a stopped run has none.
void noteEngineFailure(std::int32_t result);
// At the end of the item: no reason after a success or a stop, and some reason after a failure.
void settleFailure(std::int32_t result, bool stopped);

}  // namespace convert_manager
