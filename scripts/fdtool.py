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
                       by SQLite's online backup into a new folder in DEST
                       named by date and time, with the installation's
                       layout below it; root's, folders 0700, files 0600.
                       What is not a regular file, or a database whose
                       journal name holds anything else, is named and left
                       out; then the status is 1
  restore BACKUP DATABASE MAKE_SAMPLE
                       BACKUP checked with the program's collation and put
                       in DATABASE's place under the project's lock and
                       SQLite's, with the installation's group and 0664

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
    sys.stderr.write("%s: %s\n" % (WHO, "".join(c if c.isprintable() else "\\x%02x" % ord(c) for c in text)))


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
    but a regular file of one name stands (a hard link to another file would
    have SQLite write into that file), with what stands there; None where
    there is none. Looked at, never opened: a FIFO is not waited on."""
    for suffix in JOURNALS:
        try:
            st = os.stat(name + suffix, dir_fd=fd, follow_symlinks=False)
        except FileNotFoundError:
            continue
        if not stat.S_ISREG(st.st_mode) or st.st_nlink != 1:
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


def put(folder, path, name, source, mode):
    """source at name in folder, root's, mode. A file that differs goes in
    under a new name and is renamed over the old one: a run started before
    keeps the file it started with. One that is right stays untouched."""
    with open(source, "rb") as f:
        data = f.read()
    try:
        old = os.open(name, FLAGS, dir_fd=folder)
    except FileNotFoundError:
        old = None
    if old is not None:
        st = os.fstat(old)
        if stat.S_ISREG(st.st_mode) and st.st_nlink == 1 and st.st_size == len(data):
            with os.fdopen(os.dup(old), "rb") as f:
                if f.read() == data:
                    change(old, st, 0, 0, mode)
                    return
    tmp = "." + name + "." + os.urandom(6).hex()
    out = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600, dir_fd=folder)
    with os.fdopen(out, "wb") as f:
        f.write(data)
        f.flush()
        os.fchmod(f.fileno(), mode)
        os.fsync(f.fileno())
    os.rename(tmp, name, src_dir_fd=folder, dst_dir_fd=folder)
    done("%s installed" % path)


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


def in_child(ids, run):
    """run in a child process with the rights ids (uid, gid, supplementary
    groups) and / as its folder (None: this process's own): a callable, whose return value (bytes) comes
    back, or a list, a program (an open descriptor, so that no folder above
    it need be searchable) and its arguments, whose standard output comes
    back. Returns (exit status, bytes); what it says on stderr is said."""
    sys.stdout.flush()
    sys.stderr.flush()
    r, w = os.pipe()
    child = os.fork()
    if child == 0:
        status = 1
        try:
            os.close(r)
            if ids:
                uid, gid, groups = ids
                os.setgroups(groups)
                os.setresgid(gid, gid, gid)
                os.setresuid(uid, uid, uid)
                os.chdir("/")
            if callable(run):
                out = run() or b""
                while out:
                    out = out[os.write(w, out):]
                status = 0
            else:
                os.dup2(w, 1)
                os.execve(run[0], [os.path.basename(str(run[0]))] + list(run[1:]), os.environ)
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


def nobody():
    try:
        return pwd.getpwnam("nobody").pw_uid
    except KeyError:
        return 65534


def as_member(gid, run):
    """run (as in_child) with no more rights than any member of the group gid:
    as the unprivileged user nobody with that group alone, as setpriv
    --reuid nobody --regid GID --clear-groups does. SQLite on a database in a
    folder the group may write runs so: a member's hard link, journal or
    super-journal there can then make it do no more than the member could."""
    return in_child((nobody(), gid, []), run)


def as_user(login, run):
    """run (as in_child) as the user login, with the user's groups: what the
    user's files say, and what is written there, is the user's."""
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


def rows(frame_folder, gid, sample, logins):
    """Which of the logins have an ADMIN row in the frame folder's ARCHIV.mdb,
    read through the program's own opens, as a member."""
    status, out = as_member(gid, [sample, "--has-row", frame_folder] + list(logins))
    said = out.decode().split()
    if status or len(said) != len(logins):
        fail("the ADMIN rows in %s/ARCHIV.mdb cannot be read" % frame_folder)
    return {login for login, row in zip(logins, said) if row == "row=yes"}


def admin_row(frame_folder, gid, sample, login, projects_folder, name, editor=()):
    """The user's ADMIN row pointed at the project, written as a member of
    the group gid (None: by this process, the user's own run); the name it
    has there."""
    argv = [sample, "--admin", frame_folder, login, projects_folder, name] + list(editor)
    status, out = in_child(None, argv) if gid is None else as_member(gid, argv)
    if status:
        sys.exit(1)
    return "".join(l[5:] for l in out.decode().splitlines() if l.startswith("user="))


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
    have = set() if fresh else rows(F, os.fstat(top).st_gid, sample, users)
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
    for suffix in JOURNALS:
        try:
            st = os.stat("ARCHIV.mdb" + suffix, dir_fd=top, follow_symlinks=False)
        except FileNotFoundError:
            continue
        fail("%s/ARCHIV.mdb%s is there, %s of %s's: a run is writing, or one was cut off; nothing removed. "
             "Run again when no run is open; where it stays, look at who put it there and what it names"
             % (frame_folder, suffix, kind_of(st), owner_name(st.st_uid)))
    gid = os.fstat(top).st_gid
    status, out = as_member(gid, [sample, "--remove", frame_folder, login])
    if status:
        sys.exit(status)
    shown = login.upper()
    done("ADMIN row of %s in %s/ARCHIV.mdb %s" % (shown, frame_folder, "removed" if out.strip() == b"removed=yes"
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
# Backup and restore (scripts/backup.sh, scripts/restore.sh)
#
# SQLite opens by path and, as root, would follow a member's link at a
# journal's name (and write through it) or wait on a FIFO there. So every
# open and unlink SQLite makes goes through a folder held here: the last name
# opened in it without following a link and without blocking, a regular file
# only, and a database only where it is the very file looked at here.

import ctypes, fcntl, hashlib, secrets, shutil, sqlite3, tempfile, time, urllib.parse

KINDS = {"ARCHIV.mdb": "KELSTOR", "VORGABE.mdb": "KELSTOR", "VELDRANO.mdb": "PROJEKTE",
         "TESKARO.mdb": "PROJEKTE", "VUNO.mdb": "PROJEKTE", "ZEP.mdb": "PROJEKTE", "MILVANE.mdb": "PROJEKTE"}
# SQLite's lock bytes of a database on the rollback journal (its unix VFS).
PENDING, RESERVED, SHARED_FIRST, SHARED_SIZE = 0x40000000, 0x40000001, 0x40000002, 510
WAIT = 30  # seconds, as the program waits for a lock


def names_of(path):
    names = [n for n in path.split("/") if n]
    if not path.startswith("/") or any(n in (".", "..") for n in names):
        fail("%s: name it in full from /, without . or .." % path)
    return names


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
            st = os.stat(name, dir_fd=fd, follow_symlinks=False)
            say("%s is %s: left out" % (path, kind_of(st)))
        return None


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
    anything but a regular file or nothing: a text naming it."""
    odd = odd_journal_at(fd, name)
    return odd and "its journal %s%s is %s" % (path, odd[0], kind_of(odd[1]))


class _Vfs(ctypes.Structure):
    _fields_ = [("iVersion", ctypes.c_int), ("szOsFile", ctypes.c_int), ("mxPathname", ctypes.c_int)] + [
        (n, ctypes.c_void_p) for n in ("pNext", "zName", "pAppData", "xOpen", "xDelete", "xAccess", "xFullPathname",
                                       "xDlOpen", "xDlError", "xDlSym", "xDlClose", "xRandomness", "xSleep",
                                       "xCurrentTime", "xGetLastError", "xCurrentTimeInt64", "xSetSystemCall")]


class Guard:
    """SQLite's open and unlink, for this process, through held folders."""

    def __init__(self):
        self.folders, self.files = {}, {}
        self.lib = ctypes.CDLL("libsqlite3.so.0")  # the one Python's sqlite3 uses
        self.lib.sqlite3_vfs_find.restype = ctypes.POINTER(_Vfs)
        vfs = self.lib.sqlite3_vfs_find(None)
        libc = ctypes.CDLL(None)
        self.errno_at = getattr(libc, "__errno_location")  # a name Python would mangle here
        self.errno_at.restype = ctypes.POINTER(ctypes.c_int)
        if vfs.contents.iVersion < 3 or not vfs.contents.xSetSystemCall:
            fail("SQLite's file layer takes no open of ours")
        put = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(_Vfs), ctypes.c_char_p,
                               ctypes.c_void_p)(vfs.contents.xSetSystemCall)
        # kept here: SQLite calls them for as long as the process runs
        self.calls = (ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p, ctypes.c_int, ctypes.c_int)(self.open),
                      ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p)(self.unlink))
        for name, call in zip((b"open", b"unlink"), self.calls):
            if put(vfs, name, ctypes.cast(call, ctypes.c_void_p)) != 0:
                fail("SQLite's file layer takes no open of ours")
        # Python's sqlite3 must be that SQLite (not a copy of its own): an
        # open in no held folder is refused then
        try:
            sqlite3.connect("file:%s?mode=ro" % urllib.parse.quote(os.path.abspath(__file__)), uri=True).close()
        except sqlite3.OperationalError:
            return
        fail("Python's sqlite3 does not use the system's SQLite: no open of SQLite's can be held")

    def refuse(self, number):
        self.errno_at()[0] = number or errno.EACCES
        return -1

    def open(self, path, flags, mode):
        folder, name = os.path.split(os.fsdecode(path))
        if folder not in self.folders or not name:
            return self.refuse(errno.EACCES)
        try:
            fd = os.open(name, flags | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC, mode,
                         dir_fd=self.folders[folder])
        except OSError as e:
            return self.refuse(e.errno)
        st, want = os.fstat(fd), self.files.get(os.fsdecode(path))
        if stat.S_ISREG(st.st_mode) and want in (None, (st.st_dev, st.st_ino)):
            return fd
        os.close(fd)
        return self.refuse(errno.EACCES)

    def unlink(self, path):
        folder, name = os.path.split(os.fsdecode(path))
        try:
            os.unlink(name, dir_fd=self.folders[folder])
            return 0
        except KeyError:
            return self.refuse(errno.EACCES)
        except OSError as e:
            return self.refuse(e.errno)

    def forget(self, *folders):
        """No more opens in folders (their connections are closed)."""
        for folder in folders:
            self.folders.pop(folder, None)
            self.files = {k: v for k, v in self.files.items() if not k.startswith(folder + "/")}

    def connect(self, folder, fd, name, it, readonly=False):
        """SQLite on the file open as it, named name in folder (held as fd)."""
        path = folder + "/" + name
        self.folders[folder] = fd
        st = os.fstat(it)
        self.files[path] = (st.st_dev, st.st_ino)
        uri = "file:%s?mode=%s" % (urllib.parse.quote(path), "ro" if readonly else "rw")
        cnn = sqlite3.connect(uri, uri=True, isolation_level=None)
        cnn.execute("PRAGMA temp_store=MEMORY")  # no temporary file where no folder is held
        return cnn


