#include "admin/Rights.h"

#include "admin/Admin.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <linux/capability.h>
#include <linux/close_range.h>
#include <pwd.h>
#include <set>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace admin {

namespace {

int closeFromSystem(int low, int high) { return int(::syscall(SYS_close_range, low, high, 0)); }
int setGroupsSystem(size_t n, const gid_t* g) { return ::setgroups(n, g); }
int setGidSystem(gid_t r, gid_t e, gid_t s) { return ::setresgid(r, e, s); }
int setUidSystem(uid_t r, uid_t e, uid_t s) { return ::setresuid(r, e, s); }
int noNewPrivilegesSystem() { return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0); }
// The permitted, effective and inheritable sets emptied (the ambient set
// goes with the permitted one): what a change of ids leaves where the
// securebits keep it.
int dropCapabilitiesSystem()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capset, &header, none) != 0)
        return -1;
    return ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
}

const DropCalls systemCalls{closeFromSystem,      setGroupsSystem, setGidSystem, setUidSystem, noNewPrivilegesSystem,
                            dropCapabilitiesSystem};
const DropCalls* calls = &systemCalls;

[[noreturn]] void refused(const std::string& what) { throw std::runtime_error(what); }

// The descriptors open in this process now.
std::set<int> openDescriptors()
{
    std::set<int> open;
    DIR* d = ::opendir("/proc/self/fd");
    if (!d)
        refused("the open descriptors cannot be listed (is /proc mounted?)");
    const int own = ::dirfd(d);
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] != '.' && std::atoi(e->d_name) != own)
            open.insert(std::atoi(e->d_name));
    ::closedir(d);
    return open;
}

// The bounding set emptied, while root may still do it: nothing the child
// starts can be given a capability back.
void dropBoundingSet()
{
    for (int cap = 0; ::prctl(PR_CAPBSET_READ, cap, 0, 0, 0) >= 0; ++cap)
        if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0)
            refused(std::string("root's capabilities cannot be given up: ") + std::strerror(errno));
}

// Whether the permitted, effective, ambient and bounding sets of this
// process are empty, as the kernel shows them.
bool noCapabilities()
{
    std::ifstream status("/proc/self/status");
    int seen = 0;
    for (std::string line; std::getline(status, line);) {
        for (const char* set : {"CapPrm:", "CapEff:", "CapAmb:", "CapBnd:"}) {
            if (line.rfind(set, 0) != 0)
                continue;
            if (line.find_first_not_of("0 \t", std::strlen(set)) != std::string::npos)
                return false;
            ++seen;
        }
    }
    return seen == 4;
}

// In the child: every descriptor but keep closed, root's rights given up
// for rights, and each step checked.
void giveUpRoot(const Rights& rights, std::vector<int> keep)
{
    keep.insert(keep.end(), {0, 1, 2});
    std::sort(keep.begin(), keep.end());
    keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
    int low = 0;
    for (int fd : keep) {
        if (fd > low)
            calls->closeFrom(low, fd - 1);
        low = fd + 1;
    }
    calls->closeFrom(low, ~0U >> 1);
    for (int fd : openDescriptors())
        if (!std::binary_search(keep.begin(), keep.end(), fd))
            refused("root's descriptor " + std::to_string(fd) + " is still open");

    dropBoundingSet();
    if (calls->setGroups(rights.groups.size(), rights.groups.data()) != 0 ||
        calls->setGid(rights.gid, rights.gid, rights.gid) != 0 ||
        calls->setUid(rights.uid, rights.uid, rights.uid) != 0)
        refused(std::string("root's rights cannot be given up: ") + std::strerror(errno));
    // A change of ids empties the capability sets only where the securebits
    // let it (setpriv --securebits +no_setuid_fixup keeps them all).
    if (calls->dropCapabilities() != 0 || !noCapabilities())
        refused("the capabilities were not given up");
    if (calls->noNewPrivileges() != 0 || ::prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) != 1)
        refused("no new privileges cannot be set");

    uid_t r = 0, e = 0, s = 0;
    gid_t gr = 0, ge = 0, gs = 0;
    if (::getresuid(&r, &e, &s) != 0 || ::getresgid(&gr, &ge, &gs) != 0 || r != rights.uid || e != rights.uid ||
        s != rights.uid || gr != rights.gid || ge != rights.gid || gs != rights.gid)
        refused("the ids were not given up");
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> now(size_t(std::max(n, 0)));
    if (n < 0 || ::getgroups(n, now.data()) != n)
        refused("the groups cannot be read");
    std::set<gid_t> want(rights.groups.begin(), rights.groups.end());
    std::set<gid_t> have(now.begin(), now.end());
    have.erase(rights.gid), want.erase(rights.gid); // the primary group may be listed or not
    if (have != want)
        refused("the supplementary groups were not given up");
    if (::chdir("/") != 0)
        refused("/ cannot be the child's folder");
}

