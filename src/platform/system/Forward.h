// Declarations of platform::system's classes, for headers that only name them by pointer or
// reference; include the class's own header to use it.
#pragma once

namespace platform {

class MountWatcher;
class MountedDiscs;
class SystemInfo;
class Workspace;
struct MountedDisc;
struct SystemRoots;

}  // namespace platform