def backup(folder, dest):
    global WHO
    WHO = "backup.sh"
    top = hold_root_path(folder)
    out = hold_root_path(dest, make=True)
    frame = folder_in(top, "KELSTOR", folder + "/KELSTOR")
    projects = folder_in(top, "PROJEKTE", folder + "/PROJEKTE")
    if frame is None or projects is None:
        fail("%s holds no installation (KELSTOR and PROJEKTE)" % folder)
    stamp = time.strftime("%Y-%m-%d_%H%M%S")
    into = made_in((out, dest), stamp)
    guard = Guard()
    left_out = copy_folder(guard, frame, folder + "/KELSTOR", ["ARCHIV.mdb", "VORGABE.mdb"], into, "KELSTOR")
    below = None
    for project in sorted(os.listdir(projects)):
        where = "%s/PROJEKTE/%s" % (folder, project)
        d = folder_in(projects, project, where)
        if d is None:
            left_out += 1
            continue
        below = below or made_in(into, "PROJEKTE")
        left_out += copy_folder(guard, d, where, sorted(n for n in os.listdir(d) if n.endswith(".mdb")), below,
                                project)
        os.close(d)
    os.fsync(into[0])
    sys.exit(1 if left_out else 0)


def made_in(into, name):
    """A new folder name in the held folder into (its descriptor and path),
    root's alone; held, with its path."""
    fd, path = into
    try:
        os.mkdir(name, 0o700, dir_fd=fd)
    except FileExistsError:
        fail("%s/%s is there already" % (path, name))
    return open_in(fd, name, path + "/" + name), path + "/" + name


