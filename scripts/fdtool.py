#!/usr/bin/env python3
"""The administrator's descriptor tool: folders held from / down, files opened
without following a link and without blocking, rights changed on descriptors.

A member of the group may write the frame folder and the project folders and
could put a link or another folder at a name between a look and a change (a
chmod through a link to /etc as root), so nothing here goes by path twice.

  install BUILD FOLDER GROUP USER...
                       install.sh: every look, then every change, in this
                       one process (PROJECT from the environment)
  user BUILD LOGIN FRAME PROJECTS PROJECT [EDITOR]
                       user.sh: the user's ADMIN row, written as a member of
                       the group (as the user where the user runs it), and
                       the user's settings, as the user
  remove-user BUILD LOGIN FRAME
                       user.sh --remove: the user's ADMIN row, once nothing
                       stands at a journal name of ARCHIV.mdb, the user's
                       folder in BENUTZER and the membership of the group
  backup FOLDER DEST   every database of the installation in FOLDER copied
                       by SQLite's online backup, as a member at most, into
                       a new folder in DEST named by date and time, with
                       the installation's layout below it; root's, folders
                       0700, files 0600. What is not a regular file, a
                       database whose journal name holds anything but a
                       regular file of one name, or one held by another
                       program for the whole wait, is named and left out;
                       then the status is 1
  restore BACKUP DATABASE MAKE_SAMPLE
                       BACKUP checked as a member with the program's
                       collation and put in DATABASE's place under the
                       project's lock and SQLite's, with the installation's
                       group and 0664

SQLite never runs as root on a database in a folder the group may write:
such opens run in a child process as a member at most (as_member), and a
user's files are read as that user, through a descriptor.

Messages begin with the name of the command that runs the subcommand
(install.sh, user.sh, backup.sh, restore.sh).
"""
import errno, grp, os, pwd, stat, subprocess, sys

FLAGS = os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC
WHO = "install.sh"  # the command whose messages these are


def say(text):
    # one line per problem, whatever a member put in a name
    # a byte of a name that is no UTF-8 shown as the byte it is
    sys.stderr.write("%s: %s\n" % (WHO, "".join(
        c if c.isprintable() else "\\x%02x" % (ord(c) - 0xdc00 if 0xdc80 <= ord(c) <= 0xdcff else ord(c))
        for c in text)))


def fail(text):
    say(text)
    sys.exit(1)


def done(text):
    print("%s: %s" % (WHO, text))


def what_is(e):
    return {errno.ELOOP: "a link", errno.ENOTDIR: "not a folder", errno.ENXIO: "a socket"}.get(
        e.errno, e.strerror)


def open_in(fd, name, path, folder=True):
    try:
        return os.open(name, FLAGS | (os.O_DIRECTORY if folder else 0), dir_fd=fd)
    except OSError as e:
        if e.errno == errno.ENOENT:
            raise
        fail("%s is %s: look at who put it there, remove it and run again" % (path, what_is(e)))


def parent(path):
    """The folder path is in, held open, and path's last name."""
    names = [n for n in path.split("/") if n]
    fd, here = os.open("/", FLAGS | os.O_DIRECTORY), ""
    for name in names[:-1]:
        here += "/" + name
        fd = open_in(fd, name, here)
    return fd, names[-1]


def kind_of(st):
    if stat.S_ISLNK(st.st_mode):
        return "a link"
    if stat.S_ISDIR(st.st_mode):
        return "a folder"
    if stat.S_ISREG(st.st_mode):
        return "a file with %d names (hard links)" % st.st_nlink if st.st_nlink != 1 else "a file"
    if stat.S_ISFIFO(st.st_mode):
        return "a FIFO"
    return "a device or socket"


def change(fd, st, uid, gid, mode):
    if (uid != -1 and st.st_uid != uid) or st.st_gid != gid:
        os.fchown(fd, uid, gid)
    if stat.S_IMODE(os.fstat(fd).st_mode) != mode:
        os.fchmod(fd, mode)


def owner_name(uid):
    try:
        return pwd.getpwuid(uid).pw_name
    except KeyError:
        return str(uid)


def same(a, b):
    return a.st_dev == b.st_dev and a.st_ino == b.st_ino


def held(path):
    """The folder path, held from / down; None where it or a folder above is missing."""
    try:
        fd, name = parent(path)
        return open_in(fd, name, path)
    except FileNotFoundError:
        return None


def mount_id(fd):
    with open("/proc/self/fdinfo/%d" % fd) as f:
        for line in f:
            if line.startswith("mnt_id:"):
                return int(line.split()[1])
    fail("no mount id for a descriptor (is /proc mounted?)")


def mount_on_itself(top, it, name, path):
    """The folder held as it, name in top, a mount point of its own: nobody can
    rename or remove it then. Mounted through the descriptor, so the mount is
    on the folder that was looked at, wherever a member renamed it meanwhile;
    the name must lead to it afterwards."""
    if mount_id(it) != mount_id(top):
        return
    where = "/proc/self/fd/%d" % it
    if subprocess.run(["mount", "--bind", "--no-canonicalize", where, where], pass_fds=(it,)).returncode:
        fail("%s could not be mounted onto itself" % path)
    try:
        now = os.open(name, FLAGS | os.O_DIRECTORY, dir_fd=top)
    except OSError:
        now = None
    if now is None or not same(os.fstat(now), os.fstat(it)) or mount_id(now) == mount_id(top):
        fail("%s was renamed while it was mounted onto itself: the mount is on the folder under its new "
             "name (findmnt names it); look at who did it, unmount it and run again" % path)
    done("%s mounted onto itself" % path)


def above(path, look=""):
    names = [n for n in path.split("/") if n]
    fd, here = os.open("/", FLAGS | os.O_DIRECTORY), "/"
    for name in names + [None]:
        st = os.fstat(fd)
        below = here.rstrip("/") + "/" + name if name else None
        writable = st.st_uid != 0 or st.st_mode & 0o022
        sticky = st.st_uid == 0 and st.st_mode & stat.S_ISVTX
        child = None
        if name:
            try:
                child = open_in(fd, name, below)
            except FileNotFoundError:
                if look and (not writable or sticky):
                    return  # made by the run that changes things
                # made here where no member may make it first
                if not writable or sticky:
                    try:
                        os.mkdir(name, 0o755, dir_fd=fd)
                    except FileExistsError:
                        pass
                    child = open_in(fd, name, below)
        if writable and not (sticky and child is not None and os.fstat(child).st_uid == 0):
            if name is None:
                fail("%s must be root's and writable by nobody else: whoever may write it can "
                     "rename the frame folder" % here)
            fail("%s must be root's and writable by nobody else, or have the sticky bit over a "
                 "folder of root's (as /tmp): whoever may write it can rename %s" % (here, below))
        if name is None:
            return
        fd, here = child, below


def own(path, kind, owner, group, mode):
    fd, name = parent(path)
    folder = kind != "file"
    if kind == "new-folder":
        try:
            os.mkdir(name, 0o700, dir_fd=fd)
        except FileExistsError:
            pass
    try:
        it = open_in(fd, name, path, folder)
    except FileNotFoundError:
        fail("%s is missing" % path)
    st = os.fstat(it)
    if not (stat.S_ISDIR(st.st_mode) if folder else stat.S_ISREG(st.st_mode) and st.st_nlink == 1):
        fail("%s is %s: look at who put it there, remove it and run again" % (path, kind_of(st)))
    uid = -1 if owner == "-" else pwd.getpwnam(owner).pw_uid
    change(it, st, uid, grp.getgrnam(group).gr_gid, int(mode, 8))


JOURNALS = ("-journal", "-wal", "-shm")


def odd_journal_at(fd, name):
    """The first journal name of the database name in fd at which anything
    but a regular file of one name stands (a hard link would have SQLite
    write another file), with what stands there; None where there is
    none. Looked at, never opened: a FIFO is not waited on."""
    for suffix in JOURNALS:
        try:
            st = os.stat(name + suffix, dir_fd=fd, follow_symlinks=False)
        except FileNotFoundError:
            continue
        if not stat.S_ISREG(st.st_mode) or st.st_nlink > 1:
            return suffix, st
    return None


def frame(path):
    """The frame folder held (None where it is not there), its two databases
    and their journal names looked at."""
    top = held(path)
    if top is None:
        return None
    for db in ("ARCHIV.mdb", "VORGABE.mdb"):
        where = "%s/%s" % (path, db)
        try:
            it = open_in(top, db, where, False)
        except FileNotFoundError:
            fail("%s is missing: the installation is laid out only in part" % where)
        st = os.fstat(it)
        if not stat.S_ISREG(st.st_mode) or st.st_nlink != 1:
            fail("%s is %s: look at who put it there, remove it and run again" % (where, kind_of(st)))
        odd = odd_journal_at(top, db)
        if odd:
            j, st = odd
            fail("%s%s is %s of %s's: SQLite would use it as the journal; look at who put it there, "
                 "remove it and run again" % (where, j, kind_of(st), owner_name(st.st_uid)))
    return top


