#include "AdminNamespace.h"
#include "ShellFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Two users of a new group, the install command run three times (the
// second time with a newer build and one user more), then what a member
// tries against the program. Prints name=value lines.
const char* const kInstallRun = R"SH(
R="/srv/Installation mit Leerzeichen"
F=$R/KELSTOR V=$R/KELSTOR/VELDRANO B=$R/KELSTOR/BENUTZER P=$R/PROJEKTE
fstabBefore=$(wc -l </etc/fstab)

# the frame folder's rights at each mount the first run makes
mkdir "$T/wrap"
printf '#!/bin/bash\nstat -c %%a "$FRAME" >>"$MOUNTS_SEEN"\nexec %s "$@"\n' "$(command -v mount)" >"$T/wrap/mount"
chmod 0755 "$T/wrap/mount"
FRAME=$F MOUNTS_SEEN=$T/mounts.seen PATH="$T/wrap:$PATH" BUILD_DIR="$BUILD" \
  bash "$SRC/scripts/install.sh" "$R" "$G" "$HU" >"$T/first.log"
echo "frame folder while mounting=$(tr '\n' ' ' <"$T/mounts.seen")"
archiv() { sqlite3 -bail -cmd ".load '$V/vbtext'" "$F/ARCHIV.mdb" "$@"; }
# huber's run is open: its row and the program it started stay as they are
archiv "UPDATE ADMIN SET PROG='VELDRANO', BEARBEITER='Dipl.-Ing. A. Berger' WHERE BENUTZER='${HU^^}'"
exec 3<"$V/VELDRANO"
# a newer build
mkdir -p "$T/newer/bin"
cp "$BUILD/bin/"{VELDRANO,VELDRANO.mdb,vbtext.so,vbadmin} "$T/newer/bin/"
echo newer >>"$T/newer/bin/VELDRANO"
BUILD_DIR="$T/newer" bash "$SRC/scripts/install.sh" "$R" "$G" "$HU" "$MA" >"$T/second.log"
BUILD_DIR="$T/newer" bash "$SRC/scripts/install.sh" "$R" "$G" "$HU" "$MA" >"$T/third.log"

echo "third run said=$(grep -v 'done:' "$T/third.log" | tr '\n' ' ')"
cmp -s "$V/VELDRANO" "$T/newer/bin/VELDRANO" && echo "program=newer build" || echo "program=other"
cmp -s /proc/self/fd/3 "$BUILD/bin/VELDRANO" && echo "open program=as started" || echo "open program=changed"
exec 3<&-
for f in vbtext.so VELDRANO.mdb; do cmp -s "$V/$f" "$BUILD/bin/$f" && echo "$f=the build's" || echo "$f=other"; done
echo "rows=$(archiv "SELECT BENUTZER||' '||PROG||' '||PROJEKT||' '||BEARBEITER FROM ADMIN ORDER BY BENUTZER" | tr '\n' ';')"
echo "maier's settings=$(cat /srv/home/maier/.config/KELSTOR/KELSTOR.ini | tr '\n' ';')"
echo "modes=$(stat -c '%U:%G %a' "$F" "$V" "$V/VELDRANO" "$V/vbtext.so" "$B" "$F/ARCHIV.mdb" "$P/MUSTERSTADT/VELDRANO.mdb" | tr '\n' ';')"
echo "users' folders=$(stat -c '%n %U:%G %a' "$B"/* | tr '\n' ';')"
echo "fstab lines added=$(($(wc -l </etc/fstab) - fstabBefore))"
for d in "$V" "$B"; do
  e=${d// /\\040}
  echo "fstab lines of ${d##*/}=$(grep -cxF "$e $e none bind 0 0" /etc/fstab)"
done
echo "mounts=$(findmnt -n -o TARGET | grep -cF "$R/")"

# what a member's command says: its output, or the reason of its failures
member() { runuser -u $MA -- bash -c "$1" member 2>&1 | sed 's/.*: //' | tr '\n' ' ' | sed 's/ $//'; }
echo "member: journal made and removed=$(member "touch '$F/ARCHIV.mdb-journal' && rm '$F/ARCHIV.mdb-journal' && echo yes")"
echo "member: mv program folder=$(member "mv '$V' '$F/VELDRANO.x'")"
echo "member: rm program folder=$(member "rm -rf '$V'")"
echo "member: mv program=$(member "mv '$V/VELDRANO' '$V/VELDRANO.x'")"
echo "member: program overwritten=$(member "cp /bin/true '$V/VELDRANO'")"
echo "member: mv BENUTZER=$(member "mv '$B' '$F/BENUTZER.x'")"
cmp -s "$V/VELDRANO" "$T/newer/bin/VELDRANO" && echo "program afterwards=newer build" || echo "program afterwards=other"
)SH";

