#include "AdminNamespace.h"
#include "ShellFixture.h"

#include <map>
#include <string>

namespace {

// An installation for huber and maier; user_ ARGS… runs the user command as
// root and prints its status and what it said (process ids as N); state is
// every file of /srv outside /etc and the marks, with the ADMIN rows.
const char* const kUsers = R"SH(
R=/srv/inst F=/srv/inst/KELSTOR P=/srv/inst/PROJEKTE
BUILD_DIR="$BUILD" bash "$SRC/scripts/install.sh" "$R" "$G" "$HU" "$MA" >/dev/null
mkdir -m 1777 /srv/zeichen
user_() {
  local status=0 said
  said=$(VELDRANO_ADMIN_WAIT=3 BUILD_DIR="$BUILD" timeout 100 bash "$SRC/scripts/user.sh" "$@" 2>&1) || status=$?
  echo "$status $said" | sed 's/process [0-9]*/process N/' | tr '\n' ' '
}
state() {
  find /srv \( -path /srv/etc -o -path /srv/zeichen \) -prune -o -printf '%p %u:%g %m %y %l %s %C@\n' | sort
  sqlite3 -cmd ".load '$F/VELDRANO/vbtext'" "$F/ARCHIV.mdb" \
    "SELECT group_concat(BENUTZER||':'||PROJEKT, ' ') FROM (SELECT * FROM ADMIN ORDER BY BENUTZER)"
  id -nG "$HU"
}
changed() { diff <(echo "$1") <(state) | grep '^[<>]' | tr '\n' ';' || true; }
)SH";

