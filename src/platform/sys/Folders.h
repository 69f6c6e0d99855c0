#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

#include <sys/types.h>

struct stat;

// Folders others may write, and the one open every file of the program's
// goes through.
namespace sys {

// What stands at a path where the program opens a file, when it is no
// regular file.
enum class NotRegular { None, Link, Folder, Fifo, Socket, Device, Other };
// What a file of that st_mode is where it is no regular file.
NotRegular notRegular(unsigned mode);
struct Held;

// Where a file named by its path is reached: in a held folder (HeldFolder)
// through the folder's descriptor by its last part, elsewhere by the path
// itself. The folder's descriptor stays open while this lives. name()
// points into path, which must outlive this.
class At {
public:
    explicit At(const char* path);
    ~At();
    At(const At&) = delete;
    At& operator=(const At&) = delete;
    // For the *at(2) calls: the held folder's descriptor, or AT_FDCWD.
    int folder() const;
    // The file's name in folder(): its last part ("." for the held folder
    // itself), or the whole path.
    const char* name() const { return name_; }
    bool held() const { return held_ != nullptr; }

private:
    const Held* held_ = nullptr; // counted in while this lives
    const char* name_ = nullptr;
    std::string byPath_; // a let-go folder's own name, by its path
};

// Opens path as open(2) does with flags, without following a link at its
// name and without waiting on a FIFO or a device (O_NOFOLLOW | O_NONBLOCK |
// O_CLOEXEC are added). A path whose folder is held (HeldFolder) is opened
// through the folder's descriptor, the held folder itself as ".". Gives the
// descriptor when a regular file stands there, or a folder where folderToo;
// otherwise -1 with *what saying what stands there (errno EINVAL), or None
// when the open failed as such (errno says why). The descriptor is left
// non-blocking. seen, where given, gets what fstat saw of the descriptor
// given (anything, where none is).
int openChecked(const char* path, int flags, mode_t mode, NotRegular* what, bool folderToo = false,
                struct stat* seen = nullptr);
// The same for name in the open folder folder (openat(2)'s arguments).
int openCheckedAt(int folder, const char* name, int flags, mode_t mode, NotRegular* what, bool folderToo = false,
                  struct stat* seen = nullptr);
// What openChecked adds to the flags it is given.
int openCheckedFlags();

// openChecked for a path in the program's text, with a mode for a file it
// makes: a descriptor only for a regular file (checked on the descriptor),
// otherwise -1, *what saying what stands there (errno EINVAL) or None when
// the open failed as such (errno says why).
int openRegularFile(const QString& path, int flags, NotRegular* what, unsigned mode = 0);

// stat(2) (lstat(2) unless followLink) and access(2) of path, through a held
// folder's descriptor where its folder is held.
int statChecked(const char* path, struct stat* st, bool followLink);
int accessChecked(const char* path, int mode);
// readlink(2) of path, the same way.
ssize_t readlinkChecked(const char* path, char* buffer, size_t size);
// Nothing at all stands at path, not even a link that leads nowhere.
bool nothingAt(const QString& path);
// Whether two looks at files (stat) saw one file: its device and inode.
bool sameFile(const struct stat& a, const struct stat& b);
// How a name is looked at: Followed, every link on the path followed to
// where it leads, as the kernel resolves it; NotFollowed, the name itself (a
// link there is the link), through a held folder where path lies in one.
enum class Links { Followed, NotFollowed };
// Whether path leads to the file open as fd (device and inode).
bool leadsTo(const QString& path, int fd, Links links);
// Whether two names, their links followed, lead to one file.
bool leadToOneFile(const QString& a, const QString& b);
// Removes a file by name, through a held folder's descriptor where its
// folder is held.
int unlinkChecked(const char* path);
// Renames a file by name as rename(2) does, but never over anything that
// stands at to: -1 with errno EEXIST then, and nothing is moved. Through held
// folders' descriptors where the names' folders are held. Where the file
// system cannot rename without replacing, the file is linked at to and
// unlinked at from; where it has no links either, to is looked at first
// (only for a folder nobody else writes, such as the user's own).
int renameNoReplaceChecked(const char* from, const char* to);
// The same for names in open folders (renameat2's arguments).
int renameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to);
// Whether errno err says that the file system does not know a rename flag
// (RENAME_NOREPLACE, RENAME_EXCHANGE): a network share, some FUSE.
bool renameFlagRefused(int err);

