// What the user is told about a folder the program hands to the desktop or writes into: a folder
// no file manager could show, and an output folder that takes no files. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace platform {
class Window;
}

// Asks the desktop to show the folder. When nothing shows it (no opener, or the opener ends in
// failure), the log says so and an alert gives the path as text to select and copy; it hangs from
// the window while that is open, else it is modal. With `alertShown`, the alert comes only while
// it holds false and sets it: a caller that asks on its own at every batch's end tells the user
// once, and after that only the log hears of it.
void DNOpenFolderOrShowItsPath(const std::string& folder, const std::weak_ptr<platform::Window>& window,
                               std::shared_ptr<bool> alertShown = nullptr);

// Whether new files can be made in the folder: the mode bits say little for root or on a
// read-only mount, so the folder is asked directly.
bool DNFolderTakesNewFiles(const std::string& folder);

// A folder just chosen for output that takes no files is refused with an alert on the window;
// true when it was refused.
bool DNRefuseUnwritableOutputFolder(const std::string& folder, platform::Window* window);

// The same check just before a recording or download into the folder starts, since a stored folder
// may have gone read-only or full of other things since it was chosen: a missing folder is made
// first, as the writers would make it anyway.
bool DNRefuseOutputFolderBeforeStart(const std::string& folder, platform::Window* window);
