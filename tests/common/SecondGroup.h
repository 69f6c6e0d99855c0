#pragma once

// A group other than the process's own, for a file shared by a group: root
// may give a file any group, another user one of the groups they are in.
// The process's own when the user is in no other.

#include <sys/types.h>
#include <unistd.h>

inline gid_t secondGroup()
{
    if (::geteuid() == 0)
        return ::getegid() + 100;
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != ::getegid())
            return groups[i];
    return ::getegid();
}
