// platform::Object: the common root of the program's model objects, so that code which stores
// "some object" (actions, notifications, table rows) can hold any of them by shared pointer and
// recover the concrete class with a checked cast.
#pragma once

#include <memory>

namespace platform {

class Object {
public:
    virtual ~Object() = default;
};

using ObjectPtr = std::shared_ptr<Object>;

}  // namespace platform
