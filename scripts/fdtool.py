#!/usr/bin/env python3
"""The administrator's descriptor tool: folders held from / down, files opened
without following a link and without blocking, rights changed on descriptors.

A member of the group may write the frame folder and the project folders and
could put a link or another folder at a name between a look and a change (a
chmod through a link to /etc as root), so nothing here goes by path twice.

  above FOLDER [look]  every folder from / down to FOLDER root's and writable
                       by nobody else (a folder above with the sticky bit, as
                       /tmp, over a folder of root's will do); what is missing
                       is made, root's, mode 0755 (with look: only looked at)
  frame FOLDER         ARCHIV.mdb and VORGABE.mdb in the frame folder regular
                       files of one name, nothing but a regular file at their
                       journal names (SQLite would wait on a FIFO there)
  program FOLDER BUILD [look]
                       the program folder root's, held from that test on,
                       mounted onto itself, then the program, its template
                       and vbtext.so from BUILD written through it
  benutzer FOLDER GROUP look|make USER...
                       every entry of BENUTZER a folder of the user its name
                       says; with make, BENUTZER root's, mounted onto itself,
                       and each user's folder made as the program makes it
  settings FRAME LOGIN whether the user's settings name another frame folder
                       (exit status 3, said on stderr)
  project FOLDER NAME TEMPLATE GROUP
                       a new project folder NAME in FOLDER with a copy of the
                       template, the group's
  own PATH KIND OWNER GROUP MODE
                       KIND file (one name only), folder or new-folder (made
                       where missing); OWNER - keeps the owner
  projects FOLDER GROUP
                       each project folder in FOLDER and the *.mdb files in it
                       writable by the group, nothing deeper
"""
import errno, grp, os, pwd, stat, subprocess, sys

FLAGS = os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC


def fail(text):
    sys.stderr.write("install.sh: %s\n" % text)
    sys.exit(1)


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
    if stat.S_ISDIR(st.st_mode):
        return "a folder"
    if stat.S_ISREG(st.st_mode):
        return "a file with %d names (hard links)" % st.st_nlink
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
    print("install.sh: %s mounted onto itself" % path)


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


def frame(path):
    top = held(path)
    if top is None:
        return
    for db in ("ARCHIV.mdb", "VORGABE.mdb"):
        where = "%s/%s" % (path, db)
        try:
            it = open_in(top, db, where, False)
        except FileNotFoundError:
            fail("%s is missing: the installation is laid out only in part" % where)
        st = os.fstat(it)
        if not stat.S_ISREG(st.st_mode) or st.st_nlink != 1:
            fail("%s is %s: look at who put it there, remove it and run again" % (where, kind_of(st)))
        # looked at, never opened: a FIFO is not waited on
        for j in JOURNALS:
            try:
                st = os.stat(db + j, dir_fd=top, follow_symlinks=False)
            except FileNotFoundError:
                continue
            if not stat.S_ISREG(st.st_mode):
                what = "a link" if stat.S_ISLNK(st.st_mode) else kind_of(st)
                fail("%s%s is %s of %s's: SQLite would use it as the journal; look at who put it there, "
                     "remove it and run again" % (where, j, what, owner_name(st.st_uid)))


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
    print("install.sh: %s installed" % path)


def not_the_users(folder, entry, path):
    """What is wrong with entry in BENUTZER, or None: it must be a folder of the
    user whose login in upper case its name is."""
    st = os.stat(entry, dir_fd=folder, follow_symlinks=False)
    owner = owner_name(st.st_uid)
    if stat.S_ISDIR(st.st_mode) and owner.upper() == entry:
        return None
    what = "a link" if stat.S_ISLNK(st.st_mode) else kind_of(st)
    return ("%s/%s is %s of the user %s, not a folder of the user it names: that user's start cannot use it; "
            "remove it and run again" % (path, entry, what, owner))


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
                sys.stderr.write("install.sh: %s\n" % w)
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
                print("install.sh: %s made for %s" % (where, user))
        except FileExistsError:
            pass
        w = not_the_users(it, own, path)
        if w:
            fail(w)


def settings(frame_folder, login):
    """Read as the user: what the user's settings file names is the user's."""
    u = pwd.getpwnam(login)
    r, w = os.pipe()
    child = os.fork()
    if child == 0:
        try:
            os.close(r)
            os.initgroups(login, u.pw_gid)
            os.setgid(u.pw_gid)
            os.setuid(u.pw_uid)
            value = ""
            try:
                fd = os.open(os.path.join(u.pw_dir, ".config/KELSTOR/KELSTOR.ini"),
                             os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC)
                if stat.S_ISREG(os.fstat(fd).st_mode):
                    value = datenbankpfad(os.read(fd, 1 << 20).decode("utf-8", "replace"))
            except OSError:
                pass
            if value:
                try:
                    one = same(os.stat(value), os.stat(frame_folder))
                except OSError:
                    one = False
                value += "\n" + ("1" if one else "0")
            os.write(w, value.encode())
        finally:
            os._exit(0)
    os.close(w)
    with os.fdopen(r, "rb") as f:
        said = f.read().decode()
    os.waitpid(child, 0)
    if not said:
        return
    value, one = said.rsplit("\n", 1)
    if one == "1" or value.rstrip("/") == frame_folder.rstrip("/"):
        return
    sys.stderr.write("install.sh: %s left as the user is: the settings name the frame folder %s of another "
                     "installation (scripts/user.sh moves the user here on purpose)\n" % (login, value))
    sys.exit(3)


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
    print("install.sh: project %s made from the template" % where)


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
                sys.stderr.write("install.sh: %s is %s: left as it is\n" % (where, what_is(e)))
                continue
            st = os.fstat(it)
            if stat.S_ISREG(st.st_mode) and st.st_nlink == 1:
                change(it, st, -1, gid, stat.S_IMODE(st.st_mode) | 0o060)
            elif not stat.S_ISDIR(st.st_mode):
                sys.stderr.write("install.sh: %s is %s: left as it is\n" % (where, kind_of(st)))
            os.close(it)
        os.close(d)


{"above": above, "frame": frame, "own": own, "program": program, "benutzer": benutzer, "settings": settings,
 "project": project, "projects": projects}[sys.argv[1]](*sys.argv[2:])
