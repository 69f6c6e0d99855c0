#include "AdminNamespace.h"
#include "ShellFixture.h"

#include "platform/db/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An installation for huber and maier, a database of root's no member may
// read, and what every case looks at: the state of /srv (owners, modes,
// links, sizes, times), and the sqlite3 shell with the program's collation.
const char* const kInstallation = R"SH(
R="/srv/mit Leerzeichen"
F=$R/KELSTOR P=$R/PROJEKTE M=$R/PROJEKTE/MUSTERSTADT
BUILD_DIR="$BUILD" bash "$SRC/scripts/install.sh" "$R" "$G" "$HU" "$MA" >/dev/null
member() { runuser -u $MA -- bash -c "$1"; }
shell() { sqlite3 -bail -cmd ".load '$F/VELDRANO/vbtext'" "$@"; }
sqlite3 /srv/geheim.mdb "CREATE TABLE GEHEIM (X); INSERT INTO GEHEIM VALUES ('nur root')"
chmod 0600 /srv/geheim.mdb
state() {
  find /srv \( -path /srv/etc -o -path /srv/home \) -prune -o -printf '%p %u:%g %m %y %l %s %T@ %C@\n' | sort
  md5sum /srv/geheim.mdb
}
)SH";

// The backup as root, with a member's link or FIFO at every name it meets:
// a project's database (a link to root's database, a FIFO), the journal
// names of a project's and of a frame database, a project's folder.
const char* const kBackupRun = R"SH(
install -o $HU -m 0600 /srv/geheim.mdb /srv/home/huber/arbeitskopie.mdb
member "ln -s /srv/geheim.mdb '$M/zz.mdb' && mkfifo '$M/fifo.mdb' && ln -s /srv/geheim.mdb '$M/ZEP.mdb-journal' &&
        rm '$M/MILVANE.mdb' && ln -s /srv/home/huber/arbeitskopie.mdb '$M/MILVANE.mdb' &&
        mkfifo '$M/TESKARO.mdb-journal' && mkfifo '$F/VORGABE.mdb-wal' && ln -s /srv/home/huber '$P/VERLINKT'"
mkdir -m 0700 /srv/sicherung
before=$(state)
status=0
said=$(timeout 60 bash "$SRC/scripts/backup.sh" "$R" /srv/sicherung 2>&1 >/dev/null) || status=$?
echo "status=$status"
echo "said=$(echo "$said" | LC_ALL=C sort | tr '\n' ';')"
echo "changed=$(diff <(echo "$before") <(state) | grep '^[<>]' | grep -v ' /srv/sicherung' | tr '\n' ';' || true)"
echo "backups=$(ls /srv/sicherung | wc -l)"
B=$(ls -d /srv/sicherung/*/ | head -1)
echo "written=$(cd "$B" && find . -printf '%p %u %m %y\n' | sort | tr '\n' ';')"
for f in KELSTOR/ARCHIV.mdb PROJEKTE/MUSTERSTADT/VELDRANO.mdb; do
  echo "check $f=$(shell "$B/$f" 'PRAGMA integrity_check')"
  [[ "$(shell "$B/$f" .dump)" == "$(shell "$R/$f" .dump)" ]] && echo "$f=as in the installation" || echo "$f=other"
done

# a destination the group may write: refused before anything is made
mkdir -m 0775 /srv/offen && chgrp "$G" /srv/offen
status=0
said=$(timeout 60 bash "$SRC/scripts/backup.sh" "$R" /srv/offen 2>&1) || status=$?
echo "open destination=$status $said"
echo "in open destination=$(ls -A /srv/offen | wc -l)"
status=0
said=$(timeout 60 bash "$SRC/scripts/backup.sh" "$R" /srv/offen/neu 2>&1) || status=$?
echo "missing in open destination=$status $said"

# a member's loop puts a FIFO and a file by turns at a journal's name: what
# the backup looked at is not what SQLite meets when it opens the name
member "cd '$M' && python3 -c '
import os, time
end = time.monotonic() + 200
while not os.path.exists(\".halt\") and time.monotonic() < end:
    os.mkfifo(\".f\")
    os.rename(\".f\", \"VELDRANO.mdb-journal\")
    with open(\".r\", \"w\") as f:
        f.write(\"x\")
    os.rename(\".r\", \"VELDRANO.mdb-journal\")
'" &
loop=$!
mkdir -m 0700 /srv/wechsel
statuses=
for i in $(seq 10); do
  status=0
  timeout 20 bash "$SRC/scripts/backup.sh" "$R" /srv/wechsel 2>/dev/null || status=$?
  statuses+="$status "
  sleep 1
done
touch "$M/.halt"
wait "$loop"
echo "statuses while swapped=$(echo $statuses | tr ' ' '\n' | sort -u | tr '\n' ' ')"
)SH";

// Restores as root: refused while a member's link stands at the project's
// lock or journal, of a damaged backup and of a backup of another kind;
// one while a member's loop puts a link at the name of the file written;
// then over a hot journal of the database it replaces, with a member's link
// at the name the README's restore used; then ARCHIV.mdb a member removed and VORGABE.mdb a member's link.
const char* const kRestoreRun = R"SH(
mkdir -m 0700 /srv/sicherung
bash "$SRC/scripts/backup.sh" "$R" /srv/sicherung
B=$(ls -d /srv/sicherung/*/ | head -1)
B=${B%/}
# the project changes after the backup
shell "$M/VELDRANO.mdb" "INSERT INTO E1 (ID,KEN,AKT) VALUES (900,'NACHHER',0)"
member "ln -s /srv/geheim.mdb '$M/VELDRANO.mdb.restore'"
cp "$B/PROJEKTE/MUSTERSTADT/VELDRANO.mdb" /srv/sicherung/kaputt.mdb
truncate -s 81920 /srv/sicherung/kaputt.mdb
temporary() { find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'restore.*' | wc -l; }
temporaryBefore=$(temporary)
attempt() {
  local name=$1 setup=$2 before status=0 said
  shift 2
  member "$setup"
  before=$(state)
  said=$(timeout 60 env BUILD_DIR="$BUILD" bash "$SRC/scripts/restore.sh" "$@" 2>&1) || status=$?
  echo "$name=$status $(echo "$said" | tr '\n' ' ')"
  echo "$name changed=$(diff <(echo "$before") <(state) | grep '^[<>]' | tr '\n' ';' || true)"
}
attempt "lock a link" "ln -s /srv/vom-mitglied '$M/VELDRANO.mdb.lock'" "$B/PROJEKTE/MUSTERSTADT/VELDRANO.mdb" "$M/VELDRANO.mdb"
echo "made through the lock=$(ls /srv/vom-mitglied 2>/dev/null | wc -l)"
attempt "journal a link" "rm '$M/VELDRANO.mdb.lock' && ln -s /srv/geheim.mdb '$M/VELDRANO.mdb-journal'" \
  "$B/PROJEKTE/MUSTERSTADT/VELDRANO.mdb" "$M/VELDRANO.mdb"