// halt.so and starts of the program by huber, for the tests that hold a
// start or a removal at the moment that decides.
const char* const kStarts = R"SH(
# halt.so: the first mkdirat or openat of a name $HALT_AT (where HALT_CHILD is
# set, only in a process that is not root's) marks /srv/zeichen/$HALT.da and
# waits for /srv/zeichen/$HALT.weiter
cat >/srv/halt.c <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
static int halted;
static void halt(const char* path)
{
    const char* at = getenv("HALT_AT");
    const char* base = path && strrchr(path, '/') ? strrchr(path, '/') + 1 : path;
    if (halted || !at || !base || strcmp(base, at) != 0 || (getenv("HALT_CHILD") && geteuid() == 0))
        return;
    halted = 1;
    char mark[256];
    snprintf(mark, sizeof mark, "/srv/zeichen/%s.da", getenv("HALT"));
    close(open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    snprintf(mark, sizeof mark, "/srv/zeichen/%s.weiter", getenv("HALT"));
    while (access(mark, F_OK) != 0)
        usleep(20000);
}
int mkdirat(int dir, const char* path, mode_t mode)
{
    halt(path);
    return ((int (*)(int, const char*, mode_t))dlsym(RTLD_NEXT, "mkdirat"))(dir, path, mode);
}
#define OPENAT(name)                                                                              \
    int name(int dir, const char* path, int flags, ...)                                          \
    {                                                                                             \
        va_list ap;                                                                               \
        va_start(ap, flags);                                                                      \
        const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;            \
        va_end(ap);                                                                               \
        halt(path);                                                                               \
        return ((int (*)(int, const char*, int, mode_t))dlsym(RTLD_NEXT, #name))(dir, path, flags, mode); \
    }
OPENAT(openat)
OPENAT(openat64)
#define OPEN(name)                                                                                \
    int name(const char* path, int flags, ...)                                                    \
    {                                                                                             \
        va_list ap;                                                                               \
        va_start(ap, flags);                                                                      \
        const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;            \
        va_end(ap);                                                                               \
        halt(path);                                                                               \
        return ((int (*)(const char*, int, mode_t))dlsym(RTLD_NEXT, #name))(path, flags, mode);  \
    }
OPEN(open)
OPEN(open64)
C
cc -shared -fPIC -o /srv/halt.so /srv/halt.c -ldl
W=$F/BENUTZER/${HU^^}
# start_ NAME [VAR=VALUE...]: a start of the program by huber, in the group, its process in $NAME
start_() {
  local name=$1
  shift
  setpriv --reuid="$HU" --regid="$HU" --init-groups env HOME=/srv/home/huber QT_QPA_PLATFORM=offscreen LANG=de_DE.UTF-8 \
    VELDRANO_SETTINGS=/srv/home/huber/.config/KELSTOR/KELSTOR.ini VELDRANO_BOX_LOG="/srv/zeichen/$name.boxen" \
    "$@" "$F/VELDRANO/VELDRANO" >/dev/null 2>&1 &
  printf -v "$name" %s $!
}
waitFor() { for i in $(seq 1200); do eval "$1" && return; sleep 0.05; done; echo "timed out: $1" >&2; }
prog() { sqlite3 -cmd ".load '$F/VELDRANO/vbtext'" "$F/ARCHIV.mdb" "SELECT PROG FROM ADMIN WHERE BENUTZER='${HU^^}'"; }
# the box the start ended with, or that it is running
ended() { [[ -s "/srv/zeichen/$1.boxen" ]] && head -1 "/srv/zeichen/$1.boxen" || echo "running"; }
)SH";

class UserCommandTest : public ShellTest {
protected:
    // The script after kUsers, as root in a namespace of its own; what it
    // printed.
    std::map<std::string, std::string> run(const std::string& script)
    {
        EXPECT_TRUE(tmp.isValid() && searchableForAll(tmp.path()));
        const auto p = startInNamespace((kUsers + script).c_str(), tmp.path());
        EXPECT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        return said(*p);
    }
};

} // namespace

// While a run of the user is open (a process of the user holding the run's
// lock on the working copy, as a start takes it), --remove names the process
// and changes nothing: not the row, not the user's folder with the work not
// saved, not the group. Once the run has ended it removes them.
TEST_F(UserCommandTest, TheUserCommandRemovesNothingWhileARunOfTheUserIsOpen)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    auto said = run(R"SH(
W=$F/BENUTZER/${HU^^}
runuser -u "$HU" -- bash -c "echo 'nicht gespeichert' >'$W/VELDRANO.mdb'"
# the program's name, flock's lock on the run's lock file as a start takes it
cp /usr/bin/flock /srv/zeichen/VELDRANO
runuser -u "$HU" -- /srv/zeichen/VELDRANO "$W/VELDRANO.lock" \
  sh -c 'touch /srv/zeichen/lauf.bereit; while [ ! -e /srv/zeichen/lauf ]; do sleep 0.05; done' &
run=$!
for i in $(seq 600); do [[ -e /srv/zeichen/lauf.bereit ]] && break; sleep 0.05; done
before=$(state)
echo "open=$(user_ --remove "$HU" "$F")"
echo "open changed=$(changed "$before")"
echo "work=$(cat "$W/VELDRANO.mdb")"
touch /srv/zeichen/lauf
wait "$run"
echo "ended=$(user_ --remove "$HU" "$F")"
echo "BENUTZER=$(ls "$F/BENUTZER" | tr '\n' ' ')"
)SH");
    const std::string f = "/srv/inst/KELSTOR";
    EXPECT_EQ(said["open"], "1 user.sh: " + f + "/BENUTZER/HUBER/VELDRANO.lock is held by process N (VELDRANO) of "
                                                "huber: a run of HUBER is open; nothing removed. Run again when it "
                                                "has ended ");
    EXPECT_EQ(said["open changed"], "");
    EXPECT_EQ(said["work"], "nicht gespeichert");
    // once it has ended, as without a run
    EXPECT_EQ(said["ended"].rfind("0 user.sh: ADMIN row of HUBER in " + f + "/ARCHIV.mdb removed", 0), 0u)
        << said["ended"];
    EXPECT_EQ(said["BENUTZER"], "MAIER ");
}

// Run by root for a user, the command writes the user's settings as the
// user: the file made is the user's, and a link of the user's at its folder
// is followed only as far as the user may go. Where the user may not write
// the folder it leads to (root's, another user's), may not even open it
// (another user's private folder), or a link stands at the file, the
// command says so, naming whose it is, before the row is written: nothing
// changes.
TEST_F(UserCommandTest, TheUserCommandWritesTheSettingsAsTheUserAndLooksAtTheirFolderFirst)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    auto said = run(R"SH(
mkdir "$P/NEUSTADT"
maier() { runuser -u "$MA" -- bash -c "cd ~/.config && $1"; }
maier 'rm KELSTOR/KELSTOR.ini'
echo "made=$(user_ "$MA" "$F" "$P" NEUSTADT | cut -d' ' -f1)"
echo "settings file=$(stat -c '%U:%G' /srv/home/maier/.config/KELSTOR/KELSTOR.ini)"
mkdir -m 0755 /srv/roots
runuser -u "$HU" -- mkdir -m 0700 /srv/home/huber/privat
for c in "root's folder|rm -r KELSTOR && ln -s /srv/roots KELSTOR" \
         "huber's folder|rm KELSTOR && ln -s /srv/home/huber/.config/KELSTOR KELSTOR" \
         "huber's private folder|rm KELSTOR && ln -s /srv/home/huber/privat KELSTOR" \
         "a link at the file|rm KELSTOR && mkdir KELSTOR && ln -s /srv/home/huber/.config/KELSTOR/KELSTOR.ini KELSTOR/KELSTOR.ini"; do
  maier "${c#*|}"
  before=$(state)
  echo "${c%%|*}=$(user_ "$MA" "$F" "$P" MUSTERSTADT)"
  echo "${c%%|*} changed=$(changed "$before")"
done
echo "in root's folder=$(ls -A /srv/roots | wc -l)"
)SH");
    EXPECT_EQ(said["made"], "0");
    EXPECT_EQ(said["settings file"], "maier:maier");
    const std::string ini = "1 user.sh: /srv/home/maier/.config/KELSTOR/KELSTOR.ini ";
    const std::string folder = "cannot be written: /srv/home/maier/.config/KELSTOR is a link of maier's to a folder of ";
    const std::string after = ", which maier may not write: look at who put it there, remove it and run again ";
    EXPECT_EQ(said["root's folder"], ini + folder + "root's" + after);
    EXPECT_EQ(said["huber's folder"], ini + folder + "huber's" + after);
    EXPECT_EQ(said["huber's private folder"],
              ini + "cannot be read: /srv/home/maier/.config/KELSTOR is a link of maier's to a folder of huber's, "
                    "which maier may not open: look at who put it there, remove it and run again ");
    EXPECT_EQ(said["a link at the file"],
              ini + "is a link of maier's, not a file: look at who put it there, remove it and run again ");
    for (const std::string c : {"root's folder", "huber's folder", "huber's private folder", "a link at the file"})
        EXPECT_EQ(said[c + " changed"], "") << c;
    EXPECT_EQ(said["in root's folder"], "0");
}

// A start of the user that still has the group from before (its process
// began before the removal) races --remove, each held at the moment that
// decides: the start held where it makes the user's folder until the removal
// is done, and the removal held before it removes the row (in its child that
// opens ARCHIV.mdb) while a start comes up in a folder that has no lock file
// yet. Either the removal finishes and nothing of the start's stays in
// BENUTZER, or the start does not come up in a folder the removal takes away.
TEST_F(UserCommandTest, TheUserCommandAndAStartOfTheUserLeaveNothingOfTheirOwnWhicheverComesFirst)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    auto said = run(std::string(kStarts) + R"SH(
# the removal first: the start waits where it makes the user's folder
start_ first LD_PRELOAD=/srv/halt.so HALT=first HALT_AT=BENUTZER
waitFor '[[ -e /srv/zeichen/first.da ]]'
echo "first removal=$(user_ --remove "$HU" "$F")"
touch /srv/zeichen/first.weiter
waitFor '[[ -s /srv/zeichen/first.boxen ]]'
echo "first start=$(ended first)"
echo "first BENUTZER=$(ls -A "$F/BENUTZER" | tr '\n' ' ')"
kill -9 "$first"; wait "$first" 2>/dev/null || true

# the start first, the removal waiting where it removes the row: the user
# back, the folder as install.sh makes it, with no lock file in it
rm -rf "$W"
BUILD_DIR="$BUILD" bash "$SRC/scripts/install.sh" "$R" "$G" "$HU" "$MA" >/dev/null
echo "second lock file before=$(ls -A "$W" | tr '\n' ' ')"
VELDRANO_ADMIN_WAIT=30 LD_PRELOAD=/srv/halt.so HALT=second HALT_AT=ARCHIV.mdb HALT_CHILD=1 \
  BUILD_DIR="$BUILD" bash "$SRC/scripts/user.sh" --remove "$HU" "$F" >/srv/zeichen/second.said 2>&1 &
removal=$!
waitFor '[[ -e /srv/zeichen/second.da ]]'
start_ second
waitFor '[[ -s /srv/zeichen/second.boxen || "$(prog)" == VELDRANO ]]'
echo "second start=$(ended second)"
touch /srv/zeichen/second.weiter
status=0
wait "$removal" || status=$?
echo "second removal=$status $(tr '\n' ' ' </srv/zeichen/second.said)"
echo "second BENUTZER=$(ls -A "$F/BENUTZER" | tr '\n' ' ')"
kill -9 "$second"; wait "$second" 2>/dev/null || true
)SH");
    const std::string f = "/srv/inst/KELSTOR";
    const std::string removed = "0 user.sh: ADMIN row of HUBER in " + f + "/ARCHIV.mdb removed user.sh: " + f +
                                "/BENUTZER/HUBER removed user.sh: huber removed from the group kelstortest ";
    EXPECT_EQ(said["first removal"], removed);
    EXPECT_EQ(said["first start"], "Programm VELDRANO kann nur über das Rahmenprogramm ausgeführt werden!");
    EXPECT_EQ(said["first BENUTZER"], "MAIER ");

    EXPECT_EQ(said["second lock file before"], "");
    EXPECT_EQ(said["second start"].rfind("Das Projekt ist im Programm VELDRANO für Benutzer HUBER bereits", 0), 0u)
        << said["second start"];
    EXPECT_EQ(said["second removal"], removed);
    EXPECT_EQ(said["second BENUTZER"], "MAIER ");
}