// A folder the run keeps open from the moment it was checked: every file the
// program opens in it by name (openChecked, and so sys::openRegularFile and
// SQLite's opens) is opened through this descriptor, so that no link or
// folder put on the way to it since can lead elsewhere.
//
// A library that resolves links on a path by itself (SQLite) is given the
// folder's own name for a file in it, "/.<number>/<file>" (nameOf,
// heldName), which the calls here take to the folder's descriptor without
// comparing a path: such a name stays with this folder while it is held,
// whatever is held after it; once it is let go, it stands for the file by the
// folder's path as it was when held. Nothing stands at such a name for the
// kernel, so a call that goes round this layer finds nothing there.
class HeldFolder {
public:
    // Takes fd, an open folder, and holds it under path: a file the
    // program names by path in it is reached through fd. With no path, the
    // folder is reached only by its own names (nameOf).
    HeldFolder(const QString& path, int fd);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    const QString& path() const { return path_; }
    int fd() const;
    // The name of the file file (a name without '/') in this folder for a
    // library that resolves links by itself; empty in the rare process that
    // held more folders than it has numbers for.
    QByteArray nameOf(const QByteArray& file) const;

private:
    QString path_;
    std::shared_ptr<const Held> held_;
};

// The name a library that resolves links on a path by itself (SQLite) is
// given for path: in a held folder the folder's own name for it (nameOf);
// empty when path lies in no held folder.
QString heldName(const QString& path);

// text (SQLite's words) with each held folder's own name of a file put back
// as the folder's path as it was held, as the user knows it.
QString withHeldPaths(const QString& text);

// Opens the folder name in the open folder parentFd without following a
// link at its name, and makes it first when missing, to be shared as its
// parent is: its owner may do everything in it, its group is the parent's
// and the group and others get exactly the parent's rights (the user's file
// mode mask adds nothing; where the user cannot give it the parent's group,
// its group gets what everybody gets), with the sticky bit wherever anyone
// but its owner may write it, so that every user who may write the parent
// can make a folder of their own in it and nobody can rename or remove
// another's. A set-group-id bit it takes from the parent stays. A file system
// without Unix modes keeps its own. One that is there is used as it is. path
// names it in errors: 76 when the parent is not there, 58 for a file at its
// name, 75 for a link or anything else that is no folder, 70 with the
// system's reason otherwise, also where the rights of one it made cannot be
// read or set for any other reason than a file system without modes. Gives
// its descriptor.
int sharedFolderAt(int parentFd, const QString& name, const QString& path);

// Opens the folder name in parentFd as one in which nobody but this user can
// put a file: made with mode 0700 when missing; when it is there, a real
// folder (no link) that the running user owns, from which group and others
// lose their write rights, checked and changed on its descriptor (where the
// file system is read-only or has no Unix modes, it stays as it is). Errors
// as sharedFolderAt's; another user's folder gives 75 saying so. Gives its
// descriptor; made, where given, says whether this call made the folder.
int ownFolderAt(int parentFd, const QString& name, const QString& path, bool* made = nullptr);

// The folder own in the folder shared in parent, made and checked as
// sharedFolderAt and ownFolderAt make and check them, each opened in the one
// before (parent may be reached through a link, nothing below it), and held;
// made as ownFolderAt's.
std::unique_ptr<HeldFolder> holdOwnFolder(const QString& parent, const QString& shared, const QString& own,
                                          bool* made = nullptr);

// Raises 75 naming path, what it is and its owner when anything stands at
// path (not followed if a link) that is not the running user's own: in the
// user's own folder such a file is nobody's work, and it is left as it is.
// A regular file of the user's own loses group's and others' write rights,
// checked and changed on its descriptor (a file system without Unix modes
// keeps its own; one the user may not read raises 75 saying others may write
// it). The user's own link, FIFO or folder is left to whatever opens it.
// Looked at through a held folder.
void requireOwnFile(const QString& path);

// ownFolderAt for a folder named by its path; the descriptor is closed.
void ownFolder(const QString& path);

} // namespace sys