attempt "damaged" "rm '$M/VELDRANO.mdb-journal'" /srv/sicherung/kaputt.mdb "$M/VELDRANO.mdb"
attempt "another kind" "" "$B/KELSTOR/ARCHIV.mdb" "$M/VELDRANO.mdb"
# a member's loop lists the folder and puts a link to root's database at the
# name of the file written for the restore, the file itself moved aside
member "cd '$M' && touch VELDRANO.mdb.lock && python3 -c '
import os, time
end = time.monotonic() + 60
while not os.path.exists(\".halt\") and time.monotonic() < end:
    for n in os.listdir(\".\"):
        if \".restore-\" in n and not os.path.islink(n):
            try:
                os.rename(n, \".weg\")
                os.symlink(\"/srv/geheim.mdb\", n)
            except OSError:
                pass
'" &
swapper=$!
sleep 1
attempt "swapped" "" "$B/PROJEKTE/MUSTERSTADT/VELDRANO.mdb" "$M/VELDRANO.mdb"
touch "$M/.halt"
wait "$swapper"
echo "in place after the swap=$(stat -c %F "$M/VELDRANO.mdb")"
[[ "$(shell "$M/VELDRANO.mdb" .dump)" == "$(shell "$B/PROJEKTE/MUSTERSTADT/VELDRANO.mdb" .dump)" ]] &&
  echo "content after the swap=the backup's" || echo "content after the swap=other"
member "rm -f '$M/.halt' && { rmdir '$M/.weg' 2>/dev/null || rm -f '$M/.weg'; } &&
        find '$M' -maxdepth 1 -name '.restore-*' -type l -delete"
shell "$M/VELDRANO.mdb" "INSERT INTO E1 (ID,KEN,AKT) VALUES (900,'NACHHER',0)"

# a transaction of the database cut off by its process's end: a hot journal
# that would put the database's pages back into whatever stands at its name
python3 -c "import os, sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute('PRAGMA synchronous=OFF'); c.execute('BEGIN'); c.execute('UPDATE E1 SET AKT=1')
os._exit(0)" "$M/VELDRANO.mdb"
echo "hot journal=$(head -c 8 "$M/VELDRANO.mdb-journal" | od -An -tx1 | tr -d ' ')"
attempt "restore" "" "$B/PROJEKTE/MUSTERSTADT/VELDRANO.mdb" "$M/VELDRANO.mdb"
echo "restored=$(stat -c '%U:%G %a %F' "$M/VELDRANO.mdb")"
echo "journals=$(ls "$M" | grep -c -e '-journal$' -e '-wal$' || true)"
echo "restored check=$(shell "$M/VELDRANO.mdb" 'PRAGMA integrity_check')"
[[ "$(shell "$M/VELDRANO.mdb" .dump)" == "$(shell "$B/PROJEKTE/MUSTERSTADT/VELDRANO.mdb" .dump)" ]] &&
  echo "restored content=the backup's" || echo "restored content=other"
echo "member's link=$(readlink "$M/VELDRANO.mdb.restore")"
echo "temporary folders left=$(($(temporary) - temporaryBefore))"

member "rm '$F/ARCHIV.mdb' '$F/VORGABE.mdb' && ln -s /srv/geheim.mdb '$F/VORGABE.mdb'"
for f in ARCHIV.mdb VORGABE.mdb; do
  attempt "$f" "" "$B/KELSTOR/$f" "$F/$f"
  echo "$f restored=$(stat -c '%U:%G %a %F' "$F/$f") $(shell "$F/$f" 'PRAGMA integrity_check')"
done
)SH";

// A lighter installation than install.sh lays out, for the cases below: the
// sample's folders and databases the group's, the program folder root's with
// the program's collation; a member's holds by a process of its own
// (halte.py STOP HOW FILE...: SQLite's exclusive lock, an open write
// transaction, or flock's lock on each FILE until STOP is there); and the
// state of every file outside the backups.
const char* const kLayout = R"SH(
R=/srv/inst F=/srv/inst/KELSTOR P=/srv/inst/PROJEKTE M=/srv/inst/PROJEKTE/MUSTERSTADT
groupadd "$G"
usermod -aG "$G" "$HU"
usermod -aG "$G" "$MA"
"$BUILD/bin/make_sample" "$R" >/dev/null
install -m 0644 "$BUILD/bin/vbtext.so" "$F/VELDRANO/vbtext.so"
chgrp "$G" "$F" "$F"/*.mdb "$P" "$M" "$M"/*.mdb
chmod 2775 "$F" "$P" "$M"
chmod 0664 "$F"/*.mdb "$M"/*.mdb
install -m 0644 /dev/null "$M/VELDRANO.mdb.lock"
member() { runuser -u "$MA" -- "$@"; }
shell() { sqlite3 -bail -cmd ".load '$F/VELDRANO/vbtext'" "$@"; }
cat >/srv/halte.py <<'EOF'
import fcntl, os, sqlite3, sys, time
stop, how, held = sys.argv[1], sys.argv[2], []
for f in sys.argv[3:]:
    if how == "flock":
        held.append(os.open(f, os.O_RDONLY))
        fcntl.flock(held[-1], fcntl.LOCK_EX)
        continue
    c = sqlite3.connect(f, isolation_level=None, timeout=0)
    if how == "exclusive":
        c.execute("BEGIN EXCLUSIVE")
    else:
        c.execute("BEGIN IMMEDIATE")
        c.execute("CREATE TABLE HALTER (X)")
        c.execute("INSERT INTO HALTER VALUES ('gehalten')")
    held.append(c)
open(stop + ".bereit", "w").close()
end = time.monotonic() + 120
while not os.path.exists(stop) and time.monotonic() < end:
    time.sleep(0.05)
if how == "write":
    for c in held:
        c.execute("COMMIT")
EOF
chmod 0644 /srv/halte.py
# halt NAME USER HOW FILE...: USER's hold, NAME's pid in $NAME
halt() {
  local name=$1 user=$2
  shift 2
  runuser -u "$user" -- python3 /srv/halte.py "/srv/zeichen/$name" "$@" &
  printf -v "$name" %s $!
  for i in $(seq 600); do [[ -e "/srv/zeichen/$name.bereit" ]] && return; sleep 0.05; done
  echo "$name not held" >&2
  exit 1
}
release() { touch "/srv/zeichen/$1"; wait "${!1}" || true; }
sqlite3 /srv/geheim.mdb "CREATE TABLE GEHEIM (X); INSERT INTO GEHEIM VALUES ('nur root')"
chmod 0600 /srv/geheim.mdb
head -c 4096 /dev/urandom >/srv/jedermann && chmod 0666 /srv/jedermann
mkdir -m 0700 /srv/sicherung
mkdir -m 1777 /srv/zeichen
state() {
  find /srv \( -path /srv/etc -o -path /srv/sicherung -o -path /srv/zeichen \) -prune -o \
    -printf '%p %u:%g %m %y %n %l %s %T@ %C@\n' | LC_ALL=C sort
  md5sum /srv/geheim.mdb /srv/jedermann "$F"/*.mdb
}
# names that are no UTF-8 shown as their bytes
bytes() { LC_ALL=C sed 's/\xfc/\\xfc/g; s/\xe4/\\xe4/g'; }
)SH";

// The backup as root, against what a member put in its way: hard links at
// journal names (to the group's ARCHIV.mdb, and to a file of root's anyone
// may write at the -shm of a database in WAL mode), four databases held
// with SQLite's exclusive lock, names that are no UTF-8; then with a doubled
// slash in its folder, in a second whose name is taken.
const char* const kBackupAsMember = R"SH(
# the test's folder is removed by a program that takes names for UTF-8
noUtf8() {
  LC_ALL=C find /srv/inst /srv/sicherung \( -name "*$(printf '\xfc')*" -o -name "*$(printf '\xe4')*" \) -prune \
    -exec rm -rf {} +
}
trap noUtf8 EXIT
member mkdir -m 2775 "$P/EIGEN" "$P/HALT" "$P/$(printf 'M\xfcller')" "$P/Z"
member sqlite3 "$P/EIGEN/Y.mdb" "CREATE TABLE T (X); INSERT INTO T VALUES (1)"
member sqlite3 "$P/EIGEN/X.mdb" "PRAGMA journal_mode=WAL; CREATE TABLE T (X); INSERT INTO T VALUES (1)" >/dev/null
member ln "$F/ARCHIV.mdb" "$P/EIGEN/Y.mdb-journal"
member ln /srv/jedermann "$P/EIGEN/X.mdb-shm"
for n in A B C D; do member sqlite3 "$P/HALT/$n.mdb" "CREATE TABLE T (X); INSERT INTO T VALUES (1)"; done
for d in "$(printf 'M\xfcller')" Z; do member cp "$M/VELDRANO.mdb" "$P/$d/VELDRANO.mdb"; done
member cp "$M/VUNO.mdb" "$M/$(printf 'D\xe4ten.mdb')"
halt gehalten "$MA" exclusive "$P"/HALT/*.mdb
before=$(state)
status=0
start=$(date +%s%N)
said=$(VELDRANO_ADMIN_WAIT=8 timeout 120 bash "$SRC/scripts/backup.sh" "$R" /srv/sicherung 2>&1 >/dev/null) || status=$?
echo "seconds=$((($(date +%s%N) - start) / 1000000000))"
echo "status=$status"
echo "said=$(echo "$said" | bytes | sed 's/process [0-9]*/process N/' | LC_ALL=C sort | tr '\n' ';')"
echo "changed=$(diff <(echo "$before") <(state) | grep '^[<>]' | tr '\n' ';' || true)"
B=$(ls -d /srv/sicherung/*/ | head -1)
echo "written=$(cd "$B" && find . -printf '%p %u %m %y\n' | LC_ALL=C sort | bytes | tr '\n' ';')"
[[ "$(shell "$B/PROJEKTE/$(printf 'M\xfcller')/VELDRANO.mdb" .dump)" == "$(shell "$M/VELDRANO.mdb" .dump)" ]] &&
  echo "not UTF-8=as in the installation" || echo "not UTF-8=other"
release gehalten

# every name of the next five minutes' seconds taken
now=$(date +%s) taken=()
for s in $(seq 0 300); do printf -v name '/srv/sicherung/%(%Y-%m-%d_%H%M%S)T' $((now + s)); taken+=("$name"); done
mkdir -p "${taken[@]}"
status=0
said=$(VELDRANO_ADMIN_WAIT=8 timeout 120 bash "$SRC/scripts/backup.sh" /srv//inst/ /srv/sicherung 2>&1 >/dev/null) ||
  status=$?
echo "doubled slash=$status $(echo "$said" | wc -l)"
B=$(ls -d /srv/sicherung/*_2/)
echo "doubled slash written=$(cd "$B" && find . -type f | LC_ALL=C sort | bytes | tr '\n' ';')"
)SH";

// The backup as root, of what a member may not read or would have it copy
// of another's: root's database hard-linked at a project database's name
// (as a member may where fs.protected_hardlinks is 0) and of one name (a
// file of root's a member renamed there); a member's database of two names;
// a hot journal of a transaction over several databases; and a database in
// WAL mode the group may write, beside which SQLite makes its -wal and -shm.
const char* const kBackupOfOthers = R"SH(
ln /srv/geheim.mdb "$M/GEHEIM.mdb"
install -m 0600 /srv/geheim.mdb "$M/WURZEL.mdb"
member sqlite3 "$M/MEIN.mdb" "CREATE TABLE T (X); INSERT INTO T VALUES (1)"
member ln "$M/MEIN.mdb" "$M/ZWEITER.mdb"
member sqlite3 "$M/SUPER.mdb" "CREATE TABLE T (X); INSERT INTO T VALUES (1)"
cat >/srv/super.py <<'EOF'
import os, sqlite3, struct, sys
db = sys.argv[1]
c = sqlite3.connect(db, isolation_level=None)
c.execute("PRAGMA synchronous=OFF")
c.execute("BEGIN")
c.execute("UPDATE T SET X=2")
name = (db + "-mj0A1B2C3D").encode()
open(name, "wb").close()
# the record SQLite ends such a journal with: lock page, name, length, sum, magic
with open(db + "-journal", "ab") as j:
    j.write(struct.pack(">I", 0) + name + struct.pack(">II", len(name), sum(name)) +
            bytes.fromhex("d9d505f920a163d7"))
os._exit(0)
EOF
chmod 0644 /srv/super.py
member python3 /srv/super.py "$M/SUPER.mdb"
member sqlite3 "$M/WAL.mdb" "PRAGMA journal_mode=WAL; CREATE TABLE T (X); INSERT INTO T VALUES (1)" >/dev/null
member chmod 0664 "$M/WAL.mdb"
echo "WAL files before=$(ls "$M" | grep -c '^WAL.mdb-' || true)"
status=0
said=$(VELDRANO_ADMIN_WAIT=8 timeout 120 bash "$SRC/scripts/backup.sh" "$R" /srv/sicherung 2>&1 >/dev/null) || status=$?
echo "status=$status"
echo "said=$(echo "$said" | LC_ALL=C sort | tr '\n' ';')"
B=$(ls -d /srv/sicherung/*/ | head -1)
echo "written=$(ls "$B/PROJEKTE/MUSTERSTADT" | tr '\n' ';')"
echo "WAL copy=$(shell "$B/PROJEKTE/MUSTERSTADT/WAL.mdb" 'PRAGMA journal_mode; SELECT X FROM T' | tr '\n' ' ')"
echo "made by SQLite=$(cd "$M" && stat -c '%n %U' WAL.mdb-* | tr '\n' ';')"
)SH";

// The backup as root of what the group cannot open as a database: a text
// of root's named as one in a project, and a sibling in WAL mode in a folder
// of root's (outside an installation install.sh laid out), once with the
// -shm an earlier connection kept, root's (its -wal gone), once without one.
const char* const kBackupOfWhatTheGroupCannotOpen = R"SH(
echo notizen >"$M/notes.mdb"
mkdir -m 0755 "$P/WURZEL" "$P/OHNE"
for d in WURZEL OHNE; do
  sqlite3 "$P/$d/TESKARO.mdb" "PRAGMA journal_mode=WAL; CREATE TABLE T (X); INSERT INTO T VALUES (1)" >/dev/null
done
sqlite3 "$P/WURZEL/TESKARO.mdb" ".filectrl persist_wal 1" "SELECT COUNT(*) FROM T" >/dev/null
rm "$P/WURZEL/TESKARO.mdb-wal"
echo "kept=$(stat -c '%n %U %a' "$P"/*/TESKARO.mdb-shm | tr '\n' ';')"
status=0
said=$(VELDRANO_ADMIN_WAIT=8 timeout 120 bash "$SRC/scripts/backup.sh" "$R" /srv/sicherung 2>&1 >/dev/null) || status=$?
echo "status=$status"
echo "said=$(echo "$said" | LC_ALL=C sort | tr '\n' ';')"
)SH";

// The backup as root of a database of root's in WAL mode the group may
// only read, in a project's folder the group may write, with neither -wal
// nor -shm beside it; and what stands beside it afterwards.
const char* const kBackupOfRootsWalInAProject = R"SH(
sqlite3 "$M/WURZEL.mdb" "PRAGMA journal_mode=WAL; CREATE TABLE T (X); INSERT INTO T VALUES (1)" >/dev/null
chmod 0644 "$M/WURZEL.mdb"
echo "beside before=$(ls -A "$M" | grep -c '^WURZEL.mdb-' || true)"
status=0
said=$(VELDRANO_ADMIN_WAIT=8 timeout 120 bash "$SRC/scripts/backup.sh" "$R" /srv/sicherung 2>&1 >/dev/null) || status=$?
echo "status=$status"
echo "said=$(echo "$said" | LC_ALL=C sort | tr '\n' ';')"
echo "beside after=$(ls -A "$M" | grep -c '^WURZEL.mdb-' || true)"
)SH";

