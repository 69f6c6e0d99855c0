#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QtGlobal>

#include "platform/sys/Folders.h"
#include "platform/vb/Errors.h"

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// File operations as the program uses them. Failures throw vb::RuntimeError
// with the platform's numbers: 53 file not found, 58 file already exists,
// 61 disk full, 70 permission denied (also a read-only disk), 76 path not
// found; where the system gave a reason, the description says it.
namespace sys {

// An operating-system error number as the user reads it.
QString osErrorText(int err);
// Throws the failure of a system call on path with the system's reason err:
// 61 for a full disk, 70 for anything else (0: no reason known).
[[noreturn]] void raiseOsError(int err, const QString& path);
// Throws number (53, 58, 76, ...) with its text, naming path.
[[noreturn]] void raiseFileError(int number, const QString& path);
// What it is, as the end of a sentence naming it, in the run's language:
// "ist eine symbolische Verknüpfung", "is a named pipe (FIFO)".
QString notRegularText(NotRegular what);
// The login name of the user uid (the number where it has none).
QString ownerName(unsigned uid);
// The same as the system holds it, byte for byte.
QByteArray ownerLogin(unsigned uid);
// Whose it is, as the end of a sentence naming it, in the run's language:
// "gehört dem Benutzer maier".
QString belongsToText(unsigned uid);
// Raises 75 for a path that is not what the program may use there, in the
// run's language: "<what> <path> <problem>." ("Die Sperrdatei … ist ein
// Ordner."); problem is in the run's language.
[[noreturn]] void raiseWrongPath(const QString& whatDe, const QString& whatEn, const QString& path,
                                 const QString& problem);

bool fileExists(const QString& path);   // a file, not a folder
bool folderExists(const QString& path); // a folder, not a file

// A descriptor closed with the object (none: -1).
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& o) noexcept : fd_(o.release()) {}
    Descriptor& operator=(Descriptor&& o) noexcept
    {
        if (this != &o)
            reset(o.release());
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes the one held and holds fd.
    void reset(int fd = -1);
    // Gives it up without closing it.
    int release();

private:
    int fd_;
};

// A digest of bytes as they pass (SHA-256): what was read or written is
// known without reading the file again. A step libcrypto fails throws
// vb::RuntimeError.
class Digest {
public:
    Digest();
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;
    void add(const char* data, qsizetype size);
    QByteArray result(); // once
private:
    [[noreturn]] static void failed();
    void* ctx_;
};

