#pragma once

// Hides /proc from this process, as a container or a chroot without it has
// none: an empty tmpfs mounted over it in a mount namespace of the process's
// own. For a forked child (InChild.h), as root.

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// Empty once /proc is hidden; otherwise why it is not.
inline QByteArray hideProc()
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=16k") != 0)
        return "no mount namespace of its own: " + QByteArray(std::strerror(errno));
    if (::access("/proc/self", F_OK) == 0)
        return "/proc still there";
    return {};
}