// Backups as root while a member puts a link at a database's name and takes
// it away again, each time at one of the steps that meet the name (a
// library given to the command waits there for the member's moves, chosen
// by RUNDE): the backup's look at it (link in before, the file back after),
// its child's open (the same), SQLite's open (a link into a folder of
// root's, left there), and SQLite's reading of the link it met (the file
// back just before).
const char* const kBackupRacedAtTheName = R"SH(
member sqlite3 "$M/TAUSCH.mdb" "CREATE TABLE T (X); INSERT INTO T VALUES ('looked at')"
member sqlite3 "$M/.fremd" "CREATE TABLE T (X); INSERT INTO T VALUES ('swapped in')"
member chmod 0664 "$M/TAUSCH.mdb" "$M/.fremd"
cat >/srv/wechsel.c <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
static int armed[2];
static void turn(const char* mark, const char* answer)
{
    struct stat st;
    close(creat(mark, 0644));
    for (int i = 0; i < 1000 && stat(answer, &st) != 0; ++i)
        usleep(10000);
}
/* the first call of this round's at the database's name, by the backup
   (root) or by its child */
static int first(int which, const char* name, const char* round, int root)
{
    const char* r = getenv("RUNDE");
    const size_t n = strlen(name);
    if (armed[which] || !r || strcmp(r, round) != 0 || (geteuid() == 0) != root || n < 10 ||
        strcmp(name + n - 10, "TAUSCH.mdb") != 0 || (n > 10 && name[n - 11] != '/'))
        return 0;
    return armed[which] = 1;
}
/* the backup's look at the name */
int fstatat(int dir, const char* name, struct stat* st, int flags)
{
    const int mine = first(0, name, "look", 1);
    if (mine)
        turn("/srv/zeichen/vorher", "/srv/zeichen/getan");
    const int rc = ((int (*)(int, const char*, struct stat*, int))dlsym(RTLD_NEXT, "fstatat"))(dir, name, st, flags);
    if (mine)
        turn("/srv/zeichen/nachher", "/srv/zeichen/zurueck");
    return rc;
}
/* its child's open of it */
int openat(int dir, const char* name, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, int) : 0;
    va_end(ap);
    const int mine = first(0, name, "open", 0);
    if (mine)
        turn("/srv/zeichen/vorher", "/srv/zeichen/getan");
    const int rc = ((int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat"))(dir, name, flags, mode);
    const int err = errno;
    if (mine)
        turn("/srv/zeichen/nachher", "/srv/zeichen/zurueck");
    errno = err;
    return rc;
}
/* SQLite's open of it, and its reading of a link it met there */
int sqlite3_open_v2(const char* name, void** db, int flags, const char* vfs)
{
    if (first(0, name, "sqlite", 0) || first(0, name, "readlink", 0))
        turn("/srv/zeichen/vorher", "/srv/zeichen/getan");
    return ((int (*)(const char*, void**, int, const char*))dlsym(RTLD_NEXT, "sqlite3_open_v2"))(name, db, flags, vfs);
}
ssize_t readlinkat(int dir, const char* name, char* buffer, size_t size)
{
    if (first(1, name, "readlink", 0))
        turn("/srv/zeichen/nachher", "/srv/zeichen/zurueck");
    return ((ssize_t (*)(int, const char*, char*, size_t))dlsym(RTLD_NEXT, "readlinkat"))(dir, name, buffer, size);
}
C
cc -shared -fPIC -o /srv/wechsel.so /srv/wechsel.c -ldl
# round NAME LINK BACK: the member puts a link to LINK at the name at the
# first turn, and the file back at the second (BACK yes) or after the backup
round() {
  local name=$1 link=$2 back=$3 status=0 said
  rm -rf /srv/zeichen/* /srv/sicherung/*
  member bash -c "cd '$M'
    for i in \$(seq 3000); do [[ -e /srv/zeichen/vorher ]] && break; sleep 0.01; done
    mv TAUSCH.mdb .echt && ln -s '$link' TAUSCH.mdb && touch /srv/zeichen/getan
    [[ $back == yes ]] || exit 0
    for i in \$(seq 3000); do [[ -e /srv/zeichen/nachher ]] && break; sleep 0.01; done
    mv -T .echt TAUSCH.mdb && touch /srv/zeichen/zurueck" &
  swapper=$!
  said=$(RUNDE=$name LD_PRELOAD=/srv/wechsel.so timeout 120 bash "$SRC/scripts/backup.sh" "$R" /srv/sicherung 2>&1 \
    >/dev/null) || status=$?
  wait "$swapper"
  [[ -L "$M/TAUSCH.mdb" ]] && member mv -T "$M/.echt" "$M/TAUSCH.mdb"
  echo "$name=$status $(echo "$said" | grep TAUSCH | sed "s#$M/##g")"
  echo "$name turns=$(ls /srv/zeichen | tr '\n' ' ')"
}
round look .fremd yes
round open .fremd yes
round sqlite /srv/sicherung/fremd no
round readlink .fremd yes
echo "in place=$(sqlite3 "$M/TAUSCH.mdb" 'SELECT X FROM T')"
)SH";

// A backup of a project with a database of 80 MB: the peak of resident
// memory of the command and its children, and the copy.
const char* const kBackupOfABigProject = R"SH(
cat >/srv/gross.py <<'EOF'
import os, sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("CREATE TABLE T (ID INTEGER PRIMARY KEY, B BLOB)")
c.execute("BEGIN")
blob = os.urandom(1 << 20)
for i in range(int(sys.argv[2])):
    c.execute("INSERT INTO T (B) VALUES (?)", (blob[i:] + blob[:i],))
c.execute("COMMIT")
EOF
cat >/srv/inhalt.py <<'EOF'
import hashlib, sqlite3, sys
h = hashlib.sha256()
for (b,) in sqlite3.connect(sys.argv[1]).execute("SELECT B FROM T ORDER BY ID"):
    h.update(b)
print(h.hexdigest())
EOF
chmod 0644 /srv/gross.py /srv/inhalt.py
member python3 /srv/gross.py "$M/GROSS.mdb" 80
echo "size=$(($(stat -c %s "$M/GROSS.mdb") >> 20))"
echo "peak=$(python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss >> 10)' bash "$SRC/scripts/backup.sh" "$R" /srv/sicherung)"
B=$(ls -d /srv/sicherung/*/ | head -1)
[[ "$(python3 /srv/inhalt.py "$B/PROJEKTE/MUSTERSTADT/GROSS.mdb")" == "$(python3 /srv/inhalt.py "$M/GROSS.mdb")" ]] &&
  echo "copy=as in the installation" || echo "copy=other"
)SH";

// Restores as root with the command's wait shortened: of a backup with a
// damaged data page, of one of an older layout (a column missing); while
// another program's write transaction is open on the database; while a file
// is put at the database's name after the restore held SQLite's lock on the
// one there (and another program's write transaction opened on it); while a
// run saves; while a member holds the project's lock.
const char* const kRestoreAsMember = R"SH(
B=/srv/sicherung
cp "$M/VELDRANO.mdb" "$B/VELDRANO.mdb"
shell "$M/VELDRANO.mdb" "INSERT INTO E1 (ID,KEN,AKT) VALUES (900,'NACHHER',0)"
cp "$B/VELDRANO.mdb" "$B/kaputt.mdb"
page=$(sqlite3 "$B/kaputt.mdb" "PRAGMA page_size")
root=$(sqlite3 "$B/kaputt.mdb" "SELECT rootpage FROM sqlite_master WHERE name='E1'")
printf '\xff' | dd of="$B/kaputt.mdb" bs=1 seek=$(((root - 1) * page)) conv=notrunc status=none
cp "$B/VELDRANO.mdb" "$B/alt.mdb"
shell "$B/alt.mdb" "ALTER TABLE E1 DROP COLUMN KOM"
restore() {
  local name=$1 wait=$2 status=0 said
  said=$(VELDRANO_ADMIN_WAIT=$wait timeout 120 env BUILD_DIR="$BUILD" bash "$SRC/scripts/restore.sh" "$3" "$M/VELDRANO.mdb" 2>&1) ||
    status=$?
  echo "$name=$status $(echo "$said" | sed 's/process [0-9]*/process N/' | tr '\n' ' ')"
}
# opened PID FILE: the command timeout PID runs has FILE open
opened() {
  for i in $(seq 1200); do
    for c in $(cat "/proc/$1/task/$1/children" 2>/dev/null); do
      ls -l "/proc/$c/fd" 2>/dev/null | grep -q " -> $2\$" && return
    done
    sleep 0.05
  done
  echo "$2 was never opened" >&2
  exit 1
}
content() { shell "$M/VELDRANO.mdb" "SELECT group_concat(KEN) FROM (SELECT KEN FROM E1 ORDER BY ID)"; }
halter() { sqlite3 "$M/VELDRANO.mdb" "SELECT X FROM HALTER" 2>&1; }
backedUp=$(shell "$B/VELDRANO.mdb" "SELECT group_concat(KEN) FROM (SELECT KEN FROM E1 ORDER BY ID)")
before=$(state)
restore damaged 30 "$B/kaputt.mdb"
restore older 30 "$B/alt.mdb"
echo "refused changed=$(diff <(echo "$before") <(state) | grep '^[<>]' | tr '\n' ';' || true)"

