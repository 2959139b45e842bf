#pragma once
// Opening a path beneath a directory descriptor so that the kernel keeps it there: links
// may lead anywhere below the directory, never outside it, whatever is swapped in while
// the path is being resolved.
#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/fd_io.h"

#include <vector>

namespace vorn::platform {

// The non-empty parts of a path between its separators ('/' on the host, '\\' in DOS).
std::vector<std::string> PathComponents(std::string_view path, char separator);

// `relative` is '/'-separated without a leading '/' ("" or "." is the directory itself).
// `rootText` is the directory's canonical host path: an absolute link that names a place
// below it is followed there. `flags` and `mode` as for openat(); an invalid descriptor
// (errno set, EXDEV for a path that would leave) when it cannot be opened.
UniqueFd OpenBeneath(int rootFd, const std::string& rootText, std::string_view relative, int flags, mode_t mode = 0);
// The same by a walk of our own, component by component with O_NOFOLLOW: what kernels
// without openat2 use, and absolute links that stay beneath the directory.
UniqueFd OpenBeneathByWalk(int rootFd, const std::string& rootText, std::string_view relative, int flags,
                           mode_t mode = 0);

}  // namespace vorn::platform
