// Helpers of the media-information tests: a tree flattened into lines, one per node, that read
// as the window shows them ("  key = value", two blanks per level).
#pragma once

#include <string>
#include <vector>

#include "app/mediaInfo/NXObjKV.h"

namespace infotest {

inline void flatten(const NXObjKV::Children& nodes, int depth, std::vector<std::string>& out) {
    for (const auto& node : nodes) {
        out.push_back(std::string(2 * depth, ' ') + node->key() +
                      (node->value().empty() ? "" : " = " + node->value()));
        flatten(node->children(), depth + 1, out);
    }
}

inline std::vector<std::string> lines(const NXObjKV::Children& nodes) {
    std::vector<std::string> out;
    flatten(nodes, 0, out);
    return out;
}

}  // namespace infotest
