#include "admin/Admin.h"
#include "admin/Rights.h"
#include "common/InChild.h"
#include "common/WithoutProc.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <string>
#include <fstream>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// What the child is: its ids, its groups, its new privileges and the
// descriptors open in it.
std::string childState()
{
    uid_t r, e, s;
    gid_t gr, ge, gs;
    ::getresuid(&r, &e, &s);
    ::getresgid(&gr, &ge, &gs);
    std::string said = "uid=" + std::to_string(r) + "," + std::to_string(e) + "," + std::to_string(s) +
                       " gid=" + std::to_string(gr) + "," + std::to_string(ge) + "," + std::to_string(gs) +
                       " groups=" + std::to_string(::getgroups(0, nullptr)) +
                       " nnp=" + std::to_string(::prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0)) + " fds=";
    DIR* d = ::opendir("/proc/self/fd");
    while (const dirent* f = ::readdir(d))
        if (f->d_name[0] != '.' && std::atoi(f->d_name) != ::dirfd(d))
            said += std::string(f->d_name) + ";";
    ::closedir(d);
    return said;
}

class RightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "not root: no rights to give up";
        nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
    }
    void TearDown() override { admin::setDropCallsForTests(nullptr); }
    const passwd* nobody = nullptr;
};

} // namespace