// hot_journal DB SUPER: a member's hot journal at DB-journal whose
// super-journal is SUPER, as SQLite writes one for a transaction over
// several databases: playing it back deletes SUPER where no other journal
// names it.
const char* const kHotJournal = R"SH(
hot_journal() {
  python3 -S - "$1" "$2" <<'PY'
import os, struct, sys
db, sup = sys.argv[1], sys.argv[2].encode()
with open(db, "rb") as f:
    page = int.from_bytes(f.read(18)[16:18], "big")
page = 65536 if page == 1 else page
magic = bytes.fromhex("d9d505f920a163d7")
head = magic + struct.pack(">IIIII", 0, 0x1234, os.path.getsize(db) // page, 512, page)
tail = struct.pack(">I", 0x40000000 // page + 1) + sup + struct.pack(">II", len(sup), sum(sup)) + magic
with open(db + "-journal", "xb") as f:
    f.write(head.ljust(512, b"\0") + tail)
PY
  chown "$MA:$G" "$1-journal" && chmod 0666 "$1-journal"
}
)SH";

// A case against the install command: SETUP (as root) makes what a member
// or an earlier run left, then the command runs for huber and maier on the
// folder $R, within a time limit (a wait is a failure, not a hang). Prints its
// exit status, what it said, what changed in /srv (owners, rights, links,
// ctimes), /etc/fstab, the group and the mounts, and what AFTER prints.
const char* const kCaseRun = R"SH(
R=$4 SETUP=$5 AFTER=$6
F=$R/KELSTOR V=$R/KELSTOR/VELDRANO B=$R/KELSTOR/BENUTZER P=$R/PROJEKTE
install_() { BUILD_DIR="$BUILD" bash "$SRC/scripts/install.sh" "$R" "$G" "$@"; }
member() { runuser -u $MA -- bash -c "$1"; }
# a command run in place of CMD, the real one after it
before_() {
  mkdir -p "$T/wrap" && printf '#!/bin/bash\n%s\nexec %s "$@"\n' "$2" "$(command -v "$1")" >"$T/wrap/$1"
  chmod 0755 "$T/wrap/$1" && export PATH="$T/wrap:$PATH"
}
# a file of root's no member may read, one any may write (a member may
# make a hard link to it), and a file in a user's home
install -m 0600 /dev/null /srv/geheim
install -m 0666 /dev/null /srv/fremd
echo fremd >/srv/fremd
runuser -u "$HU" -- bash -c 'echo wichtig >/srv/home/huber/keep.txt'
eval "$SETUP"
state() {
  find /srv \( -path /srv/etc -o -path /srv/home -o -path /srv/wrap \) -prune -o -printf '%p %u:%g %m %y %l %C@\n' |
    sort
  md5sum /srv/fremd /srv/home/huber/keep.txt 2>&1
  cat /etc/fstab
  getent group "$G" || true
  findmnt -n -o TARGET | grep -F /srv/ || true
}
before=$(state)
status=0
said=$(BUILD_DIR="$BUILD" timeout -k 5 200 bash "$SRC/scripts/install.sh" "$R" "$G" "$HU" "$MA" 2>&1) || status=$?
echo "status=$status"
echo "said=$(echo "$said" | tr '\n' ' ')"
echo "changed=$(diff <(echo "$before") <(state) | grep '^[<>]' | tr '\n' ';' || true)"
echo "after=$(eval "$AFTER" | tr '\n' ';')"
)SH";

} // namespace

// The namespace every test of the administrator's commands runs in has a
// copy of /etc of its own: the users it makes are there, never in the
// machine's /etc, which is another file.
TEST_F(ShellTest, TheAdministratorsTestsRunOverACopyOfEtc)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(searchableForAll(tmp.path()));
    struct stat machine {};
    ASSERT_EQ(::stat("/etc/passwd", &machine), 0);
    const auto p = startInNamespace(R"SH(
echo "passwd=$(stat -c %d:%i /etc/passwd)"
echo "run=$RUN"
echo "users=$(getent passwd "$HU" "$MA" | cut -d: -f1 | tr '\n' ' ')"
)SH",
                                    tmp.path());
    ASSERT_TRUE(p->waitForFinished(120000));
    ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    auto said = ::said(*p);
    EXPECT_EQ(said["users"], "huber maier ");
    EXPECT_NE(said["passwd"], std::to_string(machine.st_dev) + ":" + std::to_string(machine.st_ino));
    ASSERT_EQ(said["run"].size(), 8u);
    QFile passwd(QStringLiteral("/etc/passwd"));
    ASSERT_TRUE(passwd.open(QIODevice::ReadOnly));
    EXPECT_FALSE(passwd.readAll().contains(QByteArray::fromStdString(said["run"])))
        << "a user of the test on the machine";
}

// The administrator's install command, as the README gives it, lays out a
// shared installation that no member of the group can subvert: the program
// folder, the program and BENUTZER cannot be renamed, removed or replaced by
// a member, while runs still make and remove their journals in the frame
// folder. Run again it changes nothing that is right (an open run's row, the
// mounts, the lines in /etc/fstab), adds the user given anew, and installs a
// newer build without touching the file a running program was started from.
// The frame folder becomes the group's only once the program folder and
// BENUTZER are mounted.
TEST_F(ShellTest, TheInstallCommandLaysOutAnInstallationNoMemberCanSubvert)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(searchableForAll(tmp.path()));
    const auto p = startInNamespace(kInstallRun, tmp.path());
    ASSERT_TRUE(p->waitForFinished(300000));
    ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    auto said = ::said(*p);
    const std::string f = "/srv/Installation mit Leerzeichen/KELSTOR";

    EXPECT_EQ(said["frame folder while mounting"], "755 755 ");
    EXPECT_EQ(said["third run said"], "") << "the third run changed something";
    EXPECT_EQ(said["program"], "newer build");
    EXPECT_EQ(said["open program"], "as started");
    EXPECT_EQ(said["vbtext.so"], "the build's");
    EXPECT_EQ(said["VELDRANO.mdb"], "the build's");
    // without the sample's rows; huber's open run's row as it was
    EXPECT_EQ(said["rows"], "HUBER VELDRANO MUSTERSTADT Dipl.-Ing. A. Berger;"
                            "MAIER KELSTOR MUSTERSTADT MAIER;");
    EXPECT_EQ(said["maier's settings"], "[KELSTOR];Extras\\Datenbankpfad=\"" + f + "\";");
    EXPECT_EQ(said["modes"], "root:kelstortest 2775;root:root 755;root:root 755;root:root 644;"
                             "root:kelstortest 3775;root:kelstortest 664;root:kelstortest 664;");
    // as each user's first start would make them
    EXPECT_EQ(said["users' folders"], f + "/BENUTZER/HUBER huber:kelstortest 2700;" + f +
                                          "/BENUTZER/MAIER maier:kelstortest 2700;");
    EXPECT_EQ(said["fstab lines added"], "2");
    EXPECT_EQ(said["fstab lines of VELDRANO"], "1");
    EXPECT_EQ(said["fstab lines of BENUTZER"], "1");
    EXPECT_EQ(said["mounts"], "2");
    EXPECT_EQ(said["member: journal made and removed"], "yes");
    EXPECT_EQ(said["member: mv program folder"], "Device or resource busy");
    EXPECT_NE(said["member: rm program folder"].find("Permission denied"), std::string::npos)
        << said["member: rm program folder"];
    EXPECT_EQ(said["member: mv program"], "Permission denied");
    EXPECT_EQ(said["member: program overwritten"], "Permission denied");
    EXPECT_EQ(said["member: mv BENUTZER"], "Device or resource busy");
    EXPECT_EQ(said["program afterwards"], "newer build");
}