# another program's write transaction open on the database
halt schreiber "$MA" write "$M/VELDRANO.mdb"
restore "written meanwhile" 4 "$B/VELDRANO.mdb"
release schreiber
echo "written meanwhile kept=$(halter)"
shell "$M/VELDRANO.mdb" "DROP TABLE HALTER"

# a file put at the name while the restore waits for SQLite's lock on the
# one there, and another program's write transaction opened on it
halt exklusiv "$HU" exclusive "$M/VELDRANO.mdb"
VELDRANO_ADMIN_WAIT=30 timeout 120 env BUILD_DIR="$BUILD" bash "$SRC/scripts/restore.sh" "$B/VELDRANO.mdb" \
  "$M/VELDRANO.mdb" >/srv/ausgabe 2>&1 &
restoring=$!
opened "$restoring" "$M/VELDRANO.mdb"
member cp "$M/VELDRANO.mdb" "$M/.anderes"
member mv "$M/.anderes" "$M/VELDRANO.mdb"
halt zweiter "$MA" write "$M/VELDRANO.mdb"
release exklusiv
status=0
wait "$restoring" || status=$?
echo "put meanwhile=$status $(sed 's/process [0-9]*/process N/' /srv/ausgabe | tr '\n' ' ')"
release zweiter
echo "put meanwhile kept=$(halter)"
echo "put meanwhile left=$(ls -A "$M" | grep -c '^\.restore-' || true)"
shell "$M/VELDRANO.mdb" "DROP TABLE HALTER"

# a run's save lands while the restore checks the backup: the restore waits
# for the project's lock and puts the backup in place of what the save left
cat >/srv/speichern.py <<'EOF'
import fcntl, os, shutil, sys, time
m = sys.argv[1]
lock = os.open(m + "/VELDRANO.mdb.lock", os.O_RDONLY)
fcntl.flock(lock, fcntl.LOCK_EX)
shutil.copyfile(m + "/VELDRANO.mdb", m + "/.gespeichert")
open("/srv/zeichen/speichert", "w").close()
while not os.path.exists("/srv/zeichen/landen"):
    time.sleep(0.05)
os.rename(m + "/.gespeichert", m + "/VELDRANO.mdb")
EOF
runuser -u "$HU" -- python3 /srv/speichern.py "$M" &
saving=$!
for i in $(seq 600); do [[ -e /srv/zeichen/speichert ]] && break; sleep 0.05; done
VELDRANO_ADMIN_WAIT=30 timeout 120 env BUILD_DIR="$BUILD" bash "$SRC/scripts/restore.sh" "$B/VELDRANO.mdb" \
  "$M/VELDRANO.mdb" >/srv/ausgabe 2>&1 &
restoring=$!
opened "$restoring" "$B/VELDRANO.mdb"
sleep 1
touch /srv/zeichen/landen
wait "$saving"
status=0
wait "$restoring" || status=$?
echo "saved meanwhile=$status $(tr '\n' ' ' </srv/ausgabe)"
[[ "$(content)" == "$backedUp" ]] && echo "saved meanwhile content=the backup's" || echo "saved meanwhile content=other"

# a member's flock on the project's lock
halt sperre "$MA" flock "$M/VELDRANO.mdb.lock"
restore "member's lock" 3 "$B/VELDRANO.mdb"
release sperre
# a run's: a program named as the program is, holding the lock as a save does
cp /usr/bin/flock /srv/zeichen/VELDRANO
runuser -u "$HU" -- /srv/zeichen/VELDRANO "$M/VELDRANO.mdb.lock" \
  sh -c 'touch /srv/zeichen/lauf.bereit; while [ ! -e /srv/zeichen/lauf ]; do sleep 0.05; done' &
run=$!
for i in $(seq 600); do [[ -e /srv/zeichen/lauf.bereit ]] && break; sleep 0.05; done
restore "run's lock" 3 "$B/VELDRANO.mdb"
touch /srv/zeichen/lauf
wait "$run"
)SH";

// A restore while a member moves names about in the project's folder, each
// move made at the moment the restore's own step on that name would meet it:
// the restore's program is given a library that, at the first open of a
// name beginning with $SLOW_OPEN (or removal of one beginning with
// $SLOW_UNLINK), marks /srv/zeichen/langsam and waits for
// /srv/zeichen/weiter, while the member makes the move. A folder the restore
// made and opened by name is swapped for a link; a member's database moved in
// with its own journal right after the restore landed keeps that journal.
const char* const kRestoreMovedAbout = R"SH(
B=/srv/sicherung
cp "$M/VELDRANO.mdb" "$B/VELDRANO.mdb"
cat >/srv/langsam.c <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
static void wait_for_member(const char* var, const char* path)
{
    static int once;
    const char* prefix = getenv(var);
    const char* name = strrchr(path, '/') ? strrchr(path, '/') + 1 : path;
    if (once || !prefix || !*prefix || strncmp(name, prefix, strlen(prefix)) != 0)
        return;
    once = 1;
    close(creat("/srv/zeichen/langsam", 0644));
    struct stat st;
    for (int i = 0; i < 200 && stat("/srv/zeichen/weiter", &st) != 0; ++i)
        usleep(50000);
}
static int open_at(const char* which, int dir, const char* path, int flags, mode_t mode)
{
    wait_for_member("SLOW_OPEN", path);
    int (*real)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, which);
    return real(dir, path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, int) : 0;
    va_end(ap);
    return open_at("openat", dir, path, flags, mode);
}
int openat64(int dir, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, int) : 0;
    va_end(ap);
    return open_at("openat64", dir, path, flags, mode);
}
int unlinkat(int dir, const char* path, int flags)
{
    wait_for_member("SLOW_UNLINK", path);
    int (*real)(int, const char*, int) = (int (*)(int, const char*, int))dlsym(RTLD_NEXT, "unlinkat");
    return real(dir, path, flags);
}
C
cc -shared -fPIC -o /srv/langsam.so /srv/langsam.c -ldl
chmod 0755 /srv/langsam.so
# moved NAME SLOW MOVE: a restore with the library, MOVE (as the member)
# made once the restore waits at its step, or once it has ended
moved() {
  local name=$1 slow=$2 move=$3 status=0
  rm -f /srv/zeichen/langsam /srv/zeichen/weiter
  env "$slow" LD_PRELOAD=/srv/langsam.so timeout 120 bash "$SRC/scripts/restore.sh" "$B/VELDRANO.mdb" "$M/VELDRANO.mdb" \
    >/srv/ausgabe 2>&1 &
  local restoring=$!
  while [[ ! -e /srv/zeichen/langsam ]] && kill -0 "$restoring" 2>/dev/null; do sleep 0.05; done
  member bash -c "$move"
  touch /srv/zeichen/weiter
  wait "$restoring" || status=$?
  echo "$name=$status $(tr '\n' ' ' </srv/ausgabe)"
}
# the folder the restore made for its file, swapped for a link to root's
# database between its making and its opening
moved "swapped folder" SLOW_OPEN=.restore- \
  "cd '$M' && for d in .restore-*; do [[ -d \$d ]] && mv \"\$d\" .weg && ln -s /srv/geheim.mdb \"\$d\"; done; true"
[[ "$(shell "$M/VELDRANO.mdb" .dump)" == "$(shell "$B/VELDRANO.mdb" .dump)" ]] &&
  echo "swapped folder content=the backup's" || echo "swapped folder content=other"
member bash -c "cd '$M' && rm -rf .weg && find . -maxdepth 1 -name '.restore-*' -type l -delete"
# a member's own database moved in right after the restore landed, with its
# journal of a transaction under way
moved "moved in" SLOW_UNLINK=VELDRANO.mdb-journal \
  "cd '$M' && cp VELDRANO.mdb .eigen && mv .eigen VELDRANO.mdb && echo 'journal of the member' >VELDRANO.mdb-journal"
echo "member's journal=$(cat "$M/VELDRANO.mdb-journal" 2>/dev/null || echo gone)"
)SH";

// A restore of a project database of 100 MB: the peak of resident memory of
// the command and its children, and of what they hold in memory files
// (memfd, /dev/shm), each file counted once however many hold it.
const char* const kRestoreOfABigProject = R"SH(
cp "$M/VELDRANO.mdb" /srv/sicherung/gross.mdb
python3 -c 'import os, sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("CREATE TABLE GROSS (ID INTEGER PRIMARY KEY, B BLOB)")
c.execute("BEGIN")
blob = os.urandom(1 << 20)
for i in range(100):
    c.execute("INSERT INTO GROSS (B) VALUES (?)", (blob[i:] + blob[:i],))
c.execute("COMMIT")' /srv/sicherung/gross.mdb
echo "size=$(($(stat -c %s /srv/sicherung/gross.mdb) >> 20))"
cat >/srv/spitze.py <<'EOF'
import os, resource, subprocess, sys, time
run = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
def tree(pid):
    found = [pid]
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        tasks = []
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/children" % (pid, task)) as f:
                for child in f.read().split():
                    found += tree(int(child))
        except OSError:
            pass
    return found
files = 0
while run.poll() is None:
    held = {}
    for pid in tree(run.pid):
        try:
            fds = os.listdir("/proc/%d/fd" % pid)
        except OSError:
            continue
        for fd in fds:
            at = "/proc/%d/fd/%s" % (pid, fd)
            try:
                to = os.readlink(at)
                if to.startswith("/memfd:") or to.startswith("/dev/shm/"):
                    st = os.stat(at)
                    held[(st.st_dev, st.st_ino)] = st.st_blocks * 512
            except OSError:
                pass
    files = max(files, sum(held.values()))
    time.sleep(0.01)
print("status=%d" % run.returncode)
print("peak=%d" % (resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss >> 10))
print("memory files=%d" % (files >> 20))
EOF
python3 /srv/spitze.py timeout 300 env BUILD_DIR="$BUILD" bash "$SRC/scripts/restore.sh" /srv/sicherung/gross.mdb \
  "$M/VELDRANO.mdb"
cmp -s "$M/VELDRANO.mdb" /srv/sicherung/gross.mdb && echo "landed=the backup" || echo "landed=other"
)SH";

// The backup as root while the disk does not take a folder of the backup's
// (a library given to the command has fsync fail with EIO on that folder),
// and while a member swaps another database of the group's in at the name
// of one the backup's child opened and looked at, just before SQLite opens
// it, and back once SQLite has it open (a library given to the command
// waits there for the member's moves).
const char* const kBackupNotDone = R"SH(
cat >/srv/platte.c <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
int fsync(int fd)
{
    const char* failing = getenv("FAILING_FOLDER");
    char at[64], to[4096] = "";
    snprintf(at, sizeof at, "/proc/self/fd/%d", fd);
    struct stat st;
    if (failing && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && readlink(at, to, sizeof to - 1) > 0 &&
        strncmp(to, "/srv/sicherung/", 15) == 0 && strlen(to) > strlen(failing) &&
        strcmp(to + strlen(to) - strlen(failing), failing) == 0) {
        errno = EIO;
        return -1;
    }
    return ((int (*)(int))dlsym(RTLD_NEXT, "fsync"))(fd);
}
C
cc -shared -fPIC -o /srv/platte.so /srv/platte.c -ldl
status=0
said=$(FAILING_FOLDER=/PROJEKTE/MUSTERSTADT LD_PRELOAD=/srv/platte.so timeout 120 bash "$SRC/scripts/backup.sh" "$R" \
  /srv/sicherung 2>&1 >/dev/null) || status=$?