// The child runs with the member's ids alone (real, effective, saved), no
// supplementary group, no new privileges, and of root's descriptors only
// the one handed to it: a file of root's the parent holds open without
// close-on-exec is not open in the child.
TEST_F(RightsTest, TheChildHasTheMembersIdsAndOnlyTheDescriptorsHandedToIt)
{
    QTemporaryDir tmp;
    const int handed = ::open(tmp.filePath("handed").toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const int rootsOwn = ::open(tmp.filePath("roots").toLocal8Bit().constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(handed, 0);
    ASSERT_GE(rootsOwn, 0);
    const admin::Rights member = admin::nobodyWithGroup(4242);
    const std::string said = admin::asChild(member, {handed}, childState);
    const std::string n = std::to_string(nobody->pw_uid);
    EXPECT_EQ(said.substr(0, said.find(" fds=")),
              "uid=" + n + "," + n + "," + n + " gid=4242,4242,4242 groups=0 nnp=1");
    const std::string fds = said.substr(said.find(" fds=") + 5);
    EXPECT_NE(fds.find(std::to_string(handed) + ";"), std::string::npos) << fds;
    EXPECT_EQ(fds.find(";" + std::to_string(rootsOwn) + ";"), std::string::npos) << fds;
    EXPECT_EQ(fds.rfind(std::to_string(rootsOwn) + ";", 0), std::string::npos) << fds;
    ::close(handed);
    ::close(rootsOwn);
}

// A user's rights are the user's with the user's own groups.
TEST_F(RightsTest, AUsersRightsAreTheUsersWithTheUsersGroups)
{
    const admin::Rights r = admin::userRights("nobody");
    EXPECT_EQ(r.uid, nobody->pw_uid);
    EXPECT_EQ(r.gid, nobody->pw_gid);
    const std::string said = admin::asChild(r, {}, childState);
    EXPECT_NE(said.find("nnp=1"), std::string::npos) << said;
}

// What the work threw comes back as the child's failure.
TEST_F(RightsTest, WhatTheWorkThrowsIsTheChildsFailure)
{
    try {
        admin::asChild(admin::nobodyWithGroup(4242), {}, []() -> std::string { throw std::runtime_error("kaputt"); });
        FAIL() << "no failure";
    } catch (const admin::ChildFailed& e) {
        EXPECT_STREQ(e.what(), "kaputt");
    }
}

// A command's fail() in the child comes back as what it said, said once, by
// the parent: not as the child's exit status, nor by the child on stderr.
TEST_F(RightsTest, AFailInTheChildIsWhatTheChildSaid)
{
    testing::internal::CaptureStderr();
    std::string what = "no failure";
    try {
        admin::asChild(admin::nobodyWithGroup(4242), {}, []() -> std::string { admin::fail("the child's words"); });
    } catch (const admin::ChildFailed& e) {
        what = e.what();
    }
    EXPECT_EQ(what, "the child's words");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Each step of giving root up is checked in the child: a step that did not
// take (a descriptor of root's left open, a supplementary group kept, a
// saved group or user id of root's, no new privileges not set) stops the
// child before the work runs, saying which.
namespace fake {
int closeNothing(int, int) { return 0; }
int keepAGroup(size_t, const gid_t*)
{
    const gid_t one = 4;
    return ::setgroups(1, &one);
}
int keepSavedGid(gid_t r, gid_t e, gid_t) { return ::setresgid(r, e, 0); }
int keepSavedUid(uid_t r, uid_t e, uid_t) { return ::setresuid(r, e, 0); }
int noNoNewPrivileges() { return 0; }
int closeAll(int low, int high) { return ::close_range(unsigned(low), unsigned(high), 0); }
int setGroups(size_t n, const gid_t* g) { return ::setgroups(n, g); }
int setGid(gid_t r, gid_t e, gid_t s) { return ::setresgid(r, e, s); }
int setUid(uid_t r, uid_t e, uid_t s) { return ::setresuid(r, e, s); }
int noNewPrivileges() { return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0); }
int keepCapabilities() { return 0; }
int dropCapabilities()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
    return int(::syscall(SYS_capset, &header, none));
}
} // namespace fake

TEST_F(RightsTest, AStepThatDidNotTakeStopsTheChildBeforeTheWork)
{
    const admin::DropCalls real{fake::closeAll, fake::setGroups,       fake::setGid,
                                fake::setUid,   fake::noNewPrivileges, fake::dropCapabilities};
    struct Case {
        const char* name;
        admin::DropCalls calls;
        const char* said;
    };
    const Case cases[] = {
        {"descriptors", {fake::closeNothing, real.setGroups, real.setGid, real.setUid, real.noNewPrivileges, real.dropCapabilities},
         "root's descriptor"},
        {"groups", {real.closeFrom, fake::keepAGroup, real.setGid, real.setUid, real.noNewPrivileges, real.dropCapabilities},
         "the supplementary groups were not given up"},
        {"group id", {real.closeFrom, real.setGroups, fake::keepSavedGid, real.setUid, real.noNewPrivileges, real.dropCapabilities},
         "the ids were not given up"},
        {"user id", {real.closeFrom, real.setGroups, real.setGid, fake::keepSavedUid, real.noNewPrivileges, real.dropCapabilities},
         "the ids were not given up"},
        {"new privileges", {real.closeFrom, real.setGroups, real.setGid, real.setUid, fake::noNoNewPrivileges, real.dropCapabilities},
         "no new privileges cannot be set"},
    };
    // a descriptor of root's open without close-on-exec, as a command holds its folders
    const int rootsOwn = ::open("/", O_RDONLY | O_DIRECTORY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        admin::setDropCallsForTests(&c.calls);
        try {
            admin::asChild(admin::nobodyWithGroup(4242), {}, [] { return std::string("ran"); });
            ADD_FAILURE() << "the work ran";
        } catch (const admin::ChildFailed& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        }
    }
    ::close(rootsOwn);
    // with every step taken, the work runs
    admin::setDropCallsForTests(&real);
    EXPECT_EQ(admin::asChild(admin::nobodyWithGroup(4242), {}, [] { return std::string("ran"); }), "ran");
}

// The securebits root runs the command with are its parent's to set: with
// the fix-up of a change of ids switched off (setpriv --securebits
// +no_setuid_fixup), the ids alone leave the child every capability. The
// child gives them up all the same, the bounding set too; where that step
// did not take, it stops before the work.
namespace {

// The capability sets of this process, as the kernel shows them.
std::string capabilities()
{
    std::ifstream status("/proc/self/status");
    std::string said;
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Cap", 0) == 0 && line.rfind("CapInh", 0) != 0)
            said += line + ";";
    return said;
}

// Securebits set for the life of the object, and the old ones back after.
class Securebits {
public:
    explicit Securebits(int bits) : before_(::prctl(PR_GET_SECUREBITS, 0, 0, 0, 0))
    {
        set_ = before_ >= 0 && ::prctl(PR_SET_SECUREBITS, bits, 0, 0, 0) == 0;
    }
    ~Securebits()
    {
        if (set_)
            ::prctl(PR_SET_SECUREBITS, before_, 0, 0, 0);
    }
    bool set() const { return set_; }

private:
    int before_;
    bool set_ = false;
};

} // namespace

TEST_F(RightsTest, TheChildHasNoCapabilityWhereTheSecurebitsKeepThemThroughTheIds)
{
    const Securebits keep(SECBIT_NO_SETUID_FIXUP);
    ASSERT_TRUE(keep.set()) << "the securebits cannot be set here";
    const std::string none = "CapPrm:\t0000000000000000;CapEff:\t0000000000000000;"
                             "CapBnd:\t0000000000000000;CapAmb:\t0000000000000000;";
    for (const admin::Rights& rights : {admin::nobodyWithGroup(4242), admin::userRights("nobody")})
        EXPECT_EQ(admin::asChild(rights, {}, capabilities), none);

    const admin::DropCalls kept{fake::closeAll, fake::setGroups,       fake::setGid,
                                fake::setUid,   fake::noNewPrivileges, fake::keepCapabilities};
    admin::setDropCallsForTests(&kept);
    try {
        const std::string said = admin::asChild(admin::nobodyWithGroup(4242), {}, capabilities);
        ADD_FAILURE() << "the work ran with " << said;
    } catch (const admin::ChildFailed& e) {
        EXPECT_STREQ(e.what(), "the capabilities were not given up");
    }
}

// Where the kernel's account of the child's capabilities cannot be read
// (/proc/self/status not there, while its descriptors can still be listed),
// the child cannot show that it holds none: it stops before the work, though
// every step of giving root up took.
TEST_F(RightsTest, AChildThatCannotReadItsCapabilitiesStopsBeforeTheWork)
{
    const ChildOutcome outcome = inChild(
        [] {
            if (const QByteArray why = hideProc(); !why.isEmpty())
                return "not hidden: " + why;
            // an empty folder where the descriptors are listed
            if (::mkdir("/proc/self", 0755) != 0 || ::mkdir("/proc/self/fd", 0755) != 0)
                return QByteArray("no folder for the descriptors");
            try {
                return QByteArray::fromStdString(
                    "the work ran: " + admin::asChild(admin::nobodyWithGroup(4242), {}, [] { return std::string("ran"); }));
            } catch (const admin::ChildFailed& e) {
                return QByteArray(e.what());
            }
        },
        std::chrono::seconds(20));
    ASSERT_TRUE(outcome.done);
    if (outcome.written.startsWith("not hidden: "))
        GTEST_SKIP() << "/proc " << outcome.written.constData();
    EXPECT_EQ(outcome.written.toStdString(), "the capabilities were not given up");
}