def program(path, build, look=""):
    try:
        top, name = parent(path)
        it = open_in(top, name, path)
    except FileNotFoundError:
        if look:
            return
        top, name = parent(path)
        os.mkdir(name, 0o700, dir_fd=top)
        it = open_in(top, name, path)
    # from here on this folder, whatever is put at its name
    st = os.fstat(it)
    if st.st_uid != 0:
        fail("%s is not root's but %s's: look at what is in it (someone may have put a program there), "
             "remove it and run again" % (path, owner_name(st.st_uid)))
    for entry in sorted(os.listdir(it)):
        est = os.stat(entry, dir_fd=it, follow_symlinks=False)
        if est.st_uid != 0:
            fail("%s/%s is %s's: the program folder holds root's files only; look at who put it there, "
                 "remove it and run again" % (path, entry, owner_name(est.st_uid)))
    if look:
        return
    change(it, st, 0, 0, 0o755)
    mount_on_itself(top, it, name, path)
    for f, mode in (("VELDRANO", 0o755), ("VELDRANO.mdb", 0o644), ("vbtext.so", 0o644)):
        put(it, "%s/%s" % (path, f), f, os.path.join(build, f), mode)


def same_content(a, b):
    """Whether the files open as a and b hold the same bytes, read block by
    block: the program (80 MB with its debugging information) read whole
    took seconds a run under load."""
    at = 0
    while True:
        x, y = os.pread(a, 1 << 20, at), os.pread(b, 1 << 20, at)
        if x != y:
            return False
        if not x:
            return True
        at += len(x)


def put(folder, path, name, source, mode):
    """source at name in folder, root's, mode. A file that differs goes in
    under a new name and is renamed over the old one: a run started before
    keeps the file it started with. One that is right stays untouched."""
    src = os.open(source, os.O_RDONLY | os.O_CLOEXEC)
    try:
        size = os.fstat(src).st_size
        try:
            old = os.open(name, FLAGS, dir_fd=folder)
        except FileNotFoundError:
            old = None
        if old is not None:
            st = os.fstat(old)
            if stat.S_ISREG(st.st_mode) and st.st_nlink == 1 and st.st_size == size and same_content(old, src):
                change(old, st, 0, 0, mode)
                return
        tmp = "." + name + "." + os.urandom(6).hex()
        out = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600,
                      dir_fd=folder)
        try:
            at = 0
            while at < size:
                sent = os.sendfile(out, src, at, size - at)
                if not sent:
                    fail("%s was cut short while it was copied" % source)
                at += sent
            os.fchmod(out, mode)
            os.fsync(out)
        finally:
            os.close(out)
        os.rename(tmp, name, src_dir_fd=folder, dst_dir_fd=folder)
        done("%s installed" % path)
    finally:
        os.close(src)


def not_the_users(folder, entry, path):
    """What is wrong with entry in BENUTZER, or None: it must be a folder of the
    user whose login in upper case its name is."""
    st = os.stat(entry, dir_fd=folder, follow_symlinks=False)
    owner = owner_name(st.st_uid)
    if stat.S_ISDIR(st.st_mode) and owner.upper() == entry:
        return None
    return ("%s/%s is %s of the user %s, not a folder of the user it names: that user's start cannot use it; "
            "remove it and run again" % (path, entry, kind_of(st), owner))


def benutzer(path, group, mode, *users):
    try:
        top, name = parent(path)
        it = open_in(top, name, path)
    except FileNotFoundError:
        it = None
    if it is not None:
        wrong = [w for w in (not_the_users(it, e, path) for e in sorted(os.listdir(it))) if w]
        if wrong:
            for w in wrong[:-1]:
                say(w)
            fail(wrong[-1])
    if mode == "look":
        return
    if it is None:
        try:
            os.mkdir(name, 0o700, dir_fd=top)
        except FileExistsError:
            pass
        it = open_in(top, name, path)
    # the only folder given to root: a first start may have made it
    change(it, os.fstat(it), 0, grp.getgrnam(group).gr_gid, 0o3775)
    mount_on_itself(top, it, name, path)
    for user in users:
        u = pwd.getpwnam(user)
        own = user.upper()
        where = "%s/%s" % (path, own)
        try:
            # as the program makes it: 0700, BENUTZER's group and set-group-id bit
            os.mkdir(own, 0o700, dir_fd=it)
            d = open_in(it, own, where)
            if os.fstat(d).st_uid == 0:
                os.fchown(d, u.pw_uid, -1)
                done("%s made for %s" % (where, user))
        except FileExistsError:
            pass
        w = not_the_users(it, own, path)
        if w:
            fail(w)


def give_up_root(uid, gid, groups):
    """In a child: root's privileges given up for good for uid, gid and the
    supplementary groups, with / as the folder; raises where any of it did
    not hold."""
    os.setgroups(groups)
    os.setresgid(gid, gid, gid)
    os.setresuid(uid, uid, uid)
    if ctypes.CDLL(None).prctl(38, 1, 0, 0, 0):  # PR_SET_NO_NEW_PRIVS
        raise OSError("no new privileges cannot be set")
    if os.getresuid() != (uid,) * 3 or os.getresgid() != (gid,) * 3 or set(os.getgroups()) != set(groups):
        raise OSError("the privileges were not given up")
    if uid != 0:
        try:
            os.setresuid(0, 0, 0)
            raise OSError("root's privileges could be taken back")
        except PermissionError:
            pass
    os.chdir("/")


def in_child(ids, run):
    """run in a child process with the rights ids (uid, gid, supplementary
    groups; None: this process's own) and / as its folder: a callable, whose
    return value (bytes) comes back, or a list, a program (an open
    descriptor, so that no folder above it need be searchable) and its
    arguments, whose standard output comes back. Returns (exit status,
    bytes); what it says on stderr is said."""
    sys.stdout.flush()
    sys.stderr.flush()
    r, w = os.pipe()
    child = os.fork()
    if child == 0:
        status = 1
        try:
            os.close(r)
            if ids:
                give_up_root(*ids)
            if callable(run):
                out = run() or b""
                while out:
                    out = out[os.write(w, out):]
                status = 0
            else:
                os.dup2(w, 1)
                os.execve(run[0], ["/proc/self/fd/%d" % run[0]] + list(run[1:]), os.environ)
        except SystemExit as e:
            status = e.code if isinstance(e.code, int) else 1
        except BaseException as e:
            say(str(e))
        finally:
            sys.stdout.flush()
            sys.stderr.flush()
            os._exit(status)
    os.close(w)
    with os.fdopen(r, "rb") as f:
        out = f.read()
    _, status = os.waitpid(child, 0)
    return os.waitstatus_to_exitcode(status), out


def sample_as_member(gid, sample, *args):
    """make_sample (open as sample) run with args as a member of the group
    gid (as_member); its output, or None where it failed (it says why)."""
    def run():
        p = subprocess.run(["/proc/self/fd/%d" % sample] + list(args), pass_fds=(sample,), stdout=subprocess.PIPE)
        if p.returncode:
            raise RuntimeError("make_sample ended with status %d" % p.returncode)
        return p.stdout.decode("utf-8", "surrogateescape")
    try:
        return as_member(gid, run, (sample,))
    except RuntimeError:
        return None


def as_user(login, run):
    """run (as in_child) as the user login, with the user's groups: what the
    user's files say, and what is written there, is the user's (a member's
    rights at most are as_member's)."""
    u = pwd.getpwnam(login)
    return in_child((u.pw_uid, u.pw_gid, os.getgrouplist(login, u.pw_gid)), run)


def read_regular(path):
    """The text of a user's file, read through a descriptor opened without
    following a link and without blocking and checked to be a regular file;
    None where it is missing. Anything else there ends the command, named."""
    try:
        fd = os.open(path, FLAGS)
    except FileNotFoundError:
        return None
    except OSError as e:
        fail("%s is %s: look at who put it there, remove it and run again" % (path, what_is(e)))
    try:
        st = os.fstat(fd)
        if not stat.S_ISREG(st.st_mode):
            fail("%s is %s of %s's, not a file: look at who put it there, remove it and run again"
                 % (path, kind_of(st), owner_name(st.st_uid)))
        chunks = []
        while True:
            block = os.read(fd, 1 << 16)
            if not block:
                return b"".join(chunks).decode("utf-8", "replace")
            chunks.append(block)
    finally:
        os.close(fd)


def settings_path(u):
    """The settings file the program reads for the user u, as root prepares it."""
    return os.path.join(u.pw_dir, ".config/KELSTOR/KELSTOR.ini")


def other_frame(frame_folder, login):
    """The frame folder of another installation the user's settings name,
    said; None where they name none or this one."""
    def look():
        value = datenbankpfad(read_regular(settings_path(pwd.getpwnam(login))) or "")
        if not value:
            return b""
        try:
            one = same(os.stat(value), os.stat(frame_folder))
        except OSError:
            one = False
        return (value + "\n" + ("1" if one else "0")).encode()
    status, said = as_user(login, look)
    if status:
        sys.exit(status)
    if not said:
        return None
    value, one = said.decode().rsplit("\n", 1)
    if one == "1" or value.rstrip("/") == frame_folder.rstrip("/"):
        return None
    say("%s left as the user is: the settings name the frame folder %s of another installation "
        "(scripts/user.sh moves the user here on purpose)" % (login, value))
    return value


