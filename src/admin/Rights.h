#pragma once

// Work done with less than root's rights: in a child process that has given
// root up for good before the work runs. Every command runs SQLite only so,
// as a member of the installation's group at most (or as the user, on the
// user's own files): a hard link, a journal or a super-journal a member put
// in a folder the group may write can then make it do no more than the
// member could.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/types.h>

namespace admin {

// Whose rights a child takes: real, effective and saved ids, and the
// supplementary groups (nothing else).
struct Rights {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

// The user nobody with the group gid alone (the group of nobody where gid
// is 0): no more than any member of the group may do.
Rights nobodyWithGroup(gid_t gid);
// The user login with the user's own groups.
Rights userRights(const std::string& login);

// What the child said where it failed, or died.
struct ChildFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs work in a forked child with rights and nothing of root's but keep
// (descriptors root opened: held folders, files handed to it) and the
// standard three; gives back what work returned. Before work runs, the
// child closes every other descriptor, gives up the supplementary groups,
// the group and user ids (real, effective, saved), every capability
// (the bounding set too) and any new privileges through an exec, and checks
// each: no descriptor beyond those kept, the ids and groups exactly those
// given, no capability permitted, effective, ambient or to be had back, no
// new privileges. Where any of it did not hold, or work threw (or failed:
// fail()), ChildFailed with what it said; work never runs with more than
// rights.
std::string asChild(const Rights& rights, const std::vector<int>& keep, const std::function<std::string()>& work);

// work with the user login's rights: here where the user runs the command,
// in a child with the user's rights where root does it for the user. What it
// threw ends the command.
void withUsersRights(const std::string& login, const std::function<void()>& work);

// Tests: the system calls the child gives its rights up with, to see each
// check refuse a step that did not take. Null: the system's own.
struct DropCalls {
    int (*closeFrom)(int low, int high); // closes the descriptors low..high
    int (*setGroups)(size_t count, const gid_t* groups);
    int (*setGid)(gid_t r, gid_t e, gid_t s);
    int (*setUid)(uid_t r, uid_t e, uid_t s);
    int (*noNewPrivileges)();
    int (*dropCapabilities)(); // empties the permitted, effective and ambient sets
};
void setDropCallsForTests(const DropCalls* calls);

} // namespace admin