namespace {

// A case against the install command: what a member or an earlier run left
// (SETUP, as root), whether the command then goes through, what it says,
// whether it changes anything, and what AFTER (as root) prints then.
struct InstallCase {
    const char* name;
    const char* folder;
    const char* setup;
    bool done;
    const char* says;
    bool changes = false;
    const char* after = ""; // run after the command, as root
    const char* shows = "";  // what after prints, lines ended by ';'
    const char* raced = nullptr; // ends either way: done, or saying this
};

// Runs each case in a namespace of its own, a few at once, and checks it.
void runInstallCases(const QTemporaryDir& tmp, const std::vector<InstallCase>& cases)
{
    std::vector<std::unique_ptr<QProcess>> runs;
    constexpr std::size_t atOnce = 6; // each lays out an installation or two
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (i >= atOnce)
            runs[i - atOnce]->waitForFinished(300000);
        const QString t = tmp.filePath(QStringLiteral("case%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(t) && searchableForAll(t));
        runs.emplace_back(startInNamespace((std::string(kHotJournal) + kCaseRun).c_str(), t,
                                           {QString::fromUtf8(cases[i].folder), QString::fromUtf8(cases[i].setup),
                                            QString::fromUtf8(cases[i].after)}));
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const InstallCase& c = cases[i];
        SCOPED_TRACE(c.name);
        QProcess& p = *runs[i];
        ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(300000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        auto said = ::said(p);
        if (c.raced) {
            EXPECT_TRUE(said["status"] == "0" || said["said"].find(c.raced) != std::string::npos) << said["said"];
        } else {
            EXPECT_EQ(said["status"] == "0", c.done) << said["said"];
        }
        EXPECT_NE(said["said"].find(c.says), std::string::npos) << said["said"];
        if (!c.done) {
            EXPECT_EQ(said["said"].find("done:"), std::string::npos) << said["said"];
        }
        // a refusal comes before any change; a run over an installation that
        // is right changes nothing
        if (!c.raced || said["status"] == "0") {
            EXPECT_EQ(said["changed"].empty(), !c.changes) << said["changed"];
        }
        EXPECT_EQ(said["after"], c.shows) << said["said"];
    }
}

} // namespace

// What the install command, run as root, refuses to work with, and what it
// leaves as it is: a folder whose owner or group could rename the frame
// folder or the program folder, or a program folder that holds a member's
// file, a member's folder at a user's name in BENUTZER or at the name of a
// new project. Each refusal ends the command with a message naming what is
// wrong, before it changed anything; what a member keeps deeper in a
// project's folder stays theirs.
TEST_F(ShellTest, TheInstallCommandRefusesWhatAMemberCouldSubvert)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    runInstallCases(tmp, {
        {"the folder a member's", "/srv/inst", "mkdir \"$R\" && chown $MA \"$R\"", false,
         "/srv/inst must be root's and writable by nobody else"},
        {"a group-writable folder above", "/srv/geteilt/inst",
         "mkdir -p \"$R\" && chgrp $MA /srv/geteilt && chmod 0775 /srv/geteilt", false,
         "/srv/geteilt must be root's and writable by nobody else"},
        {"a folder above with the sticky bit over a member's", "/srv/tmp/maier/inst",
         "mkdir -m 1777 /srv/tmp && member 'mkdir -m 0755 /srv/tmp/maier'", false,
         "/srv/tmp must be root's and writable by nobody else, or have the sticky bit over a folder of root's"},
        {"the program folder a member's", "/srv/inst",
         "\"$BUILD/bin/make_sample\" \"$R\" >/dev/null && chown $MA \"$V\"", false,
         "/srv/inst/KELSTOR/VELDRANO is not root's"},
        {"a member's folder at a user's name in BENUTZER", "/srv/inst",
         "install_ $MA >/dev/null && member \"mkdir -m 0777 '$B/${HU^^}'\"", false,
         "/srv/inst/KELSTOR/BENUTZER/HUBER is a folder of the user maier, not a folder of the user it names"},
        {"a member's program folder put in at the old layout's unmounted name while the command runs", "/srv/inst",
         "groupadd \"$G\" && usermod -aG \"$G\" $MA && \"$BUILD/bin/make_sample\" \"$R\" >/dev/null && "
         "chgrp -R \"$G\" \"$F\" && chmod 2775 \"$F\" && before_ usermod \"runuser -u $MA -- bash -c "
         "\\\"mv '$V' '$F/VELDRANO.alt' && mkdir '$V' && echo x >'$V/qt.conf'\\\"\"",
         false, "/srv/inst/KELSTOR/VELDRANO is not root's but maier's", true, "stat -c %U \"$V\" \"$V/qt.conf\"",
         "maier;maier;"},
        {"a user whose settings name another installation's frame folder", "/srv/inst",
         "install_ $MA >/dev/null && mkdir -p /srv/home/huber/.config/KELSTOR && "
         "printf '%s\\n' '[KELSTOR]' 'Extras\\Datenbankpfad=\"/srv/andere/KELSTOR\"' "
         ">/srv/home/huber/.config/KELSTOR/KELSTOR.ini && chown -R $HU /srv/home/huber/.config",
         true,
         "huber left as the user is: the settings name the frame folder /srv/andere/KELSTOR of another installation",
         true,
         "cat /srv/home/huber/.config/KELSTOR/KELSTOR.ini; \"$BUILD/bin/make_sample\" --has-row \"$F\" $HU; "
         "\"$BUILD/bin/make_sample\" --has-row \"$F\" $MA; ls \"$B\"",
         "[KELSTOR];Extras\\Datenbankpfad=\"/srv/andere/KELSTOR\";row=no;row=yes;MAIER;"},
        {"a new project", "/srv/inst", "install_ $HU >/dev/null && export PROJECT=NEUSTADT", true,
         "project /srv/inst/PROJEKTE/NEUSTADT made from the template", true,
         "stat -c '%U:%G %a' \"$P/NEUSTADT\" \"$P/NEUSTADT/VELDRANO.mdb\" && "
         "cmp \"$P/NEUSTADT/VELDRANO.mdb\" \"$V/VELDRANO.mdb\" && "
         "sqlite3 -cmd \".load '$V/vbtext'\" \"$F/ARCHIV.mdb\" \"SELECT BENUTZER||' '||PROJEKT FROM ADMIN ORDER BY 1\"",
         "root:kelstortest 2775;root:kelstortest 664;HUBER MUSTERSTADT;MAIER NEUSTADT;"},
        {"a new project raced by a member's loop that renames it away and puts a link in its own", "/srv/inst",
         "install_ $HU $MA >/dev/null && export PROJECT=NEUSTADT && { member \"while [ ! -e /srv/halt ]; do "
         "if mv '$P/NEUSTADT' '$P/weg.'\\$RANDOM 2>/dev/null; then mkdir '$P/NEUSTADT' && "
         "ln -s /srv/geheim '$P/NEUSTADT/VELDRANO.mdb'; fi; done\" & } && sleep 1",
         true, "", true,
         "touch /srv/halt && wait && stat -c '%U:%G %a %s' /srv/geheim && "
         "find \"$P\" -mindepth 1 -maxdepth 1 -type d -user root ! -name MUSTERSTADT | wc -l",
         "root:root 600 0;1;", "while it was made"},
        {"a member's folder at the name of the new project", "/srv/inst",
         "install_ $HU $MA >/dev/null && export PROJECT=NEUSTADT && "
         "member \"mkdir '$P/NEUSTADT' && ln -s /srv/geheim '$P/NEUSTADT/VELDRANO.mdb'\"",
         false, "/srv/inst/PROJEKTE/NEUSTADT is a folder of maier's"},
        {"a member's qt.conf in a program folder others may write", "/srv/inst",
         "install_ $HU $MA >/dev/null && chmod 0777 \"$V\" && member \"echo x >'$V/qt.conf'\"", false,
         "/srv/inst/KELSTOR/VELDRANO/qt.conf is maier's"},
        {"a second run with the same arguments", "/srv/inst", "install_ $HU $MA >/dev/null", true, "done:"},
        {"a member's private folder in a project, a link beside its database", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"mkdir -m 0700 '$P/MUSTERSTADT/privat' && "
         "ln -s /srv/geheim '$P/MUSTERSTADT/ALT.mdb'\"",
         true, "/srv/inst/PROJEKTE/MUSTERSTADT/ALT.mdb is a link of maier's: left as it is"},
        {"a folder above with the sticky bit over one of root's", "/srv/tmp/inst", "mkdir -m 1777 /srv/tmp", true,
         "done:", true},
    });
}

// What a member puts at the names of the frame databases and at a user's
// settings file: a link, a file that is none, a FIFO, a link to a folder the
// user may not write. Each is named before anything changes, and a FIFO
// swapped in never holds the command up.
TEST_F(ShellTest, TheInstallCommandRefusesWhatAMemberPutsAtTheDatabasesAndSettings)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    runInstallCases(tmp, {
        {"ARCHIV.mdb a member's link to a file of root's", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"rm '$F/ARCHIV.mdb' && ln -s /srv/geheim '$F/ARCHIV.mdb'\"", false,
         "/srv/inst/KELSTOR/ARCHIV.mdb is a link"},
        {"ARCHIV.mdb a link before the first run over a laid-out frame folder", "/srv/inst",
         "\"$BUILD/bin/make_sample\" \"$R\" >/dev/null && rm \"$F/ARCHIV.mdb\" && ln -s /srv/geheim \"$F/ARCHIV.mdb\"",
         false, "/srv/inst/KELSTOR/ARCHIV.mdb is a link"},
        {"ARCHIV.mdb no database", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"umask 002 && rm '$F/ARCHIV.mdb' && echo kaputt "
         ">'$F/ARCHIV.mdb'\"",
         false, "/srv/inst/KELSTOR/ARCHIV.mdb is a file of maier's, not a database"},
        {"a FIFO at the settings file of a member without a row", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"sqlite3 -cmd '.load $V/vbtext' '$F/ARCHIV.mdb' "
         "\\\"DELETE FROM ADMIN WHERE BENUTZER='${MA^^}'\\\" && cd /srv/home/maier/.config/KELSTOR && "
         "rm KELSTOR.ini && mkfifo KELSTOR.ini\"",
         false, "/srv/home/maier/.config/KELSTOR/KELSTOR.ini is a FIFO of maier's"},
        {"a member without a row who exchanges a FIFO and the settings file in a loop", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"sqlite3 -cmd '.load $V/vbtext' '$F/ARCHIV.mdb' "
         "\\\"DELETE FROM ADMIN WHERE BENUTZER='${MA^^}'\\\" && cd /srv/home/maier/.config/KELSTOR && mkfifo f\" && "
         "{ member \"cd /srv/home/maier/.config/KELSTOR && exec python3 -c '\n"
         "import ctypes, os\n"
         "rename2 = ctypes.CDLL(None).renameat2\n"
         "while not os.path.exists(\\\"/srv/halt\\\"):\n"
         "    rename2(-100, b\\\"f\\\", -100, b\\\"KELSTOR.ini\\\", 2)\n"
         "'\" & } && sleep 1",
         true, "", true, "touch /srv/halt && wait", "", "KELSTOR.ini is a FIFO of maier's"},
        {"a member without a row whose settings folder is a link to another user's", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"sqlite3 -cmd '.load $V/vbtext' '$F/ARCHIV.mdb' "
         "\\\"DELETE FROM ADMIN WHERE BENUTZER='${MA^^}'\\\" && cd /srv/home/maier/.config && rm -r KELSTOR && "
         "ln -s /srv/home/huber/.config/KELSTOR KELSTOR\" && chmod 0755 /srv/home/huber/.config/KELSTOR",
         false,
         "install.sh: /srv/home/maier/.config/KELSTOR/KELSTOR.ini cannot be written: /srv/home/maier/.config/KELSTOR "
         "is a link of maier's to a folder of huber's, which maier may not write: look at who put it there, remove "
         "it and run again"},
    });
}