def with_datenbankpfad(text, value):
    """text of a settings file with Extras\\Datenbankpfad of section [KELSTOR]
    set to value, every other line kept."""
    line = 'Extras\\Datenbankpfad="%s"' % value.replace("\\", "\\\\").replace('"', '\\"')
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    out, inside, put_in = [], False, False
    for l in lines:
        if l.lstrip(" \t").startswith("["):
            if inside and not put_in:
                out.append(line)
                put_in = True
            inside = l == "[KELSTOR]"
        elif inside and l.startswith("Extras\\Datenbankpfad="):
            continue
        out.append(l)
    if not put_in:
        if not inside:
            if lines:
                out.append("")
            out.append("[KELSTOR]")
        out.append(line)
    return "\n".join(out) + "\n"


def write_settings(path, frame_folder):
    """The settings file path with the frame folder, written as whoever runs
    this (the user): a new file beside it, renamed over it."""
    text = with_datenbankpfad(read_regular(path) or "", frame_folder)
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    tmp = "%s.%s" % (path, os.urandom(6).hex())
    fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o644)
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.rename(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise
    return path.encode()


def program_fd(path):
    """A program of the build, open for its start by descriptor."""
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_CLOEXEC)
    except OSError as e:
        fail("%s cannot be opened: %s" % (path, e.strerror))
    if not stat.S_ISREG(os.fstat(fd).st_mode):
        fail("%s is no file" % path)
    return fd


def journal_there(top, database):
    """What stands at a journal name of database (in the held folder top),
    said; None where nothing does."""
    name = os.path.basename(database)
    for suffix in JOURNALS:
        try:
            st = os.stat(name + suffix, dir_fd=top, follow_symlinks=False)
        except FileNotFoundError:
            continue
        return ("%s%s is there, %s of %s's: a run is writing, or one was cut off (its next start plays it back), "
                "or a member put it there" % (database, suffix, kind_of(st), owner_name(st.st_uid)))
    return None


def rows(top, frame_folder, sample, logins):
    """Which of the logins have an ADMIN row in the frame folder's ARCHIV.mdb
    (the folder held as top), read through the program's own opens, as a
    member."""
    said = (sample_as_member(os.fstat(top).st_gid, sample, "--has-row", frame_folder, *logins) or "").split()
    if len(said) != len(logins):
        journal = journal_there(top, frame_folder + "/ARCHIV.mdb")
        fail("the ADMIN rows in %s/ARCHIV.mdb cannot be read%s" % (frame_folder, journal and "; " + journal or ""))
    return {login for login, row in zip(logins, said) if row == "row=yes"}


def admin_row(frame_folder, gid, sample, login, projects_folder, name, editor=()):
    """The user's ADMIN row pointed at the project, written as a member of
    the group gid (None: by this process, the user's own run); the name it
    has there."""
    args = ["--admin", frame_folder, login, projects_folder, name] + list(editor)
    if gid is None:
        status, out = in_child(None, [sample] + args)
        out = None if status else out.decode("utf-8", "surrogateescape")
    else:
        out = sample_as_member(gid, sample, *args)
    if out is None:
        sys.exit(1)
    return "".join(l[5:] for l in out.splitlines() if l.startswith("user="))


def datenbankpfad(text):
    """Extras\\Datenbankpfad of section [KELSTOR], as QSettings writes it."""
    inside, value = False, ""
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("["):
            inside = line == "[KELSTOR]"
        elif inside and line.startswith("Extras\\Datenbankpfad="):
            v = line.split("=", 1)[1].strip()
            if len(v) >= 2 and v[0] == v[-1] == '"':
                out, i = [], 1
                while i < len(v) - 1:
                    if v[i] == "\\" and i + 1 < len(v) - 1:
                        i += 1
                    out.append(v[i])
                    i += 1
                v = "".join(out)
            value = v
    return value


def project(path, name, template, group):
    gid = grp.getgrnam(group).gr_gid
    fd, last = parent(path)
    top = open_in(fd, last, path)
    where = "%s/%s" % (path, name)
    try:
        os.mkdir(name, 0o700, dir_fd=top)
    except FileExistsError:
        st = os.stat(name, dir_fd=top, follow_symlinks=False)
        fail("%s was made by %s meanwhile: look at it, remove it and run again" % (where, owner_name(st.st_uid)))
    d = open_in(top, name, where)
    st = os.fstat(d)
    # root's, 0700 and empty: the folder just made, not one put at its name
    if st.st_uid != 0 or stat.S_IMODE(st.st_mode) & 0o777 != 0o700 or os.listdir(d):
        fail("%s was replaced while it was made (by %s): look at who did it, remove it and run again"
             % (where, owner_name(st.st_uid)))
    tfd, tname = parent(template)
    src = open_in(tfd, tname, template, False)
    if not stat.S_ISREG(os.fstat(src).st_mode):
        fail("%s is not a file" % template)
    out = os.open("VELDRANO.mdb", os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600,
                  dir_fd=d)
    with os.fdopen(src, "rb") as i, os.fdopen(out, "wb") as o:
        o.write(i.read())
        o.flush()
        os.fchown(o.fileno(), 0, gid)
        os.fchmod(o.fileno(), 0o664)
        os.fsync(o.fileno())
    os.fchown(d, 0, gid)
    os.fchmod(d, 0o2775)
    try:
        now = os.open(name, FLAGS | os.O_DIRECTORY, dir_fd=top)
    except OSError:
        now = None
    if now is None or not same(os.fstat(now), os.fstat(d)):
        fail("%s was renamed away while it was made and something else put at its name: look at who did it "
             "and run again" % where)
    done("project %s made from the template" % where)


def projects(path, group):
    gid = grp.getgrnam(group).gr_gid
    fd, name = parent(path)
    top = open_in(fd, name, path)
    for project in sorted(os.listdir(top)):
        try:
            d = os.open(project, FLAGS | os.O_DIRECTORY, dir_fd=top)
        except OSError:
            continue  # not a folder (a link, a file) or gone: no project
        st = os.fstat(d)
        change(d, st, -1, gid, stat.S_IMODE(st.st_mode) | 0o2070)
        for f in sorted(n for n in os.listdir(d) if n.endswith(".mdb")):
            where = "%s/%s/%s" % (path, project, f)
            try:
                it = os.open(f, FLAGS, dir_fd=d)
            except FileNotFoundError:
                continue
            except OSError as e:
                say("%s is %s: left as it is" % (where, what_is(e)))
                continue
            st = os.fstat(it)
            if stat.S_ISREG(st.st_mode) and st.st_nlink == 1:
                change(it, st, -1, gid, stat.S_IMODE(st.st_mode) | 0o060)
            elif not stat.S_ISDIR(st.st_mode):
                say("%s is %s: left as it is" % (where, kind_of(st)))
            os.close(it)
        os.close(d)


def fstab_path(path):
    return path.replace("\\", "\\134").replace(" ", "\\040").replace("\t", "\\011")


def fstab_line(path):
    """The line in /etc/fstab that mounts path onto itself, written once."""
    e = fstab_path(path)
    with open("/etc/fstab", "rb") as f:
        text = f.read().decode("utf-8", "surrogateescape")
    for line in text.splitlines():
        fields = line.split()
        if len(fields) >= 4 and fields[0] == e and fields[1] == e and "bind" in fields[3].split(","):
            return
    with open("/etc/fstab", "ab") as f:
        f.write((("\n" if text and not text.endswith("\n") else "") + "%s %s none bind 0 0\n" % (e, e))
                .encode("utf-8", "surrogateescape"))
    done("line for %s written into /etc/fstab" % path)


def checked_names(*values):
    for v in values:
        if not v.isprintable():
            fail("a line break or control character in '%s'" % v)