B=$(ls -d /srv/sicherung/*/ | head -1)
echo "not synced=$status $(echo "$said" | sed "s#${B%/}#BACKUP#g" | tr '\n' ' ')"
rm -rf /srv/sicherung/*

member sqlite3 "$M/TAUSCH.mdb" "CREATE TABLE T (X); INSERT INTO T VALUES ('looked at')"
member sqlite3 "$M/.fremd" "CREATE TABLE T (X); INSERT INTO T VALUES ('swapped in')"
member chmod 0664 "$M/TAUSCH.mdb" "$M/.fremd"
cat >/srv/tausch.c <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
static int armed;
static void turn(const char* mark, const char* answer)
{
    struct stat st;
    close(creat(mark, 0644));
    for (int i = 0; i < 1000 && stat(answer, &st) != 0; ++i)
        usleep(10000);
}
/* the member's child, about to have SQLite open the database it looked at */
int sqlite3_open_v2(const char* name, void** db, int flags, const char* vfs)
{
    const size_t n = strlen(name);
    if (geteuid() != 0 && n > 11 && strcmp(name + n - 11, "/TAUSCH.mdb") == 0) {
        armed = 1;
        turn("/srv/zeichen/oeffnet", "/srv/zeichen/getauscht");
    }
    return ((int (*)(const char*, void**, int, const char*))dlsym(RTLD_NEXT, "sqlite3_open_v2"))(name, db, flags, vfs);
}
/* SQLite has it open: the copy begins */
void* sqlite3_backup_init(void* to, const char* toName, void* from, const char* fromName)
{
    if (armed) {
        armed = 0;
        turn("/srv/zeichen/kopiert", "/srv/zeichen/zurueck");
    }
    return ((void* (*)(void*, const char*, void*, const char*))dlsym(RTLD_NEXT, "sqlite3_backup_init"))(
        to, toName, from, fromName);
}
C
cc -shared -fPIC -o /srv/tausch.so /srv/tausch.c -ldl
member bash -c "cd '$M'
  for i in \$(seq 3000); do [[ -e /srv/zeichen/oeffnet ]] && break; sleep 0.01; done
  mv TAUSCH.mdb .echt && mv .fremd TAUSCH.mdb && touch /srv/zeichen/getauscht
  for i in \$(seq 3000); do [[ -e /srv/zeichen/kopiert ]] && break; sleep 0.01; done
  mv TAUSCH.mdb .fremd && mv .echt TAUSCH.mdb && touch /srv/zeichen/zurueck" &
swapper=$!
status=0
LD_PRELOAD=/srv/tausch.so timeout 120 bash "$SRC/scripts/backup.sh" "$R" /srv/sicherung >/dev/null 2>&1 || status=$?
wait "$swapper"
B=$(ls -d /srv/sicherung/*/ | head -1)
echo "swapped=$status $(sqlite3 "$B/PROJEKTE/MUSTERSTADT/TAUSCH.mdb" 'SELECT X FROM T' 2>&1)"
echo "turns=$(ls /srv/zeichen | tr '\n' ' ')"

# the same with a link to the other database put at the name
rm -rf /srv/zeichen/* /srv/sicherung/*
member bash -c "cd '$M'
  for i in \$(seq 3000); do [[ -e /srv/zeichen/oeffnet ]] && break; sleep 0.01; done
  mv TAUSCH.mdb .echt && ln -s .fremd TAUSCH.mdb && touch /srv/zeichen/getauscht" &
swapper=$!
status=0
said=$(LD_PRELOAD=/srv/tausch.so timeout 120 bash "$SRC/scripts/backup.sh" "$R" /srv/sicherung 2>&1 >/dev/null) ||
  status=$?
wait "$swapper"
member bash -c "cd '$M' && rm TAUSCH.mdb && mv .echt TAUSCH.mdb"
B=$(ls -d /srv/sicherung/*/ | head -1)
copy="$B/PROJEKTE/MUSTERSTADT/TAUSCH.mdb"
echo "linked=$status $([[ -e "$copy" ]] && sqlite3 "$copy" 'SELECT X FROM T' 2>&1 || echo 'no copy'): \
$(echo "$said" | grep TAUSCH | sed "s#$M#M#g; s#$MA#MEMBER#g")"
)SH";

// A restore while a member puts a file and then a link at the database's
// name, each at the instant the restore's exchange of its file with the one
// there would meet it (a library given to the restore waits before and
// after that exchange for the member's moves): what the restore took from
// the name it cannot put back is named with its owner, and nothing is left
// under a name of the restore's own.
const char* const kRestoreSwappedAtTheExchange = R"SH(
B=/srv/sicherung
cp "$M/VELDRANO.mdb" "$B/sicherung.mdb"
cat >/srv/tauschen.c <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
static int done;
static void turn(const char* mark, const char* answer)
{
    struct stat st;
    close(creat(mark, 0644));
    for (int i = 0; i < 1000 && stat(answer, &st) != 0; ++i)
        usleep(10000);
}
int renameat2(int from, const char* a, int to, const char* b, unsigned flags)
{
    const int first = !done && (flags & RENAME_EXCHANGE) && strcmp(b, "VELDRANO.mdb") == 0;
    if (first) {
        done = 1;
        turn("/srv/zeichen/vorher", "/srv/zeichen/datei");
    }
    const int rc = ((int (*)(int, const char*, int, const char*, unsigned))dlsym(RTLD_NEXT, "renameat2"))(
        from, a, to, b, flags);
    if (first)
        turn("/srv/zeichen/nachher", "/srv/zeichen/link");
    return rc;
}
C
cc -shared -fPIC -o /srv/tauschen.so /srv/tauschen.c -ldl
member bash -c "cd '$M'
  for i in \$(seq 3000); do [[ -e /srv/zeichen/vorher ]] && break; sleep 0.01; done
  cp VELDRANO.mdb .f && mv .f VELDRANO.mdb && touch /srv/zeichen/datei
  for i in \$(seq 3000); do [[ -e /srv/zeichen/nachher ]] && break; sleep 0.01; done
  ln -s /srv/geheim.mdb .l && mv -T .l VELDRANO.mdb && touch /srv/zeichen/link" &
swapper=$!
status=0
said=$(LD_PRELOAD=/srv/tauschen.so timeout 120 env BUILD_DIR="$BUILD" bash "$SRC/scripts/restore.sh" \
  "$B/sicherung.mdb" "$M/VELDRANO.mdb" 2>&1) || status=$?
wait "$swapper"
echo "swapped=$status $(echo "$said" | sed 's/-[A-Za-z0-9]\{6\}\b/-X/g' | tr '\n' ' ')"
echo "turns=$(ls /srv/zeichen | tr '\n' ' ')"
echo "left=$(find "$M" -maxdepth 1 \( -name '*.tmp-*' -o -name '*.verdraengt-*' \) -printf '%f %u %y\n' |
  sed 's/-[A-Za-z0-9]\{6\} /-X /' | tr '\n' ';')"
)SH";

// The lines of a name=value that begin differently from every one of
// expected (lines end with ';').
std::string linesBeyond(const std::string& lines, std::initializer_list<std::string> expected)
{
    std::string beyond;
    for (const QString& line : QString::fromStdString(lines).split(u';', Qt::SkipEmptyParts)) {
        bool known = false;
        for (const std::string& e : expected)
            known = known || line.contains(QString::fromStdString(e));
        if (!known)
            beyond += line.toStdString() + ";";
    }
    return beyond;
}

class BackupTest : public ShellTest {
protected:
    // The script after the installation's, as root in a namespace of its
    // own; what it printed.
    std::map<std::string, std::string> run(const char* script, const char* installation = kInstallation)
    {
        if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
            return {};
        EXPECT_TRUE(tmp.isValid() && searchableForAll(tmp.path()));
        const auto p = startInNamespace((std::string(installation) + script).c_str(), tmp.path());
        EXPECT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        return said(*p);
    }
    // One of the administrator's commands, as root.
    static void command(const QString& script, const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment([] {
            auto e = QProcessEnvironment::systemEnvironment();
            e.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(VELDRANO_BIN_DIR "/.."));
            return e;
        }());
        p.start(QStringLiteral("bash"), QStringList{QStringLiteral(VELDRANO_SOURCE_DIR "/scripts/") + script} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    // The installation backed up now: the backup's folder.
    QString backedUp()
    {
        const QString dest = tmp.filePath(QStringLiteral("sicherung"));
        command(QStringLiteral("backup.sh"), {tmp.path(), dest});
        const QStringList backups = QDir(dest).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(backups.size(), 1);
        return dest + "/" + backups.value(0);
    }
};

} // namespace

