// A cheap look at XML property-list bytes before they reach the parser, which follows nesting
// recursively: damaged or hostile input could otherwise nest deep enough to overflow the stack.
#pragma once

#include <string_view>

namespace platform::detail {

// XML form: true when arrays and dictionaries nest at most maxDepth deep. The count errs on the
// deep side: tags inside comments and CDATA sections are counted when they open a container and
// ignored when they close one, so no reading of those sections can nest deeper than counted.
bool xmlPropertyListWithinLimits(std::string_view bytes, int maxDepth);

}  // namespace platform::detail