def install(build, root, group, *users):
    """install.sh: every look first, then the changes, in this one process."""
    if not users:
        fail("usage: install.sh FOLDER GROUP USER...")
    given = os.environ.get("PROJECT", "")
    name = given or "MUSTERSTADT"
    if os.geteuid() != 0:
        fail("run as root")
    if not root.startswith("/"):
        fail("the folder is named in full (from /)")
    checked_names(root, group, name, *users)
    for u in users:
        try:
            pwd.getpwnam(u)
        except KeyError:
            fail("no user '%s'" % u)
    if not name or name in (".", "..") or "/" in name:
        fail("PROJECT names a project folder in %s/PROJEKTE, not '%s'" % (root.rstrip("/"), name))
    bin_ = os.path.join(os.path.abspath(build), "bin")
    if not os.path.isdir(bin_):
        fail("no build folder %s" % build)
    for f in ("VELDRANO", "VELDRANO.mdb", "vbtext.so", "make_sample"):
        if not os.path.isfile(os.path.join(bin_, f)):
            fail("%s/%s is not built (cmake --build build --target VELDRANO vbtext make_sample)" % (bin_, f))
    sample = program_fd(os.path.join(bin_, "make_sample"))
    R = root.rstrip("/") or "/"
    F, P = R.rstrip("/") + "/KELSTOR", R.rstrip("/") + "/PROJEKTE"
    V, B = F + "/VELDRANO", F + "/BENUTZER"

    # The looks: a refusal leaves all as it was.
    # The frame folder stays where it is only where nobody else may write
    # the folders it is in.
    above(R, "look")
    # Either nothing is there yet, or the frame folder and the projects are.
    there = [os.path.lexists(f) for f in (F, P)]
    fresh = not any(there)
    if not fresh and not all(there):
        fail("%s is missing: the installation in %s is laid out only in part" % ((F, P)[there.index(False)], R))
    # The frame databases and their journal names, never waited on; the
    # program folder root's with only root's files in it; each folder in
    # BENUTZER the user's its name says.
    top = frame(F)
    program(V, bin_, "look")
    benutzer(B, group, "look")
    # The project new users open: a new one where PROJECT names one that is
    # not there, else a folder of root's (one a member made is not taken).
    new_project = False
    try:
        st = os.lstat("%s/%s" % (P, name))
    except FileNotFoundError:
        st = None
    if st is None:
        new_project = bool(given) and not (fresh and name == "MUSTERSTADT")
    elif not stat.S_ISDIR(st.st_mode) or st.st_uid != 0:
        fail("%s/%s is %s of %s's, not a project folder this command made: look at who put it there and what "
             "is in it, remove it and run again" % (P, name, kind_of(st), owner_name(st.st_uid)))
    # The users without an ADMIN row, read through the program's own opens
    # as a member; of them, one whose settings name another installation's
    # frame folder is left as the user is (scripts/user.sh moves a user on
    # purpose).
    have = set() if fresh else rows(top, F, sample, users)
    new, left = [], []
    for u in users:
        if u not in have:
            (left if other_frame(F, u) else new).append(u)
    if new and not new_project and not fresh and st is None:
        fail("no project folder %s/%s for %s (PROJECT names the project of new users)" % (P, name, new[0]))

    # From here on things change.
    above(R)
    # The group and its users (a user is in the group from the next login on).
    try:
        gid = grp.getgrnam(group).gr_gid
    except KeyError:
        subprocess.run(["groupadd", group], check=True)
        gid = grp.getgrnam(group).gr_gid
        done("group %s made" % group)
    for u in users:
        if gid not in os.getgrouplist(u, pwd.getpwnam(u).pw_gid):
            subprocess.run(["usermod", "-aG", group, u], check=True)
            done("%s added to %s" % (u, group))
    # A first frame folder and project where nothing is there yet, without the
    # sample's example rows (ROOT, HUBER with a project that does not exist):
    # they have no place in a real installation. Nobody but root may write
    # there yet, so root's SQLite deletes them.
    if fresh:
        status, _ = in_child(None, [sample, R])
        if status:
            fail("make_sample could not lay out %s" % R)
        cnn = sqlite3.connect("file:%s?mode=rw" % urllib.parse.quote(F + "/ARCHIV.mdb"), uri=True,
                              isolation_level=None)
        try:
            # any order will do for a table emptied whole: its index ends empty
            cnn.create_collation("VBTEXT", lambda a, b: (a > b) - (a < b))
            cnn.execute("DELETE FROM ADMIN")
        finally:
            cnn.close()
        done("frame folder %s and project %s/MUSTERSTADT laid out, without the sample's ADMIN rows" % (F, P))
    # The program folder root's and writable by nobody else, held from its
    # owner's test on and a mount point of its own before the program, its
    # template and its collation for SQLite's tools are written into it; then
    # BENUTZER root's (every user makes a folder of their own in it, and the
    # sticky bit keeps each from renaming another's), a mount point too, with
    # the folder of each user of this installation. Nobody can rename or
    # remove a mount point ("Device or resource busy"), so no member can put
    # another folder at their names. All before the group may write the
    # frame folder.
    program(V, bin_)
    benutzer(B, group, "make", *[u for u in users if u not in left])
    # The mounts kept across restarts by a line each in /etc/fstab.
    fstab_line(V)
    fstab_line(B)
    # The frame folder's two databases writable by the group: every run
    # writes its ADMIN row there and makes and removes the journals of
    # ARCHIV.mdb and VORGABE.mdb, also another user's left by a run that was
    # cut off.
    own(F + "/ARCHIV.mdb", "file", "-", group, "0664")
    own(F + "/VORGABE.mdb", "file", "-", group, "0664")
    # The project folders and their databases writable by the group (a save
    # puts a new file in the project's folder, and the lock file beside the
    # database). Only what is not so yet is changed: a save's file being
    # written stays as it is, and so does what a member keeps deeper in a
    # project's folder.
    own(P, "folder", "root", group, "2775")
    projects(P, group)
    if new_project:
        project(P, name, V + "/VELDRANO.mdb", group)
    # The frame folder writable by the group, without the sticky bit (the
    # journals above): only now, with BENUTZER and both mounts in place, so
    # that no member can put a program folder or a BENUTZER of their own
    # there first.
    own(F, "folder", "root", group, "2775")
    # Last, each new user's start, as the frame program prepares it: the row
    # written as a member (the frame folder is the group's), the settings as
    # the user.
    for u in new:
        admin_row(F, gid, sample, u, P, name)
        status, _ = as_user(u, lambda: write_settings(settings_path(pwd.getpwnam(u)), F))
        if status:
            sys.exit(status)
        done("%s prepared: project %s, Datenbankpfad %s" % (u, name, F))
    done("done: each user starts %s/VELDRANO (logged in afresh where the group is new to them)" % V)


def sample_of(build):
    path = os.path.join(build, "bin", "make_sample")
    if not os.path.isfile(path):
        fail("%s is not built (bash scripts/run.sh builds it)" % path)
    return program_fd(path)


def user(build, login, frame_folder, projects_folder, name, *editor):
    """user.sh: the user's ADMIN row and settings, as the frame program
    prepares a start."""
    global WHO
    WHO = "user.sh"
    if len(editor) > 1:
        fail("usage: user.sh LOGIN FRAME_DIR PROJECTS_DIR PROJECT [EDITOR]")
    try:
        u = pwd.getpwnam(login)
    except KeyError:
        fail("no user '%s'" % login)
    if not frame_folder.startswith("/") or not projects_folder.startswith("/"):
        fail("the frame folder and the projects folder are named in full (from /)")
    checked_names(login, frame_folder, projects_folder, name, *editor)
    if not os.path.isdir(os.path.join(projects_folder, name)):
        fail("no project folder '%s/%s'" % (projects_folder, name))
    myself = os.geteuid() == u.pw_uid
    if not myself and os.geteuid() != 0:
        fail("run as root or as %s" % login)
    sample = sample_of(build)
    gid = None
    if os.geteuid() == 0:
        top = frame(frame_folder)
        if top is None:
            fail("%s is missing" % frame_folder)
        gid = os.fstat(top).st_gid  # the installation's group
    shown = admin_row(frame_folder, None if myself else gid, sample, login, projects_folder, name, editor)
    print("ADMIN row of %s in %s/ARCHIV.mdb: project %s/%s" % (shown, frame_folder, projects_folder, name))
    if myself:
        path = os.environ.get("VELDRANO_SETTINGS") or os.path.join(
            os.environ.get("XDG_CONFIG_HOME") or os.path.expanduser("~/.config"), "KELSTOR/KELSTOR.ini")
        write_settings(path, frame_folder)
    else:
        # written by the user, in the user's own folder, as the user's own file
        status, out = as_user(login, lambda: write_settings(settings_path(u), frame_folder))
        if status:
            sys.exit(status)
        path = out.decode()
    print("Datenbankpfad=%s in %s" % (frame_folder, path))


def remove_user(build, login, frame_folder):
    """user.sh --remove: the user's ADMIN row, as a member, once nothing
    stands at a journal name of ARCHIV.mdb; then the user's folder in
    BENUTZER, as the user, and the user's membership of the group."""
    global WHO
    WHO = "user.sh"
    if os.geteuid() != 0:
        fail("run as root")
    if not frame_folder.startswith("/"):
        fail("the frame folder is named in full (from /)")
    checked_names(login, frame_folder)
    try:
        u = pwd.getpwnam(login)
    except KeyError:
        fail("no user '%s'" % login)
    sample = sample_of(build)
    top = frame(frame_folder)
    if top is None:
        fail("%s is missing" % frame_folder)
    # A journal there is not this command's: a run writing now, one cut off,
    # or a member's, whose super-journal name would have SQLite delete that
    # file. Only a start of the program plays one back.
    journal = journal_there(top, frame_folder + "/ARCHIV.mdb")
    if journal:
        fail("%s: nothing removed. Run again when no run is open; where it stays, look at who put it there and "
             "what it names" % journal)
    gid = os.fstat(top).st_gid
    out = sample_as_member(gid, sample, "--remove", frame_folder, login)
    if out is None:
        sys.exit(1)
    shown = login.upper()
    done("ADMIN row of %s in %s/ARCHIV.mdb %s" % (shown, frame_folder, "removed" if out.strip() == "removed=yes"
                                                   else "not there: nothing removed"))
    # The user's folder, with any work not saved: the user's own, removed
    # as the user.
    folder = "%s/BENUTZER/%s" % (frame_folder, shown)
    if os.path.lexists(folder):
        status, _ = as_user(login, lambda: shutil.rmtree(folder))
        if status:
            fail("%s could not be removed" % folder)
        done("%s removed" % folder)
    group = grp.getgrgid(gid).gr_name
    if login in grp.getgrgid(gid).gr_mem:
        subprocess.run(["gpasswd", "-d", login, group], check=True, stdout=subprocess.DEVNULL)
        done("%s removed from the group %s" % (login, group))


