// Cheap looks at property-list bytes before they reach the parser, which follows nesting and
// references recursively and copies shared objects: damaged or hostile input could otherwise nest
// deep enough to overflow the stack, loop on itself, or multiply into billions of nodes.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::detail {

// Binary form: true when every reference is in range, there is no cycle, no string holds a NUL
// character, no path from the top object is deeper than maxDepth containers, and the tree once
// expanded has at most maxNodes nodes.
bool binaryPropertyListWithinLimits(std::string_view bytes, int maxDepth, std::uint64_t maxNodes);

// XML form: true when arrays and dictionaries nest at most maxDepth deep. The count errs on the
// deep side: tags inside comments and CDATA sections are counted when they open a container and
// ignored when they close one, so no reading of those sections can nest deeper than counted.
bool xmlPropertyListWithinLimits(std::string_view bytes, int maxDepth);

}  // namespace platform::detail
