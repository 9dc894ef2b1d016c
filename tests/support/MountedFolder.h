// A folder whose writes fail for real, for the tests of what the program does then: a small
// filesystem mounted over it, nearly full (writes fail with "no space left") or read-only. The
// filesystem is mounted in the mount namespace of a helper process of its own, made inside a user
// namespace where the machine allows one (no privilege needed) and else where the process may
// mount; the test and the program under test reach it through /proc/PID/root, so that neither
// needs a privilege or a namespace. The helper ends, and the filesystem with it, when the object
// goes. This code stays free of the test framework.
#pragma once

#include <cstddef>
#include <string>

namespace vantrel::testing {

class MountedFolder {
public:
    // A filesystem of `size` bytes over `folder` (which exists), all but `freeBytes` of it taken
    // by a file named "filler".
    static MountedFolder nearlyFull(const std::string& folder, std::size_t size, std::size_t freeBytes);
    // A read-only filesystem over `folder`. Where nothing can be mounted, a user other than root
    // gets the folder with its write permission taken away instead, which refuses writes as well
    // (with another error); weakerForm() then says so.
    static MountedFolder readOnly(const std::string& folder);

    MountedFolder(MountedFolder&& other) noexcept;
    MountedFolder& operator=(MountedFolder&&) = delete;
    ~MountedFolder();

    // Empty when the folder is in place, else why it could not be made.
    const std::string& whyNot() const { return whyNot_; }
    // The folder as the test and the program under test write into it.
    const std::string& path() const { return path_; }
    // Empty when the folder is what was asked for, else what stands in for it and why.
    const std::string& weakerForm() const { return weakerForm_; }

private:
    MountedFolder() = default;
    void mount(const std::string& folder, unsigned long flags, const std::string& options);

    int hold_ = -1;  // the helper lives until this pipe closes
    std::string path_;
    std::string whyNot_;
    std::string weakerForm_;
};

}  // namespace vantrel::testing