def copy_folder(guard, fd, where, names, into, name):
    """The databases names in the folder where (held as fd) copied into a
    new folder name in into, made with the first; how many were left out."""
    to, left_out = None, 0
    for n in names:
        path = where + "/" + n
        it, what = file_in(fd, n, path)
        problem = None if it is None else odd_journal(fd, n, path)
        problem = "%s is %s" % (path, what) if it is None else problem and "%s: %s" % (path, problem)
        if problem is None:
            to = to or made_in(into, name)
            problem = copy_by_sqlite(guard, fd, where, n, it, *to)
        if it is not None:
            os.close(it)
        if problem:
            say("%s: left out" % problem)
            left_out += 1
    if to:
        os.fsync(to[0])
        os.close(to[0])
    return left_out


def copy_by_sqlite(guard, fd, where, name, it, to, to_path):
    """SQLite's online backup of the database open as it into a new file of
    root's in the held folder to; None, or what went wrong."""
    new = os.open(name, os.O_RDWR | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600, dir_fd=to)
    try:
        source = guard.connect(where, fd, name, it, readonly=True)
        target = guard.connect(to_path, to, name, new)
        until = time.monotonic() + WAIT

        def waited(status, remaining, pages):
            if status in (sqlite3.SQLITE_BUSY, sqlite3.SQLITE_LOCKED) and time.monotonic() > until:
                raise sqlite3.OperationalError("another program has been writing into it for %d s" % WAIT)
        try:
            # one step: all of it under one shared lock of SQLite's
            source.backup(target, progress=waited)
            target.execute("PRAGMA journal_mode=DELETE")
        finally:
            source.close()
            target.close()
            guard.forget(where, to_path)
        os.fchmod(new, 0o600)
        return None
    except sqlite3.Error as e:
        os.unlink(name, dir_fd=to)
        if getattr(e, "sqlite_errorname", "") == "SQLITE_READONLY_ROLLBACK":
            return "%s/%s: its journal holds a transaction left unfinished, which only a write plays back" % (
                where, name)
        return "%s/%s: %s" % (where, name, e)
    finally:
        os.close(new)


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


