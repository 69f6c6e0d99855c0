#pragma once

// Has the kernel answer chosen system calls of this process with an error, as
// a file system that lacks what they ask for (a network share without
// O_TMPFILE, vfat without modes, a failing disk) answers them. The filter
// stays for the process's life: meant for a forked child (InChild.h).

#include <cerrno>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace seccomp {

struct Refusal {
    long call; // SYS_...
    int err;   // the answer
    // Where arg >= 0: only when that argument's low 32 bits have one of the
    // bits of value set (anyBit), or are value.
    int arg = -1;
    unsigned value = 0;
    bool anyBit = false;
};

// Every call that a refusal names answered with its error; the others run.
inline bool refuse(std::initializer_list<Refusal> refusals)
{
    constexpr unsigned low =
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        0;
#else
        4;
#endif
    std::vector<sock_filter> filter;
    for (const Refusal& r : refusals) {
        const bool byArg = r.arg >= 0;
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(r.call), 0, __u8(byArg ? 3 : 1)));
        if (byArg) {
            filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                                      __u32(offsetof(seccomp_data, args) + sizeof(__u64) * unsigned(r.arg) + low)));
            filter.push_back(BPF_JUMP(BPF_JMP | (r.anyBit ? BPF_JSET : BPF_JEQ) | BPF_K, r.value, 0, 1));
        }
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (__u32(r.err) & SECCOMP_RET_DATA)));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Every open of a file without a name (O_TMPFILE) answered as a network share
// (NFS, SMB) answers it; true once the kernel does.
inline bool withoutNamelessFiles()
{
    constexpr unsigned nameless = unsigned(O_TMPFILE & ~O_DIRECTORY);
    // glibc's open() is openat too: the open below proves it
    if (!refuse({{SYS_openat, EOPNOTSUPP, 2, nameless, true}}))
        return false;
    const int fd = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    return fd < 0 && errno == EOPNOTSUPP;
}

} // namespace seccomp