// Which file it is, whatever becomes of it (written, cut, given other rights).
struct FileIdentity {
    quint64 device = 0, inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The group and permission bits a file gives others, as a replacement
// hands them on to the file it puts in place (Replacing::rights).
struct FileRights {
    unsigned group = 0;
    unsigned permissions = 0; // st_mode & 0777
    bool operator==(const FileRights&) const = default;
};
// What stands at a name as lstat sees it (no link followed), to know it
// again: a file replaced, written, cut or given other rights is another
// state.
struct FileState {
    quint64 device = 0, inode = 0;
    qint64 size = -1;
    qint64 modified = 0; // ns
    unsigned mode = 0;   // st_mode: its type and permission bits
    unsigned group = 0;
    bool operator==(const FileState&) const = default;
    FileIdentity identity() const { return {device, inode}; }
    FileRights rights() const { return {group, mode & 0777}; }
    // the same file, whatever became of it
    bool sameFile(const FileState& o) const { return identity() == o.identity(); }
};
// None when nothing stands at path. Through a held folder where path lies in one.
std::optional<FileState> fileState(const QString& path);
// The state of the file open as fd (none when fstat fails): what fileState
// of a name leading to it gives.
std::optional<FileState> descriptorState(int fd);

// What a replacement may displace at its destination's name: one of three.
// Only a name with nothing at it; anything standing there stays.
struct NothingMayStand {};
// This file, whatever became of it since (the one compared under a lock
// that kept others from writing it).
struct ThisFile {
    FileIdentity file;
};
// This file exactly as it was (size, time, mode, group): what the user
// agreed to overwrite, as it stood then.
struct ThisFileAsItWas {
    FileState state;
};
using Displaceable = std::variant<NothingMayStand, ThisFile, ThisFileAsItWas>;

// What the caller of a copy knows of the file it replaces, and learns of
// the one it puts in place.
struct Replacing {
    // The copy gets these in place of the replaced file's (as far as the
    // user may give the group).
    std::optional<FileRights> rights;
    // Where set, the copy displaces only this (ReplacementFile::displaceOnly);
    // where another file stands there, OtherFileThere is thrown.
    std::optional<Displaceable> only;
    // Set once it landed: the file put in place, from its descriptor.
    std::optional<FileState> landed;
    // The names beside the destination's that belong to whatever file
    // stands there (a database's journals: its name and each of these):
    // ReplacementFile::takeAlong.
    QByteArrayList along;
};

// Copies source over destination, replacing it. The destination is written
// as a temporary file in its folder, synced and renamed into place, so it is
// never left half-written. A read-only destination is not replaced (70); a
// replaced one keeps its mode and group, a new one gets the source's mode.
// The source is opened as openRegularFile opens: anything but a regular
// file at its name (a link, even one that leads nowhere, a folder, a FIFO)
// is refused with 75 saying what it is; 53 only when nothing is there.
// check runs on the copy's descriptor (written) once the whole copy is on
// disk, beside the source's (source), and throws to keep it from taking the
// destination's place; beforeReplace runs after it, before the copy gets a
// name beside destination (a process cut off after that has run it).
// Where the destination's name afterwards does not lead to the file checked
// (another file was renamed into its place meanwhile), the copy is put there
// once more from its descriptor; when that fails too, 75 says the file did
// not land. *digest, where given, is the digest of what was written, set
// before beforeReplace runs.
using WrittenCheck = std::function<void(int written, int source)>;
void copyFile(const QString& source, const QString& destination, const std::function<void()>& beforeReplace = {},
              const WrittenCheck& check = {});
// copyFile from a source already opened (openRegularFile), read from its
// start; fd stays open (the caller's locks on the file stay with it). What
// *replacing says is kept to, and it learns what landed. displacing runs as
// ReplacementFile::commit runs it.
void copyOpenFile(int fd, const QString& source, const QString& destination,
                  const std::function<void()>& beforeReplace = {}, const WrittenCheck& check = {},
                  QByteArray* digest = nullptr, Replacing* replacing = nullptr,
                  const std::function<void()>& displacing = {});
// An interrupted copy (the process killed) leaves its temporary file beside
// the destination. True for exactly the names copyFile gives those files.
bool isCopyLeftover(const QString& name, const QString& destination);
// Deletes such leftovers of copies to destination, and nothing else; what
// cannot be deleted stays without a message.
void removeCopyLeftovers(const QString& destination);
// The names of the regular files (no link, no folder) of folder that
// matches takes, in name order, listed through the folder's descriptor where
// it is held (and there only the user's own); none where it cannot be read.
QStringList filesWhere(const QString& folder, const std::function<bool(const QString& name)>& matches);
// Deletes the files filesWhere gives; what cannot be deleted stays without a
// message.
void removeFilesWhere(const QString& folder, const std::function<bool(const QString& name)>& matches);
// A new file in the open folder, readable and writable by the user alone:
// without a name where the file system allows it and /proc leads to it
// (nothing is left of it when the process dies); otherwise made exclusively
// under name, the mark copyFile gives its copies and six random letters or
// digits, which *temporary is set to. -1 where neither can be made (errno
// says why).
int newFileIn(int folder, const QByteArray& name, QByteArray* temporary);
// A file written in place of destination: what is written goes to a
// temporary file in destination's folder, named as copyFile names its copies
// (where the file system allows and /proc is mounted, it has no name before
// commit), and commit syncs it and renames it over destination. So
// destination is at every moment either the old or the whole new file. The folder is opened once
// (a held folder through its descriptor) and every step is taken in it.
// Uncommitted, the temporary file goes with the object. A step that fails
// leaves errno saying why.
class ReplacementFile {
public:
    explicit ReplacementFile(const QString& destination);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    // False when no temporary file can be made there.
    bool open();
    QFileDevice& file();
    // What stands at destination's name in its folder now (lstat); false
    // when nothing does or open() failed.
    bool existing(struct stat* st) const;
    // Writes out and syncs the file and runs check on its descriptor (it
    // throws to stop) while nobody but the user may write it; then gives it
    // the mode and group of the file it replaces (permissions where there is
    // none yet; in a held folder without group's and others' write rights),
    // runs beforeReplace, gives the file its temporary name (where it has
    // none yet) and renames it over destination. True only
    // when destination's name then leads to the file checked. Where another
    // file took its place meanwhile: with displaceOnly, that file stands and
    // commit fails with otherThere(); without it, the file is written there
    // afresh from its descriptor and checked again, a few times, and after
    // that notLanded().
    // displacing runs once the file stands at destination's name in place
    // of what may go (displaceOnly), before that goes; where it throws, what
    // stood there stands there again. Without displaceOnly it runs before
    // the rename, and where the file system cannot exchange, before the
    // rename after a look.
    bool commit(QFileDevice::Permissions permissions, const std::function<void()>& beforeReplace = {},
                const std::function<void(int fd)>& check = {}, const std::function<void()>& displacing = {});
    // The last commit renamed a file that was not the one checked into
    // destination's place, and could not put the checked one there.
    bool notLanded() const;
    // Why the last renewed attempt failed, where it did not only lose again.
    QString notLandedReason() const;
    // The file gets the group and permission bits of rights on commit, in
    // place of those of the file it replaces (as far as the user may give
    // the group, as there).
    void giveRights(const FileRights& rights);
    // commit displaces only what: the rename is an exchange of the file with
    // what stands at destination's name, and what it took from there is
    // compared; another file (or any, where nothing may be there) is put
    // back and commit fails with otherThere(). Where it cannot be put back,
    // it is set aside under a name of its own (setAside()). Right before the
    // exchange the temporary name is looked at: where another file took it,
    // this one is written there anew (checked again) under a name of its
    // own, and what took the old name stays there. A file system that cannot
    // exchange (a network share, some FUSE) gets a look just before a plain
    // rename: a file moved in after that look is replaced.
    void displaceOnly(const Displaceable& what);
    // The names of destination's name and each suffix (a database's
    // journals) belong to the file standing there: they go with the file
    // displaced, once displacing ran, and only while this file stands in its
    // place: each is taken to a name of its own, and removed once all are
    // taken and this file still stands there; where another file came
    // meanwhile they go back (one that came at its name stands) and that
    // file stands, as otherThere(). Where it cannot exchange, they go after
    // the look, while what may go still stands there; without displaceOnly,
    // just before the rename. A file taken from the name that is set aside
    // takes them with it, under its name and each suffix.
    void takeAlong(const QByteArrayList& suffixes);
    // Where the last commit failed as one of those names could not go (a
    // folder there, a failing disk): its path. What stood at the name stands there.
    QString staysBeside() const;
    // The last commit found another file at destination's name than it may
    // displace, and left it there.
    bool otherThere() const;
    // Where the last commit could not put back a file it took from
    // destination's name: the name it lies at now, beside destination
    // (never one that removeCopyLeftovers removes). Also where, after the
    // exchange, another file than this one stood at the name (with
    // otherThere()): the file taken, which is never removed then, and goes
    // back only where nothing stands at the name.
    QString setAside() const;
    // The names beside destination's (takeAlong) that could not go with the
    // file set aside: they stand where they stood.
    QStringList keptBeside() const;
    // The file written, as its descriptor gives it now (none before open).
    std::optional<FileState> state() const;
    // A descriptor of its own of the file written that can only read it
    // (opened anew through /proc, or by its temporary name where it has
    // one): what is handed on cannot write the file. -1 where neither
    // leads to it (errno says why).
    int readOnly() const;
    // In place of open(): the file already written at path (a name in
    // destination's folder), open as fd, is the one to rename over
    // destination. fd is taken over. False (errno EXDEV) when path lies
    // elsewhere or does not lead to fd.
    bool adopt(int fd, const QString& path);
    // The descriptor of the file written, checked and not landed, its
    // temporary name removed: the caller keeps what it holds.
    int takeDescriptor();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
// Sets the file at path (a name in destination's folder) aside beside
// destination, under the name a replacement gives a file it took from
// destination's name and could not put back; what stands at destination's
// name and each of along goes with it under that name and the suffix (where
// each one moved lies now is added to *taken). Nothing is replaced. The path it lies at
// now; empty where it could not be moved.
QString setAsideBeside(const QString& destination, const QString& path, const QByteArrayList& along = {},
                       QStringList* taken = nullptr);
// Removes the file at path (a name in destination's folder) where it is
// still file: it is taken to a copy's name of destination's first (where a
// process cut off leaves it, a start sees it as a copy's leftover), and
// removed only where what was taken is file; another file taken goes back
// to path (or stays at that copy's name where path is taken again). False
// where the file stays, true where none of it is left at path.
bool removeIfStill(const QString& path, const FileIdentity& file, const QString& destination);
// Tests: the six letters or digits of the next temporary names.
void setCopyRandomHook(std::function<QByteArray()> hook);
// Tests: runs in a replacement's commit just before the rename, with the
// folder's descriptor and the temporary name (another user's move comes there).
void setBeforeRenameHook(std::function<void(int folder, const QByteArray& temporary)> hook);
// Tests: runs just after that rename (or exchange) returned, done.
void setAfterRenameHook(std::function<void(int folder, const QByteArray& temporary)> hook);
// The text of a replacement that did not land, naming destination.
QString notLandedText(const QString& destination);
// What copyFile throws for it (75): the destination's name leads to another
// file than the one written.
class NotLanded : public vb::RuntimeError {
public:
    explicit NotLanded(const QString& destination, const QString& reason = {});
};
// What copyOpenFile throws (75) where another file than the one it may
// displace stands at destination's name (Replacing::only): that stays.
class OtherFileThere : public vb::RuntimeError {
public:
    explicit OtherFileThere(const QString& destination);
};
// What copyOpenFile throws (75) where a file it took from destination's name
// could not be put back: it lies at aside, and the copy at destination.
// kept: the names beside destination that belong to it and could not go
// with it (ReplacementFile::keptBeside). anotherStands: the copy does not
// stand at destination either, another file does (ReplacementFile::otherThere),
// and the file set aside is the one that stood there before.
class SetAside : public vb::RuntimeError {
public:
    SetAside(const QString& destination, const QString& aside, const QStringList& kept = {},
             bool anotherStands = false);
    bool anotherStands() const { return anotherStands_; }

private:
    bool anotherStands_ = false;
};
// The permissions a file made now gets: read and write for all but what the
// process's file mode mask takes away.
QFileDevice::Permissions newFilePermissions();

// Deletes a file; a read-only file is not deleted (70).
void deleteFile(const QString& path);
// Size of a file in bytes.
qint64 fileSize(const QString& path);
// A digest of the content of the file open as fd, read from its start; fd
// stays open. Empty when it cannot be read (errno says why).
QByteArray descriptorDigest(int fd);

// Reads a whole file that is a regular file of at most maxBytes bytes. A
// FIFO, a device or a folder is never read (opening one does not block), and
// a file that grows while it is read still gives no more than maxBytes.
enum class ReadOutcome { Read, Missing, NotRegular, TooLarge };
ReadOutcome readRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes);

// Parent folder of a path ("" when it has none), and its last part.
QString parentFolder(const QString& path);
QString fileName(const QString& path);

} // namespace sys
