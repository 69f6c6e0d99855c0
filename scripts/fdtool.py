#!/usr/bin/env python3
"""The administrator's descriptor tool: folders held from / down, files opened
without following a link and without blocking, rights changed on descriptors.

A member of the group may write the frame folder and the project folders and
could put a link or another folder at a name between a look and a change (a
chmod through a link to /etc as root), so nothing here goes by path twice.

  above FOLDER         every folder from / down to FOLDER root's and writable
                       by nobody else (a folder above with the sticky bit, as
                       /tmp, over a folder of root's will do); what is missing
                       is made, root's, mode 0755
  own PATH KIND OWNER GROUP MODE
                       KIND file (one name only), folder or new-folder (made
                       where missing); OWNER - keeps the owner
  projects FOLDER GROUP
                       each project folder in FOLDER and the *.mdb files in it
                       writable by the group, nothing deeper
"""
import errno, grp, os, pwd, stat, sys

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


def above(path):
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


{"above": above, "own": own, "projects": projects}[sys.argv[1]](*sys.argv[2:])
