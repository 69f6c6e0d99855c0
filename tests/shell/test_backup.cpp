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
    std::map<std::string, std::string> run(const char* script)
    {
        if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
            return {};
        EXPECT_TRUE(tmp.isValid() && searchableForAll(tmp.path()));
        const auto p = startInNamespace((std::string(kInstallation) + script).c_str(), tmp.path());
        EXPECT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        return said(*p);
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
// group may write is refused before anything is made in it.
TEST_F(BackupTest, TheBackupCopiesEveryDatabaseAndLeavesOutWhatAMemberPutInItsWay)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "not root, or no /srv: no users, groups or mounts to make";
    auto said = run(kBackupRun);
    const std::string m = "/srv/mit Leerzeichen/PROJEKTE/MUSTERSTADT/";
    EXPECT_EQ(said["status"], "1");
    const std::string k = "/srv/mit Leerzeichen/KELSTOR/";
    std::string leftOut;
    for (const std::string& line :
         {k + "VORGABE.mdb: its journal " + k + "VORGABE.mdb-wal is a FIFO", m + "MILVANE.mdb is a link",
          m + "TESKARO.mdb: its journal " + m + "TESKARO.mdb-journal is a FIFO",
          m + "ZEP.mdb: its journal " + m + "ZEP.mdb-journal is a link", m + "fifo.mdb is a FIFO",
          m + "zz.mdb is a link", std::string("/srv/mit Leerzeichen/PROJEKTE/VERLINKT is a link")})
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
    const QString dest = tmp.filePath(QStringLiteral("sicherung"));
    const auto command = [&](const QString& script, const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment([] {
            auto e = QProcessEnvironment::systemEnvironment();
            e.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(VELDRANO_BIN_DIR "/.."));
            return e;
        }());
        p.start(QStringLiteral("bash"), QStringList{QStringLiteral(VELDRANO_SOURCE_DIR "/scripts/") + script} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    command(QStringLiteral("backup.sh"), {tmp.path(), dest});
    const QStringList backups = QDir(dest).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(backups.size(), 1);
    const QString backup = dest + "/" + backups.first() + "/PROJEKTE/" + L.project + "/VELDRANO.mdb";
    const QStringList backedUp = labels(backup);
    {
        // another run's save after the backup, which this run takes
        db::Connection c;
        c.open(L.projectDb);
        c.execute("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (97,'SPAETER',false)");
    }
    start();
    changeWorkingCopy();
    command(QStringLiteral("restore.sh"), {backup, L.projectDb});
    EXPECT_EQ(labels(L.projectDb), backedUp);
    Responder::get().message("&Speichern", "wurde seit dem Laden bzw. letzten Speichern geändert!", ui::vbNo);
    saveFromTheMenu();
    Responder::get().verify();
    EXPECT_EQ(labels(L.projectDb), backedUp);
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
    EXPECT_TRUE(main->BOGEAENDERT());
}