# ---------------------------------------------------------------------------
# A member's rights at most
#
# Whatever SQLite opens in a folder the group may write (a database, its
# journals, a super-journal a member named) it opens in a process that may do
# no more there than a member may: a hard link to root's file at a journal's
# name is then written, or given an owner, by nobody with root's rights.

import ctypes


def as_member(group, work, fds=()):
    """Runs work with a member's rights at most; what work gave back.

    group  the installation's group (a gid); None or 0: the group of the
           user nobody
    work   a callable, run in a forked child: what it returns (a str or
           None) is what as_member returns; where it raised or the child
           died, RuntimeError with what it said. Or an argv list, executed
           in the child: as_member returns its exit status.
    fds    the descriptors the child keeps (held folders, files handed to
           it, opened by root); the child has no other of root's.

    The child gives root's privileges up for good before work runs: no
    supplementary groups, real, effective and saved ids those of the user
    nobody and of group, no new privileges through an exec.
    """
    try:
        nobody = pwd.getpwnam("nobody")
    except KeyError:
        fail("there is no user nobody to read the databases as")
    uid, gid = nobody.pw_uid, group or nobody.pw_gid
    if uid == 0 or gid == 0:
        fail("the user nobody is root")
    keep = sorted({0, 1, 2} | set(fds))
    r = w = None
    if callable(work):
        r, w = os.pipe()
        keep = sorted(set(keep) | {w})
    sys.stdout.flush()  # the child's own output only from the child
    sys.stderr.flush()
    child = os.fork()
    if child == 0:
        text = b"E"
        try:
            # every other descriptor of root's closed first
            for low, high in zip(keep, keep[1:] + [os.sysconf("SC_OPEN_MAX")]):
                os.closerange(low + 1, high)
            give_up_root(uid, gid, [])
            if not callable(work):
                for fd in fds:
                    os.set_inheritable(fd, True)
                os.execvp(work[0], work)
            out = work()
            text = b"N" if out is None else b"S" + out.encode("utf-8", "surrogateescape")
        except BaseException as e:
            text = b"E" + (str(e) or type(e).__name__).encode("utf-8", "surrogateescape")
        finally:
            sys.stdout.flush()
            if w is not None:
                while text:
                    text = text[os.write(w, text):]
            os._exit(0 if w is not None else 127)
    said = b""
    if w is not None:
        os.close(w)
        with os.fdopen(r, "rb") as f:
            said = f.read()
    status = os.waitstatus_to_exitcode(os.waitpid(child, 0)[1])
    if not callable(work):
        return status
    if status != 0 or not said or said[:1] == b"E":
        raise RuntimeError(said[1:].decode("utf-8", "surrogateescape") or "ended with status %d" % status)
    return None if said[:1] == b"N" else said[1:].decode("utf-8", "surrogateescape")


def member_group(frame):
    """The installation's group: that of the frame folder (none where it is root's)."""
    return os.fstat(frame).st_gid or None


# ---------------------------------------------------------------------------
# Backup and restore (scripts/backup.sh, scripts/restore.sh)
#
# SQLite opens by path and would follow a member's link at a journal's name
# (and write through it) or wait on a FIFO there. So SQLite runs as a member
# at most (as_member), and every open, unlink and look it makes goes through
# a folder held here or a file handed to it: the last name opened without
# following a link and without blocking, a regular file of one name only,
# and a database only where it is the very file looked at here.

import fcntl, hashlib, secrets, shutil, sqlite3, tempfile, time, urllib.parse

KINDS = {"ARCHIV.mdb": "KELSTOR", "VORGABE.mdb": "KELSTOR", "VELDRANO.mdb": "PROJEKTE",
         "TESKARO.mdb": "PROJEKTE", "VUNO.mdb": "PROJEKTE", "ZEP.mdb": "PROJEKTE", "MILVANE.mdb": "PROJEKTE"}
# SQLite's lock bytes of a database on the rollback journal (its unix VFS).
PENDING, RESERVED, SHARED_FIRST, SHARED_SIZE = 0x40000000, 0x40000001, 0x40000002, 510
# seconds, as the program waits for a lock: the bound on all waits of a
# command (the tests shorten it)
WAIT = float(os.environ.get("VELDRANO_ADMIN_WAIT", "30"))
BUSY = "busy"  # a database another program held the whole wait


def names_of(path):
    names = [n for n in path.split("/") if n]
    if not path.startswith("/") or any(n in (".", "..") for n in names):
        fail("%s: name it in full from /, without . or .." % path)
    return names


def whole(path):
    """path as the file system names it: no doubled or trailing slash."""
    return "/" + "/".join(names_of(path))


def hold_root_path(path, make=False):
    """The folder path held open, it and every folder above root's and
    writable by nobody else (above it, the sticky bit over a folder of root's
    will do); where make, a missing last folder is made, mode 0700."""
    names = names_of(path)
    fd, here = os.open("/", FLAGS | os.O_DIRECTORY), ""
    for i, name in enumerate(names):
        st, here = os.fstat(fd), here + "/" + name
        if make and i == len(names) - 1 and st.st_uid == 0 and not st.st_mode & 0o022:
            try:
                os.mkdir(name, 0o700, dir_fd=fd)
            except FileExistsError:
                pass
        try:
            child = open_in(fd, name, here)
        except FileNotFoundError:
            fail("%s is missing" % here)
        sticky_over_root = st.st_mode & stat.S_ISVTX and os.fstat(child).st_uid == 0
        if st.st_uid != 0 or (st.st_mode & 0o022 and not sticky_over_root):
            fail("%s must be root's and writable by nobody else: whoever may write it can rename %s"
                 % (here[:-len(name) - 1] or "/", here))
        os.close(fd)
        fd = child
    st = os.fstat(fd)
    if st.st_uid != 0 or st.st_mode & 0o022:
        fail("%s must be root's and writable by nobody else" % path)
    return fd


def folder_in(fd, name, path):
    """A folder in the held folder fd, held; None (named) where anything else
    stands there."""
    try:
        return os.open(name, FLAGS | os.O_DIRECTORY, dir_fd=fd)
    except OSError as e:
        if e.errno != errno.ENOENT:
            say("%s is %s: left out" % (path, whose(fd, name)))
        return None


def whose(fd, name):
    """What stands at name in the held folder fd, and whose it is."""
    try:
        st = os.stat(name, dir_fd=fd, follow_symlinks=False)
    except FileNotFoundError:
        return "gone"
    return "%s of %s's" % (kind_of(st), owner_name(st.st_uid))


def file_in(fd, name, path, flags=os.O_RDONLY):
    """A regular file in the held folder fd, opened without following a link
    or waiting: (descriptor, None), or (None, what stands there)."""
    try:
        it = os.open(name, (FLAGS & ~os.O_RDONLY) | flags, dir_fd=fd)
    except OSError as e:
        return None, ("missing" if e.errno == errno.ENOENT else what_is(e))
    st = os.fstat(it)
    if not stat.S_ISREG(st.st_mode):
        os.close(it)
        return None, kind_of(st)
    return it, None


def odd_journal(fd, name, path):
    """What stands at a journal name of the database name in fd, where it is
    anything but a regular file of one name or nothing: a text naming it and
    its owner."""
    odd = odd_journal_at(fd, name)
    return odd and "its journal %s%s is %s of %s's" % (path, odd[0], kind_of(odd[1]), owner_name(odd[1].st_uid))


def lockers(st, flock):
    """The processes holding a lock on the file st (flock's, or SQLite's
    fcntl locks), each as (what it is, its program)."""
    at = "%02x:%02x:%d" % (os.major(st.st_dev), os.minor(st.st_dev), st.st_ino)
    pids = set()
    with open("/proc/locks") as f:
        for line in f:
            p = line.split()
            if len(p) > 5 and p[1] != "->" and p[5] == at and (p[1] == "FLOCK") == flock and p[4].isdigit():
                pids.add(int(p[4]))
    found = []
    for pid in sorted(pids):
        try:
            with open("/proc/%d/comm" % pid) as f:
                comm = f.read().strip()
            found.append(("process %d (%s) of %s" % (pid, comm, owner_name(os.stat("/proc/%d" % pid).st_uid)),
                          os.readlink("/proc/%d/exe" % pid)))
        except OSError:
            found.append(("process %d" % pid, ""))
    return found


def sqlite_lockers(st):
    found = lockers(st, False)
    return " (%s)" % ", ".join(w for w, _ in found) if found else ""


class _Vfs(ctypes.Structure):
    _fields_ = [("iVersion", ctypes.c_int), ("szOsFile", ctypes.c_int), ("mxPathname", ctypes.c_int)] + [
        (n, ctypes.c_void_p) for n in ("pNext", "zName", "pAppData", "xOpen", "xDelete", "xAccess", "xFullPathname",
                                       "xDlOpen", "xDlError", "xDlSym", "xDlClose", "xRandomness", "xSleep",
                                       "xCurrentTime", "xGetLastError", "xCurrentTimeInt64", "xSetSystemCall")]


HELD = "/.held"  # no such folder: SQLite's paths name descriptors of this process