// The backup as root copies every database of the installation by SQLite's
// backup into a new folder of root's alone, and leaves out, naming each,
// what a member put in its way: a link to root's database at a project
// database's name (the README's loop made it a copy for all to read), a FIFO
// at one and at a journal's name (the loop waited on it for good), a link at
// a journal's name, at a project folder's and at a sibling database's name
// (to another user's file). Nothing in the installation
// changes, and the status says something was left out. A destination the
// group may write, or one missing in such a folder, is refused before
// anything is made in it.
TEST_F(BackupTest, TheBackupCopiesEveryDatabaseAndLeavesOutWhatAMemberPutInItsWay)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kBackupRun);
    const std::string m = "/srv/mit Leerzeichen/PROJEKTE/MUSTERSTADT/";
    EXPECT_EQ(said["status"], "1");
    const std::string k = "/srv/mit Leerzeichen/KELSTOR/";
    std::string leftOut;
    for (const std::string& line : {k + "VORGABE.mdb: its journal " + k + "VORGABE.mdb-wal is a FIFO of maier's",
                                    m + "MILVANE.mdb is a link of maier's",
                                    m + "TESKARO.mdb: its journal " + m + "TESKARO.mdb-journal is a FIFO of maier's",
                                    m + "ZEP.mdb: its journal " + m + "ZEP.mdb-journal is a link of maier's",
                                    m + "fifo.mdb is a FIFO of maier's", m + "zz.mdb is a link of maier's",
                                    std::string("/srv/mit Leerzeichen/PROJEKTE/VERLINKT is a link of maier's")})
        leftOut += "backup.sh: " + line + ": left out;";
    EXPECT_EQ(said["said"], leftOut);
    EXPECT_EQ(said["changed"], "");
    EXPECT_EQ(said["backups"], "1");
    EXPECT_EQ(said["written"], ". root 700 d;./KELSTOR root 700 d;./KELSTOR/ARCHIV.mdb root 600 f;"
                               "./PROJEKTE root 700 d;./PROJEKTE/MUSTERSTADT root 700 d;"
                               "./PROJEKTE/MUSTERSTADT/VELDRANO.mdb root 600 f;"
                               "./PROJEKTE/MUSTERSTADT/VUNO.mdb root 600 f;");
    EXPECT_EQ(said["check KELSTOR/ARCHIV.mdb"], "ok");
    EXPECT_EQ(said["check PROJEKTE/MUSTERSTADT/VELDRANO.mdb"], "ok");
    EXPECT_EQ(said["KELSTOR/ARCHIV.mdb"], "as in the installation");
    EXPECT_EQ(said["PROJEKTE/MUSTERSTADT/VELDRANO.mdb"], "as in the installation");
    EXPECT_EQ(said["open destination"], "1 backup.sh: /srv/offen must be root's and writable by nobody else");
    // named for whoever may write above it, not as missing
    EXPECT_EQ(said["missing in open destination"],
              "1 backup.sh: /srv/offen must be root's and writable by nobody else, or have the sticky bit over a "
              "folder of root's (as /tmp): whoever may write it can rename /srv/offen/neu");
    EXPECT_EQ(said["in open destination"], "0");
    // never waits on the FIFO (124: the time ran out)
    EXPECT_EQ(said["statuses while swapped"], "1 ");
}

// The restore as root refuses, before it changes anything, a member's link
// at the project's lock (the README's flock made the file it led to) or at a
// journal's name, a damaged backup and one of another kind; a link a member
// put at the name of the file it wrote never lands. It puts the
// backup in place with the group's rights where a member's link stands at
// the name the README's copy wrote through, and over a hot journal of the
// database it replaces, which is never played into it; a frame database a
// member removed comes back the same way.
TEST_F(BackupTest, TheRestoreChecksTheBackupAndPutsItInPlaceFollowingNothing)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kRestoreRun);
    const std::string m = "/srv/mit Leerzeichen/PROJEKTE/MUSTERSTADT/";
    const struct {
        const char* name;
        std::string says;
    } refused[] = {
        {"lock a link", m + "VELDRANO.mdb.lock is a link"},
        {"journal a link", "its journal " + m + "VELDRANO.mdb-journal is a link"},
        {"damaged", "kaputt.mdb is no VELDRANO.mdb or is damaged"},
        {"another kind", "ARCHIV.mdb is no VELDRANO.mdb: the table E1 is missing"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(said[r.name].rfind("1 restore.sh: ", 0), 0u) << said[r.name];
        EXPECT_NE(said[r.name].find(r.says), std::string::npos) << said[r.name];
        EXPECT_EQ(said[std::string(r.name) + " changed"], "");
    }
    EXPECT_EQ(said["made through the lock"], "0");
    // a link a member put at the name of the file written (or of its
    // folder, which the member moved away) never lands
    EXPECT_EQ(said["swapped"].rfind("0 restore.sh: ", 0), 0u) << said["swapped"];
    EXPECT_EQ(said["in place after the swap"], "regular file");
    EXPECT_EQ(said["content after the swap"], "the backup's");
    EXPECT_EQ(linesBeyond(said["swapped changed"], {m + "VELDRANO.mdb ", m + "VELDRANO.mdb.lock ", m + ".weg",
                                                    m + ".restore-", "/MUSTERSTADT root:kelstortest 2775 d"}),
              "");

    EXPECT_EQ(said["hot journal"], "d9d505f920a163d7") << "no hot journal to test with";
    EXPECT_EQ(said["restore"].rfind("0 restore.sh: ", 0), 0u) << said["restore"];
    // only the database, its lock (made as a save makes it) and its journal
    EXPECT_EQ(
        linesBeyond(said["restore changed"], {m + "VELDRANO.mdb ", m + "VELDRANO.mdb.lock ",
                                              m + "VELDRANO.mdb-journal ", "/MUSTERSTADT root:kelstortest 2775 d"}),
        "");
    EXPECT_EQ(said["restored"], "root:kelstortest 664 regular file");
    EXPECT_EQ(said["journals"], "0");
    EXPECT_EQ(said["restored check"], "ok");
    EXPECT_EQ(said["restored content"], "the backup's");
    EXPECT_EQ(said["member's link"], "/srv/geheim.mdb");
    EXPECT_EQ(said["temporary folders left"], "0");

    // the one a member removed, the other a member's link to root's database
    for (const std::string f : {"ARCHIV.mdb", "VORGABE.mdb"}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(said[f].rfind("0 restore.sh: ", 0), 0u) << said[f];
        EXPECT_EQ(linesBeyond(said[f + " changed"],
                              {"/srv/mit Leerzeichen/KELSTOR/" + f + " ", "/KELSTOR root:kelstortest 2775 d"}),
                  "");
        EXPECT_EQ(said[f + " restored"], "root:kelstortest 664 regular file ok");
    }
}

// A run has the project open and changes its working copy while the
// administrator restores an older backup of the project: its next save finds
// the project changed and asks; Nein leaves the restored database standing
// and the work in the working copy.
TEST_F(BackupTest, ARunsNextSaveAfterARestoreAsks)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: the restore is root's";
    build();
    // the installation's program folder holds the program's collation
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELDRANO_BIN_DIR "/vbtext.so"), L.programDir + "/vbtext.so"));
    const QString backup = backedUp() + "/PROJEKTE/" + L.project + "/VELDRANO.mdb";
    const QStringList backedUpLabels = labels(backup);
    {
        // another run's save after the backup, which this run takes
        db::Connection c;
        c.open(L.projectDb);
        c.execute("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (97,'SPAETER',false)");
    }
    start();
    changeWorkingCopy();
    command(QStringLiteral("restore.sh"), {backup, L.projectDb});
    EXPECT_EQ(labels(L.projectDb), backedUpLabels);
    Responder::get().message("&Speichern", "wurde seit dem Laden bzw. letzten Speichern geändert!", ui::vbNo);
    saveFromTheMenu();
    Responder::get().verify();
    EXPECT_EQ(labels(L.projectDb), backedUpLabels);
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
    EXPECT_TRUE(main->BOGEAENDERT());
}

// The backup reads the databases as a member at most: a member's hard link
// at a journal's name (to ARCHIV.mdb, to a file of root's anyone may write
// at the -shm of a database in WAL mode) is named and its database left
// out, and no file outside the backups changes; four databases a member
// holds with SQLite's exclusive lock are waited for once, within one bound
// for the whole command, and named; no folder is kept for a project whose
// databases were all left out. Names that are no UTF-8 are backed up as
// they are, the projects after them too. A doubled slash in the folder
// backs up all the same, and a second whose name is taken takes the next.
TEST_F(BackupTest, TheBackupReadsAsAMemberAndWaitsOnceForWhatIsHeld)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kBackupAsMember, kLayout);
    const std::string p = "/srv/inst/PROJEKTE/";
    EXPECT_EQ(said["status"], "1");
    std::string leftOut;
    for (const std::string j : {"X.mdb-shm", "Y.mdb-journal"})
        leftOut += "backup.sh: " + p + "EIGEN/" + j.substr(0, 5) + ": its journal " + p + "EIGEN/" + j +
                   " is a file with 2 names (hard links) of root's: left out;";
    for (const std::string n : {"A", "B", "C", "D"})
        leftOut += "backup.sh: " + p + "HALT/" + n +
                   ".mdb: another program held SQLite's lock on it for the whole 8 s the backup waited "
                   "(process N (python3) of maier): left out;";
    EXPECT_EQ(said["said"], leftOut);
    EXPECT_EQ(said["changed"], "");
    // one wait of 8 s for all four, not one after another
    EXPECT_LT(std::stoi(said["seconds"]), 24) << said["seconds"];
    std::string written = ". root 700 d;./KELSTOR root 700 d;./KELSTOR/ARCHIV.mdb root 600 f;"
                          "./KELSTOR/VORGABE.mdb root 600 f;./PROJEKTE root 700 d;";
    written += "./PROJEKTE/MUSTERSTADT root 700 d;./PROJEKTE/MUSTERSTADT/D\\xe4ten.mdb root 600 f;";
    for (const std::string n : {"MILVANE", "TESKARO", "VELDRANO", "VUNO", "ZEP"})
        written += "./PROJEKTE/MUSTERSTADT/" + n + ".mdb root 600 f;";
    written += "./PROJEKTE/M\\xfcller root 700 d;./PROJEKTE/M\\xfcller/VELDRANO.mdb root 600 f;";
    written += "./PROJEKTE/Z root 700 d;./PROJEKTE/Z/VELDRANO.mdb root 600 f;";
    EXPECT_EQ(said["written"], written);
    EXPECT_EQ(said["not UTF-8"], "as in the installation");
    EXPECT_EQ(said["doubled slash"], "1 2");
    // the databases the member held are there this time
    std::string all = "./KELSTOR/ARCHIV.mdb;./KELSTOR/VORGABE.mdb;";
    for (const std::string n : {"A", "B", "C", "D"})
        all += "./PROJEKTE/HALT/" + n + ".mdb;";
    all += "./PROJEKTE/MUSTERSTADT/D\\xe4ten.mdb;";
    for (const std::string n : {"MILVANE", "TESKARO", "VELDRANO", "VUNO", "ZEP"})
        all += "./PROJEKTE/MUSTERSTADT/" + n + ".mdb;";
    EXPECT_EQ(said["doubled slash written"], all + "./PROJEKTE/M\\xfcller/VELDRANO.mdb;./PROJEKTE/Z/VELDRANO.mdb;");
}