// A member's hard link to a file of root's named as a database in a project
// folder is named and left as it is: the file it is another name of is not
// given to the group (where fs.protected_hardlinks is 0, a member may link
// /etc/shadow so).
TEST_F(ShellTest, TheInstallCommandLeavesAHardLinkedDatabaseAsItIs)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    runInstallCases(tmp, {
        {"a member's hard link to a file of root's at x.mdb in a project folder", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"ln /srv/fremd '$P/MUSTERSTADT/x.mdb'\"", true,
         "/srv/inst/PROJEKTE/MUSTERSTADT/x.mdb is a file with 2 names (hard links) of root's: left as it is", false,
         "stat -c '%U:%G %a' /srv/fremd", "root:root 666;"},
    });
}

// What stands in a project folder or at a frame database's name that the
// command cannot show to be the installation's own keeps its owner, group
// and mode: a user's file a member renamed to a database's name, a user's
// own folder in the projects' folder, root's file that is no database (the
// restore's lock file renamed). Each is named with its owner where the group
// cannot use it. A database of root's at one of the program's names is given
// to the group; a frame or projects' folder of another user's stops the
// command before it changes anything.
TEST_F(ShellTest, TheInstallCommandGivesTheGroupNothingButTheInstallationsOwn)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    runInstallCases(tmp, {
        {"a user's private file a member renamed to a database's name in a project folder", "/srv/inst",
         "install_ $HU $MA >/dev/null && runuser -u $HU -- bash -c \"umask 077 && echo privat >'$P/MUSTERSTADT/n'\" && "
         "member \"mv '$P/MUSTERSTADT/n' '$P/MUSTERSTADT/notes.mdb'\"",
         true, "/srv/inst/PROJEKTE/MUSTERSTADT/notes.mdb is huber's and not writable by the group: left as it is",
         false, "stat -c '%U:%G %a' \"$P/MUSTERSTADT/notes.mdb\"", "huber:kelstortest 600;"},
        {"a user's private file a member put at VORGABE.mdb", "/srv/inst",
         "install_ $HU $MA >/dev/null && runuser -u $HU -- bash -c \"umask 077 && echo privat >'$F/n'\" && "
         "member \"mv '$F/VORGABE.mdb' '$F/VORGABE.alt' && mv '$F/n' '$F/VORGABE.mdb'\"",
         true, "/srv/inst/KELSTOR/VORGABE.mdb is huber's and not writable by the group: left as it is", false,
         "stat -c '%U:%G %a' \"$F/VORGABE.mdb\"", "huber:kelstortest 600;"},
        {"root's lock file a member renamed to x.mdb and to a sibling's name, root's database at another", "/srv/inst",
         "install_ $HU $MA >/dev/null && M=$P/MUSTERSTADT && : >\"$M/a.lock\" && : >\"$M/b.lock\" && "
         "install -m 0600 \"$M/VELDRANO.mdb\" \"$M/c\" && "
         "member \"mv '$M/a.lock' '$M/stolen.mdb' && mv '$M/b.lock' '$M/ZEP.mdb' && mv '$M/c' '$M/TESKARO.mdb'\"",
         true, "/srv/inst/PROJEKTE/MUSTERSTADT/stolen.mdb is root's and not a database of the program's: left as it is",
         true, "stat -c '%n %U:%G %a' \"$P/MUSTERSTADT/\"{stolen,ZEP,TESKARO}.mdb | sed 's,.*/,,'",
         "stolen.mdb root:kelstortest 644;ZEP.mdb root:kelstortest 644;TESKARO.mdb root:kelstortest 660;"},
        {"a user's own folder in the projects' folder", "/srv/inst",
         "install_ $HU $MA >/dev/null && runuser -u $HU -- mkdir -m 0700 \"$P/eigen\" && "
         "runuser -u $HU -- bash -c \"umask 077 && echo privat >'$P/eigen/VELDRANO.mdb'\"",
         true, "/srv/inst/PROJEKTE/eigen is huber's and not writable by the group: left as it is", false,
         "stat -c '%U:%G %a' \"$P/eigen\" \"$P/eigen/VELDRANO.mdb\"", "huber:kelstortest 2700;huber:kelstortest 600;"},
        {"the projects' folder a user's", "/srv/inst", "install_ $HU $MA >/dev/null && chown $HU \"$P\"", false,
         "/srv/inst/PROJEKTE is a folder of huber's, not a folder of root's"},
    });
}