// A link of the user's at the settings folder that leads through another
// user's folder the user may not open (a private folder, a home closed to
// others) is refused naming the link, where it leads, and that folder with
// whose it is: nothing changes.
TEST_F(UserCommandTest, TheUserCommandNamesTheFolderOnALinksWayTheUserMayNotOpen)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    auto said = run(R"SH(
runuser -u "$HU" -- mkdir -p /srv/home/huber/privat/KELSTOR /srv/home/huber/.config/KELSTOR
chmod 0700 /srv/home/huber/privat
for c in "in huber's private folder|/srv/home/huber/privat/KELSTOR|0755" \
         "in huber's closed home|/srv/home/huber/.config/KELSTOR|0700"; do
  IFS='|' read -r name target home <<<"$c"
  chmod "$home" /srv/home/huber
  runuser -u "$MA" -- bash -c "cd ~/.config && rm -rf KELSTOR && ln -s '$target' KELSTOR"
  before=$(state)
  echo "$name=$(user_ "$MA" "$F" "$P" MUSTERSTADT)"
  echo "$name changed=$(changed "$before")"
done
)SH");
    const std::string ini = "1 user.sh: /srv/home/maier/.config/KELSTOR/KELSTOR.ini cannot be read: "
                            "/srv/home/maier/.config/KELSTOR is a link of maier's to ";
    const std::string after = " is a folder of huber's, which maier may not open: look at who put it there, remove "
                              "it and run again ";
    EXPECT_EQ(said["in huber's private folder"],
              ini + "/srv/home/huber/privat/KELSTOR; /srv/home/huber/privat" + after);
    EXPECT_EQ(said["in huber's closed home"], ini + "/srv/home/huber/.config/KELSTOR; /srv/home/huber" + after);
    for (const std::string c : {"in huber's private folder", "in huber's closed home"})
        EXPECT_EQ(said[c + " changed"], "") << c;
}

