// A table of edits to a node and what each must do to a builder's vector: runs that must stand in
// it unbroken, options that must be absent, and the run length.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "model/DNFileNode.h"

namespace builders_test {

using Arguments = std::vector<std::string>;

struct BuilderScenario {
    const char* name;
    float duration;  // of the node's video track
    std::function<void(DNFileNode&, DNEncoderConfig&)> edit;
    std::vector<Arguments> present;
    Arguments absent;
    int runLength;
};

// Builds every scenario's node from `makeNode` (given the duration), applies its edit and checks
// the vector the builder gives.
void expectScenarios(DNArgvAssembler builder, const std::vector<BuilderScenario>& scenarios,
                     const std::function<std::shared_ptr<DNFileNode>(float)>& makeNode);

// The parts one after another.
Arguments joined(std::initializer_list<Arguments> parts);

}  // namespace builders_test