// A refusal at a frame database's name, or at a folder's, names whose is
// what stands there: every frame database that is none where the ADMIN rows
// cannot be read, and a member's journal beside ARCHIV.mdb, in English.
TEST_F(ShellTest, TheInstallCommandNamesTheOwnerOfWhatItRefuses)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    runInstallCases(tmp, {
        {"a user's private text at ARCHIV.mdb, one of root's at VORGABE.mdb", "/srv/inst",
         "install_ $HU $MA >/dev/null && runuser -u $HU -- bash -c \"umask 077 && echo privat >'$F/a'\" && "
         "echo notizen >\"$F/v\" && member \"mv '$F/ARCHIV.mdb' '$F/ARCHIV.alt' && mv '$F/a' '$F/ARCHIV.mdb' && "
         "mv '$F/VORGABE.mdb' '$F/VORGABE.alt' && mv '$F/v' '$F/VORGABE.mdb'\"",
         false,
         "install.sh: /srv/inst/KELSTOR/VORGABE.mdb is a file of root's, not a database: look at who put it there "
         "install.sh: /srv/inst/KELSTOR/ARCHIV.mdb is a file of huber's, not a database: the users' ADMIN rows "
         "cannot be read from it; look at who put it there, put the installation's back and run again"},
        {"a member's file at ARCHIV.mdb-journal", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"umask 022 && echo x >'$F/ARCHIV.mdb-journal'\"", false,
         "belongs to the user maier"},
        {"a member's FIFO at ARCHIV.mdb", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"rm '$F/ARCHIV.mdb' && mkfifo '$F/ARCHIV.mdb'\"", false,
         "/srv/inst/KELSTOR/ARCHIV.mdb is a FIFO of maier's: look at who put it there"},
        {"a member's link at ARCHIV.mdb", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"rm '$F/ARCHIV.mdb' && ln -s /srv/geheim '$F/ARCHIV.mdb'\"", false,
         "/srv/inst/KELSTOR/ARCHIV.mdb is a link of maier's: look at who put it there"},
        {"a member's hard link to a file of root's at ARCHIV.mdb", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"rm '$F/ARCHIV.mdb' && ln /srv/fremd '$F/ARCHIV.mdb'\"", false,
         "/srv/inst/KELSTOR/ARCHIV.mdb is a file with 2 names (hard links) of root's: look at who put it there"},
        {"a member's link at BENUTZER in an earlier layout's frame folder the group may write", "/srv/inst",
         "groupadd \"$G\" && usermod -aG \"$G\" $MA && \"$BUILD/bin/make_sample\" \"$R\" >/dev/null && "
         "chgrp -R \"$G\" \"$F\" && chmod 2775 \"$F\" && "
         "member \"mv '$B' '$B.alt' 2>/dev/null; ln -s /srv/geheim '$B'\"",
         false, "/srv/inst/KELSTOR/BENUTZER is a link of maier's: look at who put it there"},
    });
}