// A start of the user that comes up after --remove looked and found no
// folder of the user's (the removal held before it removes the row) makes
// the folder, takes its lock and makes its working copy there: the removal
// then names that folder and leaves it, the working copy with it.
TEST_F(UserCommandTest, TheUserCommandLeavesTheFolderOfAStartThatCameUpAfterItLooked)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    auto said = run(std::string(kStarts) + R"SH(
rm -rf "$W"
VELDRANO_ADMIN_WAIT=30 LD_PRELOAD=/srv/halt.so HALT=removal HALT_AT=ARCHIV.mdb HALT_CHILD=1 \
  BUILD_DIR="$BUILD" bash "$SRC/scripts/user.sh" --remove "$HU" "$F" >/srv/zeichen/removal.said 2>&1 &
removal=$!
waitFor '[[ -e /srv/zeichen/removal.da ]]'
echo "looked=$(ls -A "$F/BENUTZER" | tr '\n' ' ')"
start_ start
# up once its working copy is in place and noted
waitFor '[[ -s /srv/zeichen/start.boxen || ( "$(prog)" == VELDRANO && -e "$W/VELDRANO.stand" ) ]]'
# the run's lock file and working copy, where they are
copy() { cd "$W" 2>/dev/null && ls -d VELDRANO.lock VELDRANO.mdb | tr '\n' ' '; }
echo "start=$(ended start) $(copy)"
work=$(stat -c %i "$W/VELDRANO.mdb")
touch /srv/zeichen/removal.weiter
status=0
wait "$removal" || status=$?
echo "removal=$status $(sed 's/process [0-9]*/process N/' /srv/zeichen/removal.said | tr '\n' ' ')"
echo "left=$(copy)"
echo "same work=$([[ "$(stat -c %i "$W/VELDRANO.mdb")" == "$work" ]] && echo yes || echo no)"
kill -9 "$start"; wait "$start" 2>/dev/null || true
)SH");
    const std::string f = "/srv/inst/KELSTOR";
    EXPECT_EQ(said["looked"], "MAIER ");
    EXPECT_EQ(said["start"], "running VELDRANO.lock VELDRANO.mdb ");
    EXPECT_EQ(said["removal"], "1 user.sh: ADMIN row of HUBER in " + f + "/ARCHIV.mdb removed user.sh: " + f +
                                   "/BENUTZER/HUBER is a folder of huber's, made by a start of HUBER after this "
                                   "command looked (its lock held by process N (VELDRANO) of huber): not removed. Run "
                                   "again when that run has ended ");
    EXPECT_EQ(said["left"], "VELDRANO.lock VELDRANO.mdb ");
    EXPECT_EQ(said["same work"], "yes");
}
