/*
 * Defines unlinkat, renameat, renameat2 and linkat in this process, so that a test's hooks run
 * around the C library's calls. Each wrapper packs its arguments into a NameCall and hands it to
 * met, which asks before, makes the real call and then tells after. The hooks are shared by the
 * whole process and set by AtTheCall; NameCall's methods let them pick out the call they wait for.
 */
#include "AtTheCall.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<int(const NameCall&)> before;
std::function<void(const NameCall&)> after;
// Per thread: a hook's own calls go straight through, while another thread's still reach the
// hooks.
thread_local bool running = false;

template <class Call>
int met(const NameCall& call, Call make)
{
    if (running || !before)
        return make();
    running = true;
    const int err = before(call);
    running = false;
    if (err != 0) {
        errno = err;
        return -1;
    }
    const int result = make();
    // The hook's own calls may change errno, so the real call's value is put back for the caller.
    // after also runs when the call failed.
    const int saved = errno;
    if (after) {
        running = true;
        after(call);
        running = false;
    }
    errno = saved;
    return result;
}

template <class F>
F real(const char* name)
{
    // RTLD_NEXT looks past this definition; calling the name directly would come back here without
    // end.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

bool NameCall::in(const QString& folderPath) const
{
    const QByteArray path(name);
    const qsizetype slash = path.lastIndexOf('/');
    struct stat at {
    }, wanted{};
    if (::stat(QFile::encodeName(folderPath).constData(), &wanted) != 0)
        return false;
    // The folder is what precedes the last slash: "/srv/a" gives "/srv", "/a" gives "/". A bare
    // name lies in the descriptor's folder, or in "." for AT_FDCWD.
    if (path.startsWith('/') || (folder == AT_FDCWD && slash >= 0)) {
        if (::stat(slash == 0 ? "/" : path.left(slash).constData(), &at) != 0)
            return false;
    } else if (slash >= 0 || (folder == AT_FDCWD ? ::stat(".", &at) : ::fstat(folder, &at)) != 0) {
        // A name with a slash relative to a descriptor is not resolved and counts as no match.
        return false;
    }
    return at.st_dev == wanted.st_dev && at.st_ino == wanted.st_ino;
}

bool NameCall::takes(const QString& folderPath, const QString& file) const
{
    const QByteArray path(name);
    // The cheap name comparison comes first. link is not looked at, so a linkat of this name
    // matches too.
    return path.mid(path.lastIndexOf('/') + 1) == QFile::encodeName(file) && in(folderPath);
}

bool NameCall::gives(const QString& folderPath, const QString& prefix) const
{
    if (!to)
        return false;
    // The new name is put in as name, so that in() judges the target folder.
    const NameCall given{toFolder, to};
    const QByteArray path(to);
    return path.mid(path.lastIndexOf('/') + 1).startsWith(QFile::encodeName(prefix)) && given.in(folderPath);
}

AtTheCall::AtTheCall(std::function<int(const NameCall&)> b, std::function<void(const NameCall&)> a)
{
    before = std::move(b);
    after = std::move(a);
}

AtTheCall::~AtTheCall()
{
    before = {};
    after = {};
}

extern "C" int unlinkat(int folder, const char* name, int flags) noexcept
{
    using Unlinkat = int (*)(int, const char*, int);
    static const Unlinkat call = real<Unlinkat>("unlinkat");
    return met({folder, name, nullptr, -1, unsigned(flags)}, [&] { return call(folder, name, flags); });
}

extern "C" int renameat2(int folder, const char* name, int toFolder, const char* to, unsigned flags) noexcept
{
    using Renameat2 = int (*)(int, const char*, int, const char*, unsigned);
    static const Renameat2 call = real<Renameat2>("renameat2");
    return met({folder, name, to, toFolder, flags}, [&] { return call(folder, name, toFolder, to, flags); });
}

extern "C" int renameat(int folder, const char* name, int toFolder, const char* to) noexcept
{
    using Renameat = int (*)(int, const char*, int, const char*);
    static const Renameat call = real<Renameat>("renameat");
    return met({folder, name, to, toFolder, 0}, [&] { return call(folder, name, toFolder, to); });
}

extern "C" int linkat(int folder, const char* name, int toFolder, const char* to, int flags) noexcept
{
    using Linkat = int (*)(int, const char*, int, const char*, int);
    static const Linkat call = real<Linkat>("linkat");
    return met({folder, name, to, toFolder, unsigned(flags), true}, [&] { return call(folder, name, toFolder, to, flags); });
}
