#pragma once

// The calls by which the program takes a name away in a folder or gives
// one (unlinkat, renameat, renameat2, linkat), met in this process just as
// it makes them: a test does what
// another process does right then, or answers in the disk's place. The
// program's own calls resolve to the ones in AtTheCall.cpp, which pass each
// on to the C library's.

#include <QString>

#include <functional>

struct NameCall {
    int folder = -1;
    const char* name = nullptr;
    const char* to = nullptr; // the new name of a rename or link; none for unlinkat
    int toFolder = -1;
    unsigned flags = 0;
    bool link = false; // linkat: name is what is linked, not taken away
    // Whether the name it takes lies in folder (by the folder's device and
    // inode, however the program reaches it).
    bool in(const QString& folder) const;
    // Whether it takes the name file in folder.
    bool takes(const QString& folder, const QString& file) const;
    // Whether it gives a name beginning with prefix in folder.
    bool gives(const QString& folder, const QString& prefix) const;
};

// While it lives, before runs ahead of each such call of the process (none
// made while it runs) and gives 0, or an errno the call then fails with
// unmade; after runs once a call made returned.
class AtTheCall {
public:
    explicit AtTheCall(std::function<int(const NameCall&)> before, std::function<void(const NameCall&)> after = {});
    ~AtTheCall();
    AtTheCall(const AtTheCall&) = delete;
    AtTheCall& operator=(const AtTheCall&) = delete;
};