void writeAll(int fd, const std::string& text)
{
    size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        at += size_t(n);
    }
}

} // namespace

void setDropCallsForTests(const DropCalls* c) { calls = c ? c : &systemCalls; }

Rights nobodyWithGroup(gid_t gid)
{
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        fail("there is no user nobody to read the databases as");
    Rights r{nobody->pw_uid, gid ? gid : nobody->pw_gid, {}};
    if (r.uid == 0 || r.gid == 0)
        fail("the user nobody is root");
    return r;
}

Rights userRights(const std::string& login)
{
    const struct passwd* pw = ::getpwnam(login.c_str());
    if (!pw)
        fail("no user '" + login + "'");
    Rights r{pw->pw_uid, pw->pw_gid, {}};
    int n = 64;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    while (::getgrouplist(login.c_str(), pw->pw_gid, groups.data(), &n) < 0)
        groups.resize(size_t(n));
    groups.resize(size_t(n));
    r.groups = groups;
    return r;
}

std::string asChild(const Rights& rights, const std::vector<int>& keep, const std::function<std::string()>& work)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        fail(std::string("no pipe to a child: ") + std::strerror(errno));
    std::fflush(nullptr); // the child's own output only from the child
    const pid_t child = ::fork();
    if (child < 0)
        fail(std::string("no child process: ") + std::strerror(errno));
    if (child == 0) {
        leaveSayingToTheParent();
        // 'S' and what the work gave, or 'E' and why not. Each built by
        // appending: GCC 12 at -O3 warns falsely (-Wrestrict) on a string
        // assigned again or prefixed in place.
        const auto says = [](char how, const std::string& what) {
            std::string r(1, how);
            r.append(what);
            return r;
        };
        std::string said;
        try {
            std::vector<int> kept = keep;
            kept.push_back(pipeFds[1]);
            giveUpRoot(rights, kept);
            said = says('S', work());
        } catch (const std::exception& e) {
            said = says('E', *e.what() ? e.what() : "failed");
        } catch (const Stop& s) {
            said = says('E', s.said.empty() ? std::string("failed") : s.said);
        } catch (...) {
            said = says('E', "failed");
        }
        std::fflush(nullptr);
        writeAll(pipeFds[1], said);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string said;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        said.append(buf, size_t(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || said.empty() || said[0] != 'S')
        throw ChildFailed(said.size() > 1 ? said.substr(1)
                                          : "the child ended with status " + std::to_string(WIFEXITED(status)
                                                                                                ? WEXITSTATUS(status)
                                                                                                : 128 + WTERMSIG(status)));
    return said.substr(1);
}

void withUsersRights(const std::string& login, const std::function<void()>& work)
{
    const Rights users = userRights(login);
    try {
        if (::geteuid() == users.uid) {
            work();
            return;
        }
        asChild(users, {}, [&] {
            work();
            return std::string();
        });
    } catch (const std::runtime_error& e) {
        fail(e.what());
    }
}

} // namespace admin
