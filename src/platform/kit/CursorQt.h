// Bridge between Cursor and Qt's cursors, for the interface kit's own files.
#pragma once

#include <QCursor>

#include "platform/kit/Forward.h"

namespace platform {

QCursor toQCursor(const Cursor& cursor);

}  // namespace platform