// A name the program could not find its files under (it reads names as
// UTF-8) is refused before anything changes: no group, no folder, no row.
TEST_F(ShellTest, TheInstallCommandRefusesANameThatIsNotUtf8BeforeAnyChange)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    runInstallCases(tmp, {
        {"a folder whose name is not UTF-8", "/srv/inst", "R=$'/srv/u\\xe9x'", false,
         "'/srv/u\\xe9x' is not UTF-8"},
        {"a new project whose name is not UTF-8", "/srv/inst", "install_ $HU >/dev/null && export PROJECT=$'M\\xe4'",
         false, "'M\\xe4' is not UTF-8"},
    });
}

// The user command points no row at a project name that is not UTF-8: the
// program could not open the project under it.
TEST_F(ShellTest, TheUserCommandRefusesAProjectNameThatIsNotUtf8)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(searchableForAll(tmp.path()));
    const auto p = startInNamespace(R"SH(
R=/srv/inst F=/srv/inst/KELSTOR P=/srv/inst/PROJEKTE
BUILD_DIR="$BUILD" bash "$SRC/scripts/install.sh" "$R" "$G" "$HU" "$MA" >/dev/null
mkdir "$P/"$'M\xe4'
rows() {
  sqlite3 -cmd ".load '$F/VELDRANO/vbtext'" "$F/ARCHIV.mdb" \
    "SELECT group_concat(BENUTZER||':'||PROJEKT, ' ') FROM (SELECT * FROM ADMIN ORDER BY BENUTZER)"
}
before=$(rows)
status=0
said=$(BUILD_DIR="$BUILD" timeout 100 bash "$SRC/scripts/user.sh" "$MA" "$F" "$P" $'M\xe4' 2>&1) || status=$?
echo "user=$status $(echo "$said" | tr '\n' ' ')"
echo "rows=$([[ "$(rows)" == "$before" ]] && echo unchanged || echo "changed")"
# the test's folder is removed by a program that reads names as UTF-8
rmdir "$P/"$'M\xe4'
)SH",
                                    tmp.path());
    ASSERT_TRUE(p->waitForFinished(300000));
    ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    auto said = ::said(*p);
    EXPECT_EQ(said["user"].rfind("1 user.sh: 'M\\xe4' is not UTF-8", 0), 0u) << said["user"];
    EXPECT_EQ(said["rows"], "unchanged");
}

// What a member puts at the journal names of the frame databases: a FIFO, a
// link, a hard link to a file of root's, a hot journal whose super-journal
// is a file in a user's home. Each is named, or never reached as root, and
// no file it leads to changes.
TEST_F(ShellTest, TheInstallCommandRefusesWhatAMemberPutsAtTheJournalNames)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    runInstallCases(tmp, {
        {"a FIFO at ARCHIV.mdb-journal", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"mkfifo '$F/ARCHIV.mdb-journal'\"", false,
         "/srv/inst/KELSTOR/ARCHIV.mdb-journal is a FIFO of maier's"},
        {"a link at ARCHIV.mdb-journal", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"ln -s /srv/geheim '$F/ARCHIV.mdb-journal'\"", false,
         "/srv/inst/KELSTOR/ARCHIV.mdb-journal is a link of maier's"},
        {"a FIFO at VORGABE.mdb-journal", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"mkfifo '$F/VORGABE.mdb-journal'\"", false,
         "/srv/inst/KELSTOR/VORGABE.mdb-journal is a FIFO of maier's"},
        {"a link at VORGABE.mdb-journal", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"ln -s /srv/geheim '$F/VORGABE.mdb-journal'\"", false,
         "/srv/inst/KELSTOR/VORGABE.mdb-journal is a link of maier's"},
        {"a member's hard link to a file of root's at ARCHIV.mdb-shm, ARCHIV.mdb in WAL mode", "/srv/inst",
         "install_ $HU $MA >/dev/null && "
         "member \"sqlite3 '$F/ARCHIV.mdb' 'PRAGMA journal_mode=WAL' >/dev/null && ln /srv/fremd '$F/ARCHIV.mdb-shm'\"",
         false, "/srv/inst/KELSTOR/ARCHIV.mdb-shm is a file with 2 names (hard links)"},
        {"a member's hard link to a file of root's at ARCHIV.mdb-journal", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"ln /srv/fremd '$F/ARCHIV.mdb-journal'\"", false,
         "/srv/inst/KELSTOR/ARCHIV.mdb-journal is a file with 2 names (hard links)"},
        {"a member's hard link to a file of root's at VORGABE.mdb-journal", "/srv/inst",
         "install_ $HU $MA >/dev/null && member \"ln /srv/fremd '$F/VORGABE.mdb-journal'\"", false,
         "/srv/inst/KELSTOR/VORGABE.mdb-journal is a file with 2 names (hard links)"},
        {"a member's hot journal at ARCHIV.mdb naming a file in a user's home as its super-journal", "/srv/inst",
         "install_ $HU $MA >/dev/null && hot_journal \"$F/ARCHIV.mdb\" /srv/home/huber/keep.txt", false,
         "the ADMIN rows in /srv/inst/KELSTOR/ARCHIV.mdb cannot be read"},
    });
}