// The member's child opens what it copies itself: root's database the
// group may not read is not copied, hard-linked at a project database's name
// or of one name, nor is a member's database of two names; each is named
// with whose it is, as is the super-journal a hot journal names. What SQLite
// makes beside a database it reads (a WAL's -wal and -shm) is nobody's
// (SQLite run as root gives them the database's owner).
TEST_F(BackupTest, TheBackupCopiesOnlyWhatAMemberMayReadAndNamesWhoseTheRestIs)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kBackupOfOthers, kLayout);
    const std::string m = "/srv/inst/PROJEKTE/MUSTERSTADT/";
    EXPECT_EQ(said["status"], "1");
    std::string leftOut;
    for (const std::string& line :
         {m + "GEHEIM.mdb is a file with 2 names (hard links) of root's",
          m + "MEIN.mdb is a file with 2 names (hard links) of maier's",
          m + "SUPER.mdb: its journal holds a transaction left unfinished, which only a write plays back; it names "
              "the super-journal " +
              m + "SUPER.mdb-mj0A1B2C3D, a file of maier's",
          m + "WURZEL.mdb is a file of root's the group may not read",
          m + "ZWEITER.mdb is a file with 2 names (hard links) of maier's"})
        leftOut += "backup.sh: " + line + ": left out;";
    EXPECT_EQ(said["said"], leftOut);
    EXPECT_EQ(said["written"], "MILVANE.mdb;TESKARO.mdb;VELDRANO.mdb;VUNO.mdb;WAL.mdb;ZEP.mdb;");
    EXPECT_EQ(said["WAL copy"], "delete 1 ");
    EXPECT_EQ(said["WAL files before"], "0");
    EXPECT_EQ(said["made by SQLite"], "WAL.mdb-shm nobody;WAL.mdb-wal nobody;");
}

// What the group cannot open as a database is left out named with whose it
// is and why: a file that is none, and a database in WAL mode whose -shm, or
// whose folder where SQLite would make one, the group may not write.
TEST_F(BackupTest, TheBackupSaysWhyAndWhoseWhatTheGroupCannotOpenIs)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kBackupOfWhatTheGroupCannotOpen, kLayout);
    const std::string p = "/srv/inst/PROJEKTE/";
    ASSERT_EQ(said["kept"], p + "WURZEL/TESKARO.mdb-shm root 644;");
    EXPECT_EQ(said["status"], "1");
    EXPECT_EQ(said["said"],
              "backup.sh: " + p + "MUSTERSTADT/notes.mdb is a file of root's, not a database: left out;"
              "backup.sh: " + p + "OHNE/TESKARO.mdb is in WAL mode, which SQLite reads only where it may make its "
              "-shm, and its folder is a folder of root's the group may not write: left out;"
              "backup.sh: " + p + "WURZEL/TESKARO.mdb is in WAL mode, which SQLite reads only where it may write its "
              "-shm, and " + p + "WURZEL/TESKARO.mdb-shm is a file of root's the group may not write: left out;");
}

// The backup's memory does not grow with the database: SQLite copies a few
// pages at a time into the file, where a copy held in memory took twice the
// database's size.
TEST_F(BackupTest, TheBackupsMemoryDoesNotGrowWithTheDatabase)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kBackupOfABigProject, kLayout);
    ASSERT_EQ(said["size"], "80");
    EXPECT_EQ(said["copy"], "as in the installation");
    ASSERT_FALSE(said["peak"].empty());
    EXPECT_LT(std::stoi(said["peak"]), 50) << "MB resident at the peak";
}

// The restore checks the backup as a member and puts it in place only under
// SQLite's lock on the file there: a backup with a damaged data page and one
// of an older layout are refused with nothing changed; another program's
// open write transaction keeps it out, as does one opened on a file put at
// the name while the restore waited for the lock on the one there (that
// program's work stays); a run's save landing meanwhile is waited for, and
// a member's lock on the project, or a run's, is named as what it is.
TEST_F(BackupTest, TheRestoreChecksAsAMemberAndReplacesOnlyWhatItHolds)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kRestoreAsMember, kLayout);
    const std::string m = "/srv/inst/PROJEKTE/MUSTERSTADT/";
    EXPECT_EQ(said["damaged"], "1 restore.sh: /srv/sicherung/kaputt.mdb is no VELDRANO.mdb or is damaged (database "
                               "disk image is malformed); nothing restored ");
    EXPECT_EQ(said["older"], "1 restore.sh: /srv/sicherung/alt.mdb is no VELDRANO.mdb: the column KOM of table E1 "
                             "is missing; nothing restored ");
    EXPECT_EQ(said["refused changed"], "");
    const std::string held = "1 restore.sh: another program has held SQLite's lock on " + m + "VELDRANO.mdb for ";
    EXPECT_EQ(said["written meanwhile"], held + "4 s (process N (python3) of maier): nothing restored, try again ");
    EXPECT_EQ(said["written meanwhile kept"], "gehalten");
    EXPECT_EQ(said["put meanwhile"], held + "30 s (process N (python3) of maier): nothing restored, try again ");
    EXPECT_EQ(said["put meanwhile kept"], "gehalten");
    EXPECT_EQ(said["put meanwhile left"], "0");
    EXPECT_EQ(said["saved meanwhile"],
              "0 restore.sh: " + m + "VELDRANO.mdb restored from /srv/sicherung/VELDRANO.mdb ");
    EXPECT_EQ(said["saved meanwhile content"], "the backup's");
    EXPECT_EQ(said["member's lock"], "1 restore.sh: process N (python3) of maier has held the project's lock " + m +
                                         "VELDRANO.mdb.lock for 3 s, and is no run of the program: nothing restored; "
                                         "look at what it is ");
    EXPECT_EQ(said["run's lock"], "1 restore.sh: a run of the program (process N (VELDRANO) of huber) has been saving "
                                  "into " +
                                      m + "VELDRANO.mdb for 3 s: nothing restored, try again once it is done ");
}

// The administrator restores the frame database, backed up while the run
// was open, while the run is still open: Datei/Beenden hands the user's row
// back into the file that stands at its name then, the restored one, without
// a box.
TEST_F(BackupTest, ARunsEndAfterARestoreOfTheFrameDatabaseHandsTheRowIntoTheRestoredFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: the restore is root's";
    build();
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELDRANO_BIN_DIR "/vbtext.so"), L.programDir + "/vbtext.so"));
    frmMAIN& w = start();
    const QString backup = backedUp() + "/KELSTOR/ARCHIV.mdb";
    const auto inode = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    };
    const ino_t before = inode(L.archivDb);
    command(QStringLiteral("restore.sh"), {backup, L.archivDb});
    ASSERT_NE(inode(L.archivDb), before);
    ASSERT_EQ(adminProg(L.user), "VELDRANO");
    chooseFromTheMenu(Qt::Key_D, "mnuBEENDEN");
    EXPECT_TRUE(w.ended());
    EXPECT_EQ(w.exitCode(), 0);
    EXPECT_TRUE(Responder::get().shown().isEmpty());
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
}

// The restore never opens by its name a folder it made in the project's
// folder (a member's swap between the two stopped it), and leaves alone the
// journal of a database a member moved in right after the restore landed
// (the restore removed it, by name, as the journal of what it displaced).
TEST_F(BackupTest, TheRestoreLeavesAMembersMovesAlone)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kRestoreMovedAbout, kLayout);
    const std::string m = "/srv/inst/PROJEKTE/MUSTERSTADT/";
    EXPECT_EQ(said["swapped folder"], "0 restore.sh: " + m + "VELDRANO.mdb restored from /srv/sicherung/VELDRANO.mdb ");
    EXPECT_EQ(said["swapped folder content"], "the backup's");
    EXPECT_EQ(said["moved in"], "0 restore.sh: " + m + "VELDRANO.mdb restored from /srv/sicherung/VELDRANO.mdb ");
    EXPECT_EQ(said["member's journal"], "journal of the member");
}

// A backup whose index no longer agrees with its table, which every read of
// the table itself passes, is refused by the restore's integrity check, and
// nothing changes.
TEST_F(BackupTest, TheRestoreRefusesABackupWithADamagedIndex)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(R"SH(
cp "$M/VELDRANO.mdb" /srv/sicherung/index.mdb
sqlite3 /srv/sicherung/index.mdb \
  "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql='CREATE INDEX [IX_E1] ON [E1] ([AKT])' WHERE name='IX_E1'"
echo "table reads=$(shell /srv/sicherung/index.mdb 'SELECT count(*) FROM E1')"
before=$(state)
status=0
said=$(timeout 120 bash "$SRC/scripts/restore.sh" /srv/sicherung/index.mdb "$M/VELDRANO.mdb" 2>&1) || status=$?
echo "damaged index=$status $(echo "$said" | tr '\n' ' ')"
echo "changed=$(diff <(echo "$before") <(state) | grep '^[<>]' | tr '\n' ';' || true)"
)SH",
                    kLayout);
    EXPECT_EQ(said["table reads"], "3");
    EXPECT_EQ(said["damaged index"].rfind("1 restore.sh: /srv/sicherung/index.mdb is ", 0), 0u) << said["damaged index"];
    EXPECT_NE(said["damaged index"].find("damaged"), std::string::npos) << said["damaged index"];
    EXPECT_NE(said["damaged index"].find("; nothing restored"), std::string::npos) << said["damaged index"];
    EXPECT_EQ(said["changed"], "");
}

// The restore's check, as a member: who SQLite runs as when it opens the
// backup, and what the check's child leaves in the file it was handed (a
// library given to the restore writes into it as the child ends). What
// lands is the backup as checked. Before that, a FIFO or link of a member's
// at the project's lock is named with its owner.
const char* const kRestoreChecked = R"SH(
B=/srv/sicherung
cp "$M/VELDRANO.mdb" "$B/sicherung.mdb"
for c in "a FIFO|mkfifo" "a link|ln -s /srv/geheim.mdb"; do
  member bash -c "rm '$M/VELDRANO.mdb.lock' && ${c#*|} '$M/VELDRANO.mdb.lock'"
  before=$(state)
  status=0
  said=$(timeout 60 env BUILD_DIR="$BUILD" bash "$SRC/scripts/restore.sh" "$B/sicherung.mdb" "$M/VELDRANO.mdb" 2>&1) ||
    status=$?
  echo "lock ${c%%|*}=$status $(echo "$said" | tr '\n' ' ')"
  echo "lock ${c%%|*} changed=$(diff <(echo "$before") <(state) | grep '^[<>]' | tr '\n' ';' || true)"
done
rm "$M/VELDRANO.mdb.lock"
install -m 0644 /dev/null "$M/VELDRANO.mdb.lock"
cat >/srv/pruefer.c <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
static void note(const char* text)
{
    FILE* f = fopen("/srv/zeichen/pruefer", "a");
    if (f) {
        fputs(text, f);
        fclose(f);
    }
}
int sqlite3_open_v2(const char* name, void** db, int flags, const char* vfs)
{
    char who[64];
    snprintf(who, sizeof who, "open:%u:%u:%d ", geteuid(), getegid(), getgroups(0, NULL));
    note(who);
    return ((int (*)(const char*, void**, int, const char*))dlsym(RTLD_NEXT, "sqlite3_open_v2"))(name, db, flags, vfs);
}
void _exit(int status)
{
    /* the child's one file: the one it was handed to check */
    struct stat st;
    for (int fd = 3; geteuid() != 0 && fd < 256; ++fd)
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            note(pwrite(fd, "verdorben", 9, 0) == 9 ? "write:written " : "write:refused ");
    ((void (*)(int))dlsym(RTLD_NEXT, "_exit"))(status);
}
C
cc -shared -fPIC -o /srv/pruefer.so /srv/pruefer.c -ldl
install -m 0666 /dev/null /srv/zeichen/pruefer
status=0
said=$(LD_PRELOAD=/srv/pruefer.so timeout 60 env BUILD_DIR="$BUILD" bash "$SRC/scripts/restore.sh" "$B/sicherung.mdb" \
  "$M/VELDRANO.mdb" 2>&1) || status=$?