def check_backup(guard, it, kind, program, make_sample, shown):
    """A private copy of the backup open as it, in a folder of root's alone,
    checked as the program checks a database of its kind: SQLite's
    integrity check with the program's collation, and every table and column
    the program reads. Returns the copy's descriptor."""
    private = tempfile.mkdtemp(prefix="restore.")
    try:
        held = hold_root_path(private)
        copy = os.open("check.mdb", os.O_RDWR | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600,
                       dir_fd=held)
        with os.fdopen(os.dup(it), "rb") as src, os.fdopen(os.dup(copy), "wb") as dst:
            shutil.copyfileobj(src, dst)
        # the reference: a database of that kind as the program makes it
        subprocess.run([make_sample, private + "/sample"], check=True, stdout=subprocess.DEVNULL)
        sample = "%s/sample/%s" % (private, "KELSTOR" if KINDS[kind] == "KELSTOR" else "PROJEKTE/MUSTERSTADT")
        sample_fd = hold_root_path(sample)
        ref_it, _ = file_in(sample_fd, kind, sample + "/" + kind)
        ref = guard.connect(sample, sample_fd, kind, ref_it, readonly=True)
        # the program's collation, from the file looked at in the held
        # program folder, for every connection from here on (a Python
        # without loadable extensions too)
        guard.collation = ctypes.CDLL("/proc/self/fd/%d/vbtext.so" % program)
        if guard.lib.sqlite3_auto_extension(ctypes.cast(guard.collation.sqlite3_vbtext_init, ctypes.c_void_p)):
            fail("the program's collation cannot be loaded from vbtext.so")
        cnn = guard.connect(private, held, "check.mdb", copy)
        try:
            rows = [r[0] for r in cnn.execute("PRAGMA integrity_check")]
            if rows != ["ok"]:
                fail("%s is damaged: %s; nothing restored" % (shown, "; ".join(rows[:3])))
            tables = {t.upper(): {c[1].upper() for c in cnn.execute("PRAGMA table_info(\"%s\")" % t.replace('"', '""'))}
                      for (t,) in cnn.execute("SELECT name FROM sqlite_master WHERE type='table'")}
            for (t,) in ref.execute("SELECT name FROM sqlite_master WHERE type='table'"):
                if t.upper() not in tables:
                    fail("%s is no %s: the table %s is missing; nothing restored" % (shown, kind, t))
                for c in ref.execute("PRAGMA table_info(\"%s\")" % t.replace('"', '""')):
                    if c[1].upper() not in tables[t.upper()]:
                        fail("%s is no %s: the column %s of table %s is missing; nothing restored"
                             % (shown, kind, c[1], t))
            # what lands keeps to the rollback journal, as the program's saves do
            cnn.execute("PRAGMA journal_mode=DELETE")
        except sqlite3.Error as e:
            fail("%s is no %s or is damaged (%s); nothing restored" % (shown, kind, e))
        finally:
            cnn.close()
            ref.close()
        return copy
    finally:
        shutil.rmtree(private, ignore_errors=True)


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