class Guard:
    """SQLite's file system calls, for this process, through descriptors
    only: SQLite is given HELD/<n>/NAME for NAME in the folder held as <n>,
    or HELD/f<n>/NAME for the file handed as <n>. Its opens, unlinks and looks
    (stat, lstat, access) reach nothing else, follow no link, wait on no FIFO
    and open no file of more than one name but the database looked at."""

    def __init__(self):
        self.folders, self.files, self.handed = {}, {}, {}
        self.lib = ctypes.CDLL("libsqlite3.so.0")  # the one Python's sqlite3 uses
        self.lib.sqlite3_vfs_find.restype = ctypes.POINTER(_Vfs)
        vfs = self.lib.sqlite3_vfs_find(None)
        libc = ctypes.CDLL(None)
        self.errno_at = getattr(libc, "__errno_location")  # a name Python would mangle here
        self.errno_at.restype = ctypes.POINTER(ctypes.c_int)
        self.fstatat = libc.fstatat
        self.fstatat.argtypes = (ctypes.c_int, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int)
        if vfs.contents.iVersion < 3 or not vfs.contents.xSetSystemCall:
            fail("SQLite's file layer takes no open of ours")
        put = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(_Vfs), ctypes.c_char_p,
                               ctypes.c_void_p)(vfs.contents.xSetSystemCall)
        path, fn = ctypes.c_char_p, ctypes.CFUNCTYPE
        # kept here: SQLite calls them for as long as the process runs
        self.calls = {b"open": fn(ctypes.c_int, path, ctypes.c_int, ctypes.c_int)(self.guarded(self.open)),
                      b"unlink": fn(ctypes.c_int, path)(self.guarded(self.unlink)),
                      b"access": fn(ctypes.c_int, path, ctypes.c_int)(self.guarded(self.access)),
                      b"stat": fn(ctypes.c_int, path, ctypes.c_void_p)(self.guarded(self.stat)),
                      b"lstat": fn(ctypes.c_int, path, ctypes.c_void_p)(self.guarded(self.stat))}
        for name, call in self.calls.items():
            if put(vfs, name, ctypes.cast(call, ctypes.c_void_p)) != 0:
                fail("SQLite's file layer takes no %s of ours" % name.decode())
        # Python's sqlite3 must be that SQLite (not a copy of its own): an
        # open in no held folder is refused then
        try:
            sqlite3.connect("file:%s?mode=ro" % urllib.parse.quote(os.path.abspath(__file__)), uri=True).close()
        except sqlite3.OperationalError:
            return
        fail("Python's sqlite3 does not use the system's SQLite: no open of SQLite's can be held")

    def guarded(self, call):
        def run(*args):
            try:
                return call(*args)
            except BaseException:  # never an error through to SQLite as a descriptor
                return self.refuse(errno.EACCES)
        return run

    def refuse(self, number):
        self.errno_at()[0] = number or errno.EACCES
        return -1

    def where(self, path):
        """(descriptor, name in it) or (handed descriptor, None); None."""
        p = os.fsdecode(path)
        if p in self.handed:
            return self.handed[p], None
        folder, name = p.rsplit("/", 1)
        return (self.folders[folder], name) if folder in self.folders and name else None

    def open(self, path, flags, mode):
        at = self.where(path)
        if at is None:
            return self.refuse(errno.EACCES)
        if at[1] is None:
            return os.dup(at[0])
        try:
            fd = os.open(at[1], flags | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC, mode, dir_fd=at[0])
        except OSError as e:
            return self.refuse(e.errno)
        st, want = os.fstat(fd), self.files.get(os.fsdecode(path))
        if stat.S_ISREG(st.st_mode) and ((st.st_dev, st.st_ino) == want if want else st.st_nlink == 1):
            return fd
        os.close(fd)
        return self.refuse(errno.EACCES)

    def unlink(self, path):
        at = self.where(path)
        if at is None or at[1] is None:
            return self.refuse(errno.EACCES)
        try:
            os.unlink(at[1], dir_fd=at[0])
            return 0
        except OSError as e:
            return self.refuse(e.errno)

    def stat(self, path, buf):
        # lstat and stat alike: a link is never followed
        at = self.where(path)
        if at is None:
            return self.refuse(errno.ENOENT)  # the folders above: SQLite looks for links there
        # AT_EMPTY_PATH for a handed file, AT_SYMLINK_NOFOLLOW for a name
        if self.fstatat(at[0], os.fsencode(at[1] or ""), buf, 0x1000 if at[1] is None else 0x100) == 0:
            return 0
        return self.refuse(self.errno_at()[0])

    def access(self, path, mode):
        at = self.where(path)
        if at is None:
            return self.refuse(errno.ENOENT)
        if at[1] is None:
            return 0
        try:
            os.stat(at[1], dir_fd=at[0], follow_symlinks=False)
            return 0 if os.access(at[1], mode, dir_fd=at[0], effective_ids=True, follow_symlinks=False) \
                else self.refuse(errno.EACCES)
        except OSError as e:
            return self.refuse(e.errno)

    def held(self, fd, name, it=None):
        """SQLite's name for name in the folder held as fd; it, where given,
        the file looked at there, the only one SQLite may open at it."""
        folder = "%s/%d" % (HELD, fd)
        self.folders[folder] = fd
        if it is not None:
            st = os.fstat(it)
            self.files[folder + "/" + name] = (st.st_dev, st.st_ino)
        return folder + "/" + name

    def hand(self, fd, name):
        """SQLite's name for the file open as fd (no journal beside it)."""
        path = "%s/f%d/%s" % (HELD, fd, name)
        self.handed[path] = fd
        return path

    def connect(self, path, readonly=False):
        uri = "file:%s?mode=%s" % (urllib.parse.quote(os.fsencode(path)), "ro" if readonly else "rw")
        cnn = sqlite3.connect(uri, uri=True, isolation_level=None, timeout=0)
        cnn.execute("PRAGMA temp_store=MEMORY")  # no temporary file where no folder is held
        return cnn


def rollback_header(fd):
    """A database file written in WAL mode marked for the rollback journal,
    as the program's saves keep it: all of it is in the file."""
    if os.pread(fd, 2, 18) == b"\x02\x02":
        os.pwrite(fd, b"\x01\x01", 18)


def backup(folder, dest):
    global WHO
    WHO = "backup.sh"
    until = time.monotonic() + WAIT
    folder, dest = whole(folder), whole(dest)
    top = hold_root_path(folder)
    out = hold_root_path(dest, make=True)
    frame = folder_in(top, "KELSTOR", folder + "/KELSTOR")
    projects = folder_in(top, "PROJEKTE", folder + "/PROJEKTE")
    if frame is None or projects is None:
        fail("%s holds no installation (KELSTOR and PROJEKTE)" % folder)
    group = member_group(frame)
    into = new_backup_folder(out, dest)
    made = {}  # the backup's folders, made with their first database

    def target(names):
        if names not in made:
            fd, path = target(names[:-1]) if len(names) > 1 else into
            made[names] = made_in((fd, path), names[-1])
        return made[names]

    def attempt(job, until):
        project, name = job
        if project is None:
            return copy_one(frame, folder + "/KELSTOR", name, lambda: target(("KELSTOR",)), group, until)
        where = "%s/PROJEKTE/%s" % (folder, project)
        try:
            d = os.open(project, FLAGS | os.O_DIRECTORY, dir_fd=projects)
        except OSError as e:  # changed since it was listed
            return "%s is %s" % (where, "gone" if e.errno == errno.ENOENT else what_is(e))
        try:
            return copy_one(d, where, name, lambda: target(("PROJEKTE", project)), group, until)
        finally:
            os.close(d)

    left_out = 0
    jobs = [(None, "ARCHIV.mdb"), (None, "VORGABE.mdb")]
    for project in sorted(os.listdir(projects)):
        d = folder_in(projects, project, "%s/PROJEKTE/%s" % (folder, project))
        if d is None:
            left_out += 1
            continue
        jobs += [(project, n) for n in sorted(os.listdir(d)) if n.endswith(".mdb")]
        os.close(d)
    # what another program holds waits until the rest is copied; then all
    # of it within the one bound of the command
    held = []
    for job in jobs:
        problem = attempt(job, 0)
        if problem == BUSY:
            held.append(job)
        elif problem:
            say("%s: left out" % problem)
            left_out += 1
    while held:
        now = time.monotonic()
        for job in list(held):
            problem = attempt(job, min(until, now + 0.5))
            if problem != BUSY:
                held.remove(job)
                if problem:
                    say("%s: left out" % problem)
                    left_out += 1
            elif time.monotonic() >= until:
                held.remove(job)
                say("%s: another program held SQLite's lock on it for the whole %g s the backup "
                    "waited%s: left out" % (busy_path(folder, job), WAIT, busy_holders(frame, projects, job)))
                left_out += 1
    # a folder whose databases were all left out is not kept
    for names in sorted(made, key=len, reverse=True):
        fd, path = made[names]
        parent_fd = made[names[:-1]][0] if len(names) > 1 else into[0]
        os.fsync(fd)
        if not os.listdir(fd):
            os.rmdir(names[-1], dir_fd=parent_fd)
        os.close(fd)
    if not os.listdir(into[0]):
        os.rmdir(into[1].rsplit("/", 1)[1], dir_fd=out)
        say("nothing backed up: %s is not kept" % into[1])
    else:
        os.fsync(into[0])
    os.fsync(out)
    sys.exit(1 if left_out else 0)