echo "restore=$status $(echo "$said" | tr '\n' ' ')"
echo "seen=$(for e in $(cat /srv/zeichen/pruefer); do
  IFS=: read -r what a b c <<<"$e"
  [[ $what == open ]] && echo "SQLite as $(id -nu "$a"):$(getent group "$b" | cut -d: -f1), $c more groups" || echo "the child's write $a"
done | tr '\n' ';')"
cmp -s "$M/VELDRANO.mdb" "$B/sicherung.mdb" && echo "landed=the backup checked" || echo "landed=other"
)SH";

// At each of the restore's opens of the file at the database's name, after
// its look at it, a member has put another file there (a library given to
// the restore waits at the open for the member's move): the restore ends
// within its bound, naming it, and the member's file stays.
const char* const kRestoreSwappedAtEachOpen = R"SH(
B=/srv/sicherung
cp "$M/VELDRANO.mdb" "$B/sicherung.mdb"
shell "$M/VELDRANO.mdb" "INSERT INTO E1 (ID,KEN,AKT) VALUES (900,'NACHHER',0)"
cat >/srv/tausch.c <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
static int turn;
/* the restore's open of the file at the database's name waits for the member's move */
int openat(int dir, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, int) : 0;
    va_end(ap);
    char mark[64];
    struct stat st;
    if (dir != AT_FDCWD && strcmp(path, "VELDRANO.mdb") == 0 && geteuid() == 0) {
        snprintf(mark, sizeof mark, "/srv/zeichen/dran.%d", ++turn);
        close(creat(mark, 0644));
        snprintf(mark, sizeof mark, "/srv/zeichen/getauscht.%d", turn);
        for (int i = 0; i < 500 && stat(mark, &st) != 0; ++i)
            usleep(10000);
    }
    return ((int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat"))(dir, path, flags, mode);
}
C
cc -shared -fPIC -o /srv/tausch.so /srv/tausch.c -ldl
# the member's loop: another file at the name at each turn, until halted
member python3 -c '
import os, shutil, sys, time
m, n, end = sys.argv[1], 0, time.monotonic() + 40
while not os.path.exists("/srv/zeichen/halt") and time.monotonic() < end:
    if not os.path.exists("/srv/zeichen/dran.%d" % (n + 1)):
        time.sleep(0.005)
        continue
    n += 1
    shutil.copyfile(m + "/VELDRANO.mdb", m + "/.neu")
    os.rename(m + "/.neu", m + "/VELDRANO.mdb")
    open("/srv/zeichen/getauscht.%d" % n, "w").close()
' "$M" &
loop=$!
status=0
start=$(date +%s%N)
said=$(VELDRANO_ADMIN_WAIT=4 LD_PRELOAD=/srv/tausch.so timeout 100 env BUILD_DIR="$BUILD" bash "$SRC/scripts/restore.sh" \
  "$B/sicherung.mdb" "$M/VELDRANO.mdb" 2>&1) || status=$?
echo "seconds=$((($(date +%s%N) - start) / 1000000000))"
touch /srv/zeichen/halt
wait "$loop"
echo "swapped=$status $(echo "$said" | tr '\n' ' ')"
echo "turns=$(ls /srv/zeichen | grep -c '^getauscht\.')"
echo "kept=$(shell "$M/VELDRANO.mdb" "SELECT KEN FROM E1 WHERE ID=900")"
echo "left=$(ls -A "$M" | grep -c -e '^\.restore-' -e '^\.neu' || true)"
)SH";

// The restore checks the backup with SQLite run as a member (nobody with the
// installation's group and no other) and lands the backup as it was
// checked: what the check's child would write into the file it was handed
// is refused. A member's FIFO or link at the project's lock is named with
// its owner, and nothing changes.
TEST_F(BackupTest, TheRestoreChecksAsAMemberAndLandsWhatItChecked)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kRestoreChecked, kLayout);
    const std::string m = "/srv/inst/PROJEKTE/MUSTERSTADT/";
    for (const std::string kind : {"a FIFO", "a link"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(said["lock " + kind], "1 restore.sh: " + m + "VELDRANO.mdb.lock is " + kind +
                                            " of maier's: look at who put it there, remove it and run again ");
        EXPECT_EQ(said["lock " + kind + " changed"], "");
    }
    EXPECT_EQ(said["restore"], "0 restore.sh: " + m + "VELDRANO.mdb restored from /srv/sicherung/sicherung.mdb ");
    EXPECT_EQ(said["seen"], "SQLite as nobody:kelstortest, 0 more groups;the child's write refused;");
    EXPECT_EQ(said["landed"], "the backup checked");
}

// A member who puts another file at the database's name between each of the
// restore's looks and its open keeps it turning no longer than its bound.
TEST_F(BackupTest, TheRestoreEndsWithinItsBoundWhileAMemberPutsFilesAtTheName)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kRestoreSwappedAtEachOpen, kLayout);
    const std::string m = "/srv/inst/PROJEKTE/MUSTERSTADT/";
    EXPECT_EQ(said["swapped"], "1 restore.sh: another file was put at " + m +
                                   "VELDRANO.mdb again and again for 4 s, each time between the restore's look at it "
                                   "and its opening: nothing restored; look at who does it ");
    EXPECT_LT(std::stoi(said["seconds"]), 15) << said["seconds"];
    EXPECT_GT(std::stoi(said["turns"]), 1) << said["turns"];
    EXPECT_EQ(said["kept"], "NACHHER");
    EXPECT_EQ(said["left"], "0");
}

// The restore's memory does not grow with the project: the backup is copied
// a few pages at a time into the file that lands, where a copy held in a
// memory file took the whole project's size.
TEST_F(BackupTest, TheRestoresMemoryDoesNotGrowWithTheProject)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kRestoreOfABigProject, kLayout);
    ASSERT_EQ(said["size"], "100");
    EXPECT_EQ(said["status"], "0");
    EXPECT_EQ(said["landed"], "the backup");
    ASSERT_FALSE(said["peak"].empty());
    EXPECT_LT(std::stoi(said["peak"]) + std::stoi(said["memory files"]), 50)
        << said["peak"] << " MB resident and " << said["memory files"] << " MB in memory files at the peak";
}

// No failure of the backup is told as done: a folder of the backup the disk
// did not take is named, with status 1; and the backup holds the database
// its child opened and looked at, not the one a member put at the name
// before SQLite opened it and took away again once SQLite had it, nor one a
// link put there leads to.
TEST_F(BackupTest, TheBackupNamesAFolderNotOnDiskAndCopiesWhatItLookedAt)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kBackupNotDone, kLayout);
    EXPECT_EQ(said["not synced"], "1 backup.sh: BACKUP/PROJEKTE/MUSTERSTADT cannot be written to disk: Input/output "
                                  "error: the backup in it may not be whole ");
    EXPECT_EQ(said["swapped"], "0 looked at");
    EXPECT_EQ(said["turns"], "getauscht kopiert oeffnet zurueck ");
    // a link put there instead is refused, not followed to the other file
    EXPECT_EQ(said["linked"], "1 no copy: backup.sh: M/TAUSCH.mdb is a link of MEMBER's now: left out");
}

// A file and a member's link put at the database's name around the
// restore's exchange: the link the restore took back from the name is not
// left under the restore's temporary name but set aside and named with its
// owner, and nothing is restored.
TEST_F(BackupTest, TheRestoreNamesWhatItCannotPutBackAndLeavesNoNameOfItsOwn)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kRestoreSwappedAtTheExchange, kLayout);
    const std::string m = "/srv/inst/PROJEKTE/MUSTERSTADT/";
    ASSERT_EQ(said["turns"], "datei link nachher vorher ");
    EXPECT_EQ(said["swapped"], "1 restore.sh: the file that stood at " + m + "VELDRANO.mdb lies at " + m +
                                   "VELDRANO.mdb.verdraengt-X, a link of maier's, and another file at its name: "
                                   "nothing restored; look at who moved files there ");
    EXPECT_EQ(said["left"], "VELDRANO.mdb.verdraengt-X maier l;");
}

// A database of root's in WAL mode the group may only read, in a project's
// folder the group may write, with no -shm beside it: a member's SQLite
// makes none beside a database it may not write, so it is left out, named
// with whose it and its folder are and why; nothing is made beside it.
TEST_F(BackupTest, TheBackupSaysWhyItLeavesOutADatabaseOfRootsInWalModeWithNoShm)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kBackupOfRootsWalInAProject, kLayout);
    const std::string m = "/srv/inst/PROJEKTE/MUSTERSTADT";
    ASSERT_EQ(said["beside before"], "0");
    EXPECT_EQ(said["status"], "1");
    EXPECT_EQ(said["said"], "backup.sh: " + m +
                                "/WURZEL.mdb is a database of root's in WAL mode the group may not "
                                "write: reading it needs its -shm, which a member makes only beside a database it may "
                                "write, and none stands in " +
                                m + ", a folder of root's: left out;");
    EXPECT_EQ(said["beside after"], "0");
}

// A member who puts a link at a database's name and takes it away again
// around one of the backup's steps: what stood there at that step is said,
// with whose it is, not what stands there at a later look (a file of the
// member's, which is no reason), nor SQLite's bare "unable to open database
// file". The database is left out each time and stays as it was.
TEST_F(BackupTest, TheBackupSaysWhatStoodAtADatabasesNameWhenItMetALink)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kBackupRacedAtTheName, kLayout);
    const struct {
        const char* round;
        std::string says;
        const char* turns;
    } rounds[] = {
        {"look", "TAUSCH.mdb is a link of maier's", "getan nachher vorher zurueck "},
        {"open",
         "TAUSCH.mdb: a link stood at its name when the backup opened it, and the file looked at stands there again",
         "getan nachher vorher zurueck "},
        {"sqlite", "TAUSCH.mdb is a link of maier's now", "getan vorher "},
        {"readlink",
         "TAUSCH.mdb: a link stood at its name while SQLite opened it, and the file looked at stands there again",
         "getan nachher vorher zurueck "},
    };
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.round);
        EXPECT_EQ(said[std::string(r.round) + " turns"], r.turns);
        EXPECT_EQ(said[r.round], "1 backup.sh: " + r.says + ": left out");
    }
    EXPECT_EQ(said["in place"], "looked at");
}