// Removing a user, as the README gives it: the user's row goes, written as a
// member of the group, and so do the user's folder in BENUTZER and the
// membership of the group, each said. A journal at ARCHIV.mdb is looked at
// first and stops it: a member's hot journal naming a file in a user's home
// as its super-journal would have SQLite, played back as that user, delete
// the file.
TEST_F(ShellTest, TheUserCommandRemovesAUserOnceNoJournalStandsAtTheFrameDatabase)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(searchableForAll(tmp.path()));
    const auto p = startInNamespace((std::string(kHotJournal) + R"SH(
R=/srv/inst F=/srv/inst/KELSTOR
BUILD_DIR="$BUILD" bash "$SRC/scripts/install.sh" "$R" "$G" "$HU" "$MA" >/dev/null
runuser -u "$HU" -- bash -c 'echo wichtig >/srv/home/huber/keep.txt'
remove() {
  local status=0 said
  said=$(BUILD_DIR="$BUILD" timeout 100 bash "$SRC/scripts/user.sh" --remove "$HU" "$F" 2>&1) || status=$?
  echo "$status $said" | tr '\n' ' '
}
hot_journal "$F/ARCHIV.mdb" /srv/home/huber/keep.txt
echo "hot journal=$(remove)"
echo "keep.txt=$(cat /srv/home/huber/keep.txt)"
rm "$F/ARCHIV.mdb-journal"
echo "rows before=$("$BUILD/bin/make_sample" --has-row "$F" "$HU" "$MA" | tr '\n' ' ')"
echo "removed=$(remove)"
echo "rows=$("$BUILD/bin/make_sample" --has-row "$F" "$HU" "$MA" | tr '\n' ' ')"
echo "BENUTZER=$(ls "$F/BENUTZER" | tr '\n' ' ')"
echo "groups=$(id -nG "$HU")"
echo "again=$(remove)"
)SH").c_str(),
                                    tmp.path());
    ASSERT_TRUE(p->waitForFinished(300000));
    ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    auto said = ::said(*p);
    const std::string f = "/srv/inst/KELSTOR";
    EXPECT_EQ(said["hot journal"], "1 user.sh: " + f + "/ARCHIV.mdb-journal is there, a file of maier's: a run is "
                                   "writing, or one was cut off (its next start plays it back), or a member put it "
                                   "there: nothing removed. Run again when no run is open; where it stays, look at "
                                   "who put it there and what it names ");
    EXPECT_EQ(said["keep.txt"], "wichtig");
    EXPECT_EQ(said["rows before"], "row=yes row=yes ");
    EXPECT_EQ(said["removed"], "0 user.sh: ADMIN row of HUBER in " + f + "/ARCHIV.mdb removed user.sh: " + f +
                                   "/BENUTZER/HUBER removed user.sh: huber removed from the group kelstortest ");
    EXPECT_EQ(said["rows"], "row=no row=yes ");
    EXPECT_EQ(said["BENUTZER"], "MAIER ");
    EXPECT_EQ(said["groups"], "huber");
    EXPECT_EQ(said["again"], "0 user.sh: ADMIN row of HUBER in " + f + "/ARCHIV.mdb not there: nothing removed ");
}

// The restore takes an installation only as install.sh laid it out: a
// program folder or a vbtext.so that others may write (a member may have put
// their own there) stops it before anything changes.
TEST_F(ShellTest, TheRestoreRefusesAProgramFolderOrCollationOthersMayWrite)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(searchableForAll(tmp.path()));
    const auto p = startInNamespace(R"SH(
R=/srv/inst V=/srv/inst/KELSTOR/VELDRANO M=/srv/inst/PROJEKTE/MUSTERSTADT
BUILD_DIR="$BUILD" bash "$SRC/scripts/install.sh" "$R" "$G" "$HU" "$MA" >/dev/null
install -m 0600 "$M/VELDRANO.mdb" /srv/sicherung.mdb
restore() {
  local status=0 said
  said=$(BUILD_DIR="$BUILD" timeout 100 bash "$SRC/scripts/restore.sh" /srv/sicherung.mdb "$M/VELDRANO.mdb" 2>&1) ||
    status=$?
  echo "$status $(stat -c %i "$M/VELDRANO.mdb") $said" | tr '\n' ' '
}
inode=$(stat -c %i "$M/VELDRANO.mdb")
echo "inode=$inode"
chmod 0777 "$V"
echo "program folder=$(restore)"
chmod 0755 "$V"
chmod 0666 "$V/vbtext.so"
echo "vbtext.so=$(restore)"
chmod 0644 "$V/vbtext.so"
echo "as installed=$(restore | cut -d' ' -f1)"
)SH",
                                    tmp.path());
    ASSERT_TRUE(p->waitForFinished(300000));
    ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    auto said = ::said(*p);
    const std::string kept = "1 " + said["inode"] + " restore.sh: /srv/inst/KELSTOR/VELDRANO";
    EXPECT_EQ(said["program folder"], kept + " is writable by others: run install.sh first ");
    EXPECT_EQ(said["vbtext.so"], kept + "/vbtext.so is writable by others: run install.sh first ");
    EXPECT_EQ(said["as installed"], "0");
}