def busy_path(folder, job):
    return "%s/%s/%s" % (folder, "KELSTOR" if job[0] is None else "PROJEKTE/" + job[0], job[1])


def busy_holders(frame, projects, job):
    try:
        path = job[1] if job[0] is None else job[0] + "/" + job[1]
        return sqlite_lockers(os.stat(path, dir_fd=frame if job[0] is None else projects, follow_symlinks=False))
    except OSError:
        return ""


def new_backup_folder(out, dest):
    """A new folder in dest named by date and time, root's alone: a second
    backup in the same second takes the next free name."""
    stamp = time.strftime("%Y-%m-%d_%H%M%S")
    for n in range(1, 1000):
        name = stamp if n == 1 else "%s_%d" % (stamp, n)
        try:
            os.mkdir(name, 0o700, dir_fd=out)
        except FileExistsError:
            continue
        return open_in(out, name, dest + "/" + name), dest + "/" + name
    fail("%s holds 999 backups of the second %s" % (dest, stamp))


def made_in(into, name):
    """A new folder name in the held folder into (its descriptor and path),
    root's alone; held, with its path."""
    fd, path = into
    try:
        os.mkdir(name, 0o700, dir_fd=fd)
    except FileExistsError:
        fail("%s/%s is there already" % (path, name))
    return open_in(fd, name, path + "/" + name), path + "/" + name


def copy_one(fd, where, name, target, group, until):
    """The database name in the folder where (held as fd) copied into a new
    file of root's in the folder target() makes, by SQLite's online backup as
    a member; None, BUSY (another program held it until then), or what is
    wrong with it."""
    path = where + "/" + name
    it, what = file_in(fd, name, path)
    if it is None:
        return "%s is %s" % (path, what if what == "missing" else whose(fd, name))
    try:
        journal = odd_journal(fd, name, path)
        if journal:
            return "%s: %s" % (path, journal)
        to, to_path = target()
        new = os.open(name, os.O_RDWR | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600, dir_fd=to)
        try:
            try:
                problem = as_member(group, lambda: copy_by_sqlite(fd, name, it, new, path, until), (fd, it, new))
            except RuntimeError as e:
                problem = "%s: %s" % (path, e)
            if problem is None:
                os.fsync(new)
                return None
            os.unlink(name, dir_fd=to)
            return problem
        finally:
            os.close(new)
    finally:
        os.close(it)


def copy_by_sqlite(fd, name, it, new, path, until):
    """As a member: SQLite's online backup of name in the folder held as fd
    (the file open as it) into the file open as new; None, BUSY, or what
    went wrong."""
    guard = Guard()
    source = guard.connect(guard.held(fd, name, it), readonly=True)
    target = guard.connect(guard.hand(new, name))

    class Held(Exception):
        pass

    def waited(status, remaining, pages):
        if status in (sqlite3.SQLITE_BUSY, sqlite3.SQLITE_LOCKED) and time.monotonic() >= until:
            raise Held()
    try:
        target.execute("PRAGMA journal_mode=OFF")  # a new file: nothing to roll back
        # one step: all of it under one shared lock of SQLite's
        source.backup(target, progress=waited, sleep=0.05)
    except Held:
        return BUSY
    except sqlite3.Error as e:
        if getattr(e, "sqlite_errorname", "") == "SQLITE_READONLY_ROLLBACK":
            return "%s: its journal holds a transaction left unfinished, which only a write plays back" % path
        return "%s: %s" % (path, e)
    finally:
        source.close()
        target.close()
    rollback_header(new)
    return None


def sqlite_lock(fd, until):
    """SQLite's locks on the database open as fd, as a writer takes them, up
    to its exclusive lock: no other process reads or writes it meanwhile.
    False where another held one of them until then."""
    steps = ((fcntl.LOCK_SH, 1, PENDING), (fcntl.LOCK_SH, SHARED_SIZE, SHARED_FIRST), (fcntl.LOCK_UN, 1, PENDING),
             (fcntl.LOCK_EX, 1, RESERVED), (fcntl.LOCK_EX, 1, PENDING), (fcntl.LOCK_EX, SHARED_SIZE, SHARED_FIRST))
    while True:
        try:
            for how, length, start in steps:
                fcntl.lockf(fd, how | (fcntl.LOCK_NB if how != fcntl.LOCK_UN else 0), length, start)
            return True
        except OSError as e:
            if e.errno not in (errno.EAGAIN, errno.EACCES):
                raise
            fcntl.lockf(fd, fcntl.LOCK_UN, 0, 0)
        if time.monotonic() > until:
            return False
        time.sleep(0.05)


def digest(fd):
    h, at = hashlib.sha256(), 0
    while True:
        block = os.pread(fd, 1 << 16, at)
        if not block:
            return h.digest()
        h.update(block)
        at += len(block)


def check_backup(it, kind, vbtext, make_sample, shown, group):
    """A private copy of the backup open as it, in a folder of root's alone,
    checked as a member as the program checks a database of its kind:
    SQLite's integrity check with the program's collation (vbtext.so open
    as vbtext), and every table and column the program reads. Returns the
    copy's descriptor."""
    private = tempfile.mkdtemp(prefix="restore.")
    try:
        held = hold_root_path(private)
        copy = os.open("check.mdb", os.O_RDWR | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600,
                       dir_fd=held)
        with os.fdopen(os.dup(it), "rb") as src, os.fdopen(os.dup(copy), "wb") as dst:
            shutil.copyfileobj(src, dst)
        rollback_header(copy)  # what lands keeps to the rollback journal, as the program's saves do
        # the reference: a database of that kind as the program makes it
        subprocess.run([make_sample, private + "/sample"], check=True, stdout=subprocess.DEVNULL)
        sample = "%s/sample/%s" % (private, "KELSTOR" if KINDS[kind] == "KELSTOR" else "PROJEKTE/MUSTERSTADT")
        ref, _ = file_in(hold_root_path(sample), kind, sample + "/" + kind)
        try:
            problem = as_member(group, lambda: check_as_member(copy, ref, kind, vbtext, shown), (copy, ref, vbtext))
        except RuntimeError as e:
            problem = "%s could not be checked (%s); nothing restored" % (shown, e)
        if problem:
            fail(problem)
        return copy
    finally:
        shutil.rmtree(private, ignore_errors=True)


def check_as_member(copy, ref_it, kind, vbtext, shown):
    """As a member: what is wrong with the database open as copy, None where
    it is a sound database of kind (the one open as ref_it as the program
    makes it)."""
    guard = Guard()
    # the program's collation, from the file looked at in the held program
    # folder, for every connection from here on (a Python without loadable
    # extensions too)
    collation = ctypes.CDLL("/proc/self/fd/%d" % vbtext)
    if guard.lib.sqlite3_auto_extension(ctypes.cast(collation.sqlite3_vbtext_init, ctypes.c_void_p)):
        return "the program's collation cannot be loaded from vbtext.so: nothing restored"
    ref = guard.connect(guard.hand(ref_it, kind), readonly=True)
    cnn = guard.connect(guard.hand(copy, "check.mdb"), readonly=True)
    try:
        rows = [r[0] for r in cnn.execute("PRAGMA integrity_check")]
        if rows != ["ok"]:
            return "%s is damaged: %s; nothing restored" % (shown, "; ".join(rows[:3]))
        tables = {t.upper(): {c[1].upper() for c in cnn.execute("PRAGMA table_info(\"%s\")" % t.replace('"', '""'))}
                  for (t,) in cnn.execute("SELECT name FROM sqlite_master WHERE type='table'")}
        for (t,) in ref.execute("SELECT name FROM sqlite_master WHERE type='table'"):
            if t.upper() not in tables:
                return "%s is no %s: the table %s is missing; nothing restored" % (shown, kind, t)
            for c in ref.execute("PRAGMA table_info(\"%s\")" % t.replace('"', '""')):
                if c[1].upper() not in tables[t.upper()]:
                    return "%s is no %s: the column %s of table %s is missing; nothing restored" % (
                        shown, kind, c[1], t)
        return None
    except sqlite3.Error as e:
        return "%s is no %s or is damaged (%s); nothing restored" % (shown, kind, e)
    finally:
        cnn.close()
        ref.close()


def present(fd, name, path):
    """The folder name in the held folder fd, held; it must be there."""
    try:
        return open_in(fd, name, path)
    except FileNotFoundError:
        fail("%s is missing" % path)


def rename2(fd, old, to, new, flags):
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.renameat2(fd, os.fsencode(old), to, os.fsencode(new), ctypes.c_uint(flags)) != 0:
        number = ctypes.get_errno()
        raise OSError(number, os.strerror(number))


EXCHANGE, NOREPLACE = 2, 1


def standing(folder, kind, database):
    """What stands at the database's name (None: nothing); a folder there, or
    anything but a regular file of one name at a journal's name, stops the
    restore."""
    try:
        there = os.stat(kind, dir_fd=folder, follow_symlinks=False)
    except FileNotFoundError:
        there = None
    if there and stat.S_ISDIR(there.st_mode):
        fail("%s is a folder of %s's: look at who put it there, remove it and run again"
             % (database, owner_name(there.st_uid)))
    journal = odd_journal(folder, kind, database)
    if journal:
        fail("%s: %s: look at who put it there, remove it and run again" % (database, journal))
    return there