def restore(backup_path, database, make_sample):
    global WHO
    WHO = "restore.sh"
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
    try:
        there = os.stat(kind, dir_fd=folder, follow_symlinks=False)
    except FileNotFoundError:
        there = None
    if there and stat.S_ISDIR(there.st_mode):
        fail("%s is a folder: look at who put it there, remove it and run again" % database)
    journal = odd_journal(folder, kind, database)
    if journal:
        fail("%s: %s: look at who put it there, remove it and run again" % (database, journal))
    lock_name = kind + ".lock"  # the project's lock, as a save takes it
    if kind == "VELDRANO.mdb":
        try:
            st = os.stat(lock_name, dir_fd=folder, follow_symlinks=False)
            if not stat.S_ISREG(st.st_mode):
                fail("%s.lock is %s: look at who put it there, remove it and run again"
                     % (database, kind_of(st)))
        except FileNotFoundError:
            pass
    checked = check_backup(Guard(), it, kind, program, make_sample, backup_path)

    # The backup is renamed over the database, as a save lands: so it also
    # comes back where the database is gone or spoiled, SQLite never writes
    # as root through a name in the group's folder (a member's link at a
    # journal's name), and a run's next save finds another file there and
    # asks. Written into the live database through SQLite's backup instead,
    # it would need a sound file there and SQLite's journal made by root.
    until = time.monotonic() + WAIT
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
        while True:
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                if time.monotonic() > until:
                    fail("a run has been saving into %s for %d s: nothing restored, try again" % (database, WAIT))
                time.sleep(0.05)
    # The new file is written in a folder of root's alone made in the
    # database's folder, and moved from there through its descriptor: any
    # member may list the database's folder and put another file at a name
    # in it, however unpredictable.
    aside_name = ".restore-%s" % secrets.token_hex(8)
    aside_path = "%s/%s" % (database.rsplit("/", 1)[0], aside_name)
    os.mkdir(aside_name, 0o700, dir_fd=folder)
    aside = open_in(folder, aside_name, aside_path)
    try:
        put_back(aside, kind, checked, folder, database, there, group, until, backup_path)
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


def put_back(aside, kind, checked, folder, database, there, group, until, backup_path):
    """The checked backup written into the held folder aside, of root's alone,
    and moved from there to kind in the database's held folder."""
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
        if there and stat.S_ISREG(there.st_mode):
            old, what = file_in(folder, kind, database, os.O_RDWR)
            if old is None or (os.fstat(old).st_dev, os.fstat(old).st_ino) != (there.st_dev, there.st_ino):
                fail("another file was put at %s meanwhile: nothing restored, try again" % database)
            if not sqlite_lock(old, until):
                fail("another program has held SQLite's lock on %s for %d s: nothing restored, try again"
                     % (database, WAIT))
        moved = "another file was put at %s meanwhile: it stays there, nothing restored" % database
        try:
            # the exchange itself tells what it displaced
            rename2(aside, kind, folder, kind, EXCHANGE if there else NOREPLACE)
            if there:
                took = os.stat(kind, dir_fd=aside, follow_symlinks=False)
                if not same(took, there):
                    rename2(aside, kind, folder, kind, EXCHANGE)
                    fail(moved)
        except OSError as e:
            if e.errno == errno.EEXIST:
                fail(moved)
            if e.errno != errno.EINVAL:
                raise
            # a file system that cannot exchange: a look right before the rename
            now = os.stat(kind, dir_fd=folder, follow_symlinks=False) if there else None
            if there and (now.st_dev, now.st_ino) != (there.st_dev, there.st_ino):
                fail(moved)
            os.rename(kind, kind, src_dir_fd=aside, dst_dir_fd=folder)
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
            sys.exit(1)
    finally:
        os.close(new)


{"install": install, "user": user, "remove-user": remove_user, "backup": backup, "restore": restore}[sys.argv[1]](*sys.argv[2:])