// The user command as root: the user's settings file is looked at before the
// row is written (a FIFO there changes no row); a member's hold of
// ARCHIV.mdb is waited for within the command's bound and named, by the
// user command, its --remove and the install command alike; and root
// preparing its own start writes the row with no more than a member's
// rights (the journal SQLite writes beside ARCHIV.mdb is not root's), as
// for any other user.
TEST_F(ShellTest, TheUserCommandLooksFirstAndWritesAsAMember)
{
    if (const std::string why = noNamespace(); !why.empty())
        GTEST_SKIP() << why;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(searchableForAll(tmp.path()));
    const auto p = startInNamespace(R"SH(
R=/srv/inst F=/srv/inst/KELSTOR P=/srv/inst/PROJEKTE
BUILD_DIR="$BUILD" bash "$SRC/scripts/install.sh" "$R" "$G" "$HU" "$MA" >/dev/null
mkdir "$P/NEUSTADT"
user_() {
  local status=0 said
  said=$(VELDRANO_ADMIN_WAIT=3 BUILD_DIR="$BUILD" timeout 100 bash "$SRC/scripts/user.sh" "$@" 2>&1) || status=$?
  echo "$status $said" | sed 's/process [0-9]*/process N/' | tr '\n' ' '
}
rows() {
  sqlite3 -cmd ".load '$F/VELDRANO/vbtext'" "$F/ARCHIV.mdb" \
    "SELECT group_concat(BENUTZER||':'||PROJEKT, ' ') FROM (SELECT * FROM ADMIN ORDER BY BENUTZER)"
}
runuser -u "$MA" -- bash -c 'rm -f ~/.config/KELSTOR/KELSTOR.ini && mkfifo ~/.config/KELSTOR/KELSTOR.ini'
before=$(rows)
echo "fifo=$(user_ "$MA" "$F" "$P" NEUSTADT)"
echo "fifo rows=$([[ "$(rows)" == "$before" ]] && echo unchanged || echo "changed: $(rows)")"
runuser -u "$MA" -- bash -c 'rm ~/.config/KELSTOR/KELSTOR.ini'

# a member's program holds SQLite's lock on ARCHIV.mdb
mkdir -m 1777 /srv/zeichen
runuser -u "$MA" -- python3 -c "import os, sqlite3, sys, time
c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=0)
c.execute('BEGIN EXCLUSIVE')
open('/srv/zeichen/held', 'w').close()
end = time.monotonic() + 120
while not os.path.exists('/srv/zeichen/stop') and time.monotonic() < end:
    time.sleep(0.05)" "$F/ARCHIV.mdb" &
holder=$!
for i in $(seq 600); do [[ -e /srv/zeichen/held ]] && break; sleep 0.05; done
echo "held=$(user_ "$HU" "$F" "$P" NEUSTADT)"
echo "held remove=$(user_ --remove "$HU" "$F")"
status=0
said=$(VELDRANO_ADMIN_WAIT=3 BUILD_DIR="$BUILD" timeout 100 bash "$SRC/scripts/install.sh" "$R" "$G" "$HU" "$MA" 2>&1 >/dev/null) ||
  status=$?
echo "held install=$status $(echo "$said" | sed 's/process [0-9]*/process N/' | tr '\n' ' ')"
touch /srv/zeichen/stop
wait "$holder"

# root's own start: whose the journal is that SQLite writes beside ARCHIV.mdb,
# looked at as SQLite removes it
cat >/srv/wessen.c <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
static void note(int dir, const char* path)
{
    const char* name = strrchr(path, '/') ? strrchr(path, '/') + 1 : path;
    struct stat st;
    if (strcmp(name, "ARCHIV.mdb-journal") != 0 || fstatat(dir, path, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    FILE* f = fopen("/srv/zeichen/wessen", "a");
    fprintf(f, "%u ", st.st_uid);
    fclose(f);
}
int unlinkat(int dir, const char* path, int flags)
{
    note(dir, path);
    return ((int (*)(int, const char*, int))dlsym(RTLD_NEXT, "unlinkat"))(dir, path, flags);
}
int unlink(const char* path)
{
    note(AT_FDCWD, path);
    return ((int (*)(const char*))dlsym(RTLD_NEXT, "unlink"))(path);
}
C
cc -shared -fPIC -o /srv/wessen.so /srv/wessen.c -ldl
VELDRANO_SETTINGS=/srv/root.ini LD_PRELOAD=/srv/wessen.so user_ root "$F" "$P" MUSTERSTADT >/dev/null
echo "journal's owners=$(for u in $(cat /srv/zeichen/wessen); do id -nu "$u"; done | sort -u | tr '\n' ' ')"
)SH",
                                    tmp.path());
    ASSERT_TRUE(p->waitForFinished(300000));
    ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    auto said = ::said(*p);
    EXPECT_EQ(said["fifo"], "1 user.sh: /srv/home/maier/.config/KELSTOR/KELSTOR.ini is a FIFO of maier's, not a "
                            "file: look at who put it there, remove it and run again ");
    EXPECT_EQ(said["fifo rows"], "unchanged");
    EXPECT_EQ(said["held"].rfind("1 user.sh: /srv/inst/KELSTOR/ARCHIV.mdb: another program has held SQLite's lock on "
                                 "it for 3 s (process N (python3) of maier)",
                                 0),
              0u)
        << said["held"];
    for (const std::string command : {"held remove", "held install"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(said[command].rfind("1 ", 0), 0u) << said[command];
        EXPECT_NE(said[command].find(": /srv/inst/KELSTOR/ARCHIV.mdb: another program has held SQLite's lock on it "
                                     "for 3 s (process N (python3) of maier)"),
                  std::string::npos)
            << said[command];
    }
    EXPECT_EQ(said["journal's owners"], "nobody ");
}