def project_lock(lock, database, until):
    """The project's lock taken, as a save takes it, within the command's
    bound; else the restore ends, saying who holds it."""
    while True:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return
        except BlockingIOError:
            if time.monotonic() > until:
                break
            time.sleep(0.05)
    found = lockers(os.fstat(lock), True)
    runs = [w for w, exe in found if os.path.basename(exe.replace(" (deleted)", "")) == "VELDRANO"]
    if found and len(runs) == len(found):
        fail("a run of the program (%s) has been saving into %s for %g s: nothing restored, try again once it "
             "is done" % (", ".join(runs), database, WAIT))
    if found:
        fail("%s has held the project's lock %s.lock for %g s, and is no run of the program: nothing restored; "
             "look at what it is" % (", ".join(w for w, _ in found), database, WAIT))
    fail("the project's lock %s.lock was held for %g s: nothing restored, try again" % (database, WAIT))


def restore(backup_path, database, make_sample):
    global WHO
    WHO = "restore.sh"
    until = time.monotonic() + WAIT
    database = whole(database)
    names = names_of(database)
    kind = names[-1]
    project = KINDS.get(kind) == "PROJEKTE"
    if kind not in KINDS or len(names) < 2 + project or names[-2 - project] != KINDS[kind]:
        fail("%s is no database of an installation: FOLDER/KELSTOR/ARCHIV.mdb or VORGABE.mdb, or "
             "FOLDER/PROJEKTE/<project>/VELDRANO.mdb, TESKARO.mdb, VUNO.mdb, ZEP.mdb or MILVANE.mdb" % database)
    root = "/" + "/".join(names[:-2 - project])
    inst = root.rstrip("/")
    # every look before the first change
    top = hold_root_path(root)
    frame = present(top, "KELSTOR", inst + "/KELSTOR")
    program = present(frame, "VELDRANO", inst + "/KELSTOR/VELDRANO")
    vbtext, what = file_in(program, "vbtext.so", "vbtext.so")
    for fd, path in ((frame, "KELSTOR"), (program, "KELSTOR/VELDRANO"), (vbtext, "KELSTOR/VELDRANO/vbtext.so")):
        st = fd is not None and os.fstat(fd)
        if not st or st.st_uid != 0 or (fd != frame and st.st_mode & 0o022):
            fail("%s/%s is %s: run install.sh first" % (inst, path,
                 what if not st else "not root's" if st.st_uid else "writable by others"))
    group = os.fstat(frame).st_gid  # the installation's group
    folder = present(present(top, "PROJEKTE", inst + "/PROJEKTE"), names[-2], database.rsplit("/", 1)[0]) \
        if project else frame
    try:
        from_fd, from_name = parent(backup_path)
    except FileNotFoundError:
        fail("%s is missing" % backup_path)
    it, what = file_in(from_fd, from_name, backup_path)
    if it is None:
        fail("%s is %s: nothing restored" % (backup_path, what))
    standing(folder, kind, database)
    lock_name = kind + ".lock"  # the project's lock, as a save takes it
    if kind == "VELDRANO.mdb":
        try:
            st = os.stat(lock_name, dir_fd=folder, follow_symlinks=False)
            if not stat.S_ISREG(st.st_mode):
                fail("%s.lock is %s: look at who put it there, remove it and run again"
                     % (database, kind_of(st)))
        except FileNotFoundError:
            pass
    checked = check_backup(it, kind, vbtext, make_sample, backup_path, member_group(frame))

    # The backup is renamed over the database, as a save lands: so it also
    # comes back where the database is gone or spoiled, SQLite never writes
    # as root through a name in the group's folder (a member's link at a
    # journal's name), and a run's next save finds another file there and
    # asks. Written into the live database through SQLite's backup instead,
    # it would need a sound file there and SQLite's journal made by root.
    lock = None
    if kind == "VELDRANO.mdb":
        lock, what = file_in(folder, lock_name, database + ".lock")
        if lock is None and what == "missing":
            try:
                lock = os.open(lock_name, os.O_RDONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC,
                               0o644, dir_fd=folder)
                os.fchmod(lock, 0o644)  # others open it to lock it
            except FileExistsError:
                lock, what = file_in(folder, lock_name, database + ".lock")
        if lock is None:
            fail("%s.lock is %s: nothing restored" % (database, what))
        project_lock(lock, database, until)
    # The new file is written in a folder of root's alone made in the
    # database's folder, and moved from there through its descriptor: any
    # member may list the database's folder and put another file at a name
    # in it, however unpredictable.
    aside_name = ".restore-%s" % secrets.token_hex(8)
    aside_path = "%s/%s" % (database.rsplit("/", 1)[0], aside_name)
    os.mkdir(aside_name, 0o700, dir_fd=folder)
    aside = open_in(folder, aside_name, aside_path)
    try:
        put_back(aside, kind, checked, folder, database, group, until, backup_path)
    finally:
        try:
            os.unlink(kind, dir_fd=aside)  # what was displaced, or what did not land
        except FileNotFoundError:
            pass
        try:
            if same(os.stat(aside_name, dir_fd=folder, follow_symlinks=False), os.fstat(aside)):
                os.rmdir(aside_name, dir_fd=folder)
        except OSError:
            pass  # renamed or removed by a member: an empty folder of root's at most


def put_back(aside, kind, checked, folder, database, group, until, backup_path):
    """The checked backup written into the held folder aside, of root's alone,
    and moved from there to kind in the database's held folder, in the place
    of the file there once SQLite's lock on it is held."""
    st = os.fstat(aside)
    if st.st_uid != 0 or stat.S_IMODE(st.st_mode) & 0o777 != 0o700 or os.listdir(aside):
        fail("the folder for the restore beside %s was replaced while it was made (by %s): nothing restored; "
             "look at who did it and try again" % (database, owner_name(st.st_uid)))
    try:
        new = os.open(kind, os.O_RDWR | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600, dir_fd=aside)
    except FileNotFoundError:
        fail("the folder for the restore beside %s was removed: nothing restored; look at who did it and try again"
             % database)
    try:
        at = 0
        while True:
            block = os.pread(checked, 1 << 16, at)
            if not block:
                break
            at += os.pwrite(new, block, at)
        os.fsync(new)
        if digest(new) != digest(checked):
            fail("%s: the file written for it is not the backup checked: nothing restored" % database)
        os.fchown(new, 0, group)
        os.fchmod(new, 0o664)
        # SQLite's locks on the new file before it has the name: nobody
        # takes a journal left at the name for its own until it is gone.
        sqlite_lock(new, until)
        while not exchanged(aside, kind, folder, database, until):
            if time.monotonic() > until:
                fail("another file was put at %s again and again for %g s, each time after the restore held SQLite's "
                     "lock on the one there: nothing restored; look at who does it" % (database, WAIT))
            time.sleep(0.05)
        # journals beside the name belong to what stood there: never played
        # into the backup
        left = False
        for suffix in JOURNALS:
            try:
                os.unlink(kind + suffix, dir_fd=folder)
            except FileNotFoundError:
                pass
            except OSError as e:
                say("%s%s cannot be removed (%s): look at who put it there and remove it" % (database, suffix,
                                                                                            e.strerror))
                left = True
        os.fsync(folder)
        done("%s restored from %s" % (database, backup_path))
        if left:
            sys.exit(2)
    finally:
        os.close(new)


def exchanged(aside, kind, folder, database, until):
    """The file kind in aside put at kind in folder, in the place of what
    stands there, with SQLite's lock held on it where it is a file; False
    where another file was put there meanwhile (all as it was then)."""
    there = standing(folder, kind, database)
    old = None
    try:
        if there and stat.S_ISREG(there.st_mode):
            old, what = file_in(folder, kind, database, os.O_RDWR)
            if old is None or not same(os.fstat(old), there):
                return False
            if not sqlite_lock(old, until):
                fail("another program has held SQLite's lock on %s for %g s%s: nothing restored, try again"
                     % (database, WAIT, sqlite_lockers(there)))
        try:
            # the exchange itself tells what it displaced
            rename2(aside, kind, folder, kind, EXCHANGE if there else NOREPLACE)
        except OSError as e:
            if e.errno in (errno.EEXIST, errno.ENOENT):
                return False  # put there or gone meanwhile: looked at again
            if e.errno != errno.EINVAL:
                raise
            # a file system that cannot exchange: a look right before the rename
            now = os.stat(kind, dir_fd=folder, follow_symlinks=False) if there else None
            if there and not same(now, there):
                return False
            os.rename(kind, kind, src_dir_fd=aside, dst_dir_fd=folder)
            return True
        if there and not same(os.stat(kind, dir_fd=aside, follow_symlinks=False), there):
            rename2(aside, kind, folder, kind, EXCHANGE)  # put back as it was
            return False
        return True
    finally:
        if old is not None:
            os.close(old)


{"install": install, "user": user, "remove-user": remove_user, "backup": backup, "restore": restore}[sys.argv[1]](*sys.argv[2:])
