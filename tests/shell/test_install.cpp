#include "ShellFixture.h"

#include <QFileInfo>
#include <QProcess>
#include <unistd.h>

namespace {

// Runs in a mount namespace of its own, over a copy of /etc (users, groups
// and /etc/fstab of this test only): two users of a new group, the install
// command run twice (the second time with a newer build and one user more),
// then what a member tries against the program. Prints name=value lines.
const char* const kInstallRun = R"SH(
set -euo pipefail
T=$1 SRC=$2 BUILD=$3
cp -a /etc "$T/etc" && mount --bind "$T/etc" /etc
# the test's folder where the users reach it, as /srv
mount --bind "$T" /srv
G=kelstortest
useradd -m -d /srv/home/huber huber
useradd -m -d /srv/home/maier maier
R="/srv/Installation mit Leerzeichen"
F=$R/KELSTOR V=$R/KELSTOR/VELDRANO B=$R/KELSTOR/BENUTZER P=$R/PROJEKTE
fstabBefore=$(wc -l </etc/fstab)

BUILD_DIR="$BUILD" bash "$SRC/scripts/install.sh" "$R" "$G" huber >"$T/first.log"
archiv() { sqlite3 -bail -cmd ".load '$V/vbtext'" "$F/ARCHIV.mdb" "$@"; }
# huber's run is open: its row and the program it started stay as they are
archiv "UPDATE ADMIN SET PROG='VELDRANO', BEARBEITER='Dipl.-Ing. A. Berger' WHERE BENUTZER='HUBER'"
exec 3<"$V/VELDRANO"
# a newer build
mkdir -p "$T/newer/bin"
cp "$BUILD/bin/"{VELDRANO,VELDRANO.mdb,vbtext.so,make_sample} "$T/newer/bin/"
echo newer >>"$T/newer/bin/VELDRANO"
BUILD_DIR="$T/newer" bash "$SRC/scripts/install.sh" "$R" "$G" huber maier >"$T/second.log"
BUILD_DIR="$T/newer" bash "$SRC/scripts/install.sh" "$R" "$G" huber maier >"$T/third.log"

echo "third run said=$(grep -v 'done:' "$T/third.log" | tr '\n' ' ')"
cmp -s "$V/VELDRANO" "$T/newer/bin/VELDRANO" && echo "program=newer build" || echo "program=other"
cmp -s /proc/self/fd/3 "$BUILD/bin/VELDRANO" && echo "open program=as started" || echo "open program=changed"
exec 3<&-
for f in vbtext.so VELDRANO.mdb; do cmp -s "$V/$f" "$BUILD/bin/$f" && echo "$f=the build's" || echo "$f=other"; done
echo "rows=$(archiv "SELECT BENUTZER||' '||PROG||' '||PROJEKT||' '||BEARBEITER FROM ADMIN ORDER BY BENUTZER" | tr '\n' ';')"
echo "maier's settings=$(cat /srv/home/maier/.config/KELSTOR/KELSTOR.ini | tr '\n' ';')"
echo "modes=$(stat -c '%U:%G %a' "$F" "$V" "$V/VELDRANO" "$V/vbtext.so" "$B" "$F/ARCHIV.mdb" "$P/MUSTERSTADT/VELDRANO.mdb" | tr '\n' ';')"
echo "fstab lines added=$(($(wc -l </etc/fstab) - fstabBefore))"
for d in "$V" "$B"; do
  e=${d// /\\040}
  echo "fstab lines of ${d##*/}=$(grep -cxF "$e $e none bind 0 0" /etc/fstab)"
done
echo "mounts=$(findmnt -n -o TARGET | grep -cF "$R/")"

# what a member's command says: its output, or the reason of its failures
member() { runuser -u maier -- bash -c "$1" member 2>&1 | sed 's/.*: //' | tr '\n' ' ' | sed 's/ $//'; }
echo "member: journal made and removed=$(member "touch '$F/ARCHIV.mdb-journal' && rm '$F/ARCHIV.mdb-journal' && echo yes")"
echo "member: mv program folder=$(member "mv '$V' '$F/VELDRANO.x'")"
echo "member: rm program folder=$(member "rm -rf '$V'")"
echo "member: mv program=$(member "mv '$V/VELDRANO' '$V/VELDRANO.x'")"
echo "member: program overwritten=$(member "cp /bin/true '$V/VELDRANO'")"
echo "member: mv BENUTZER=$(member "mv '$B' '$F/BENUTZER.x'")"
cmp -s "$V/VELDRANO" "$T/newer/bin/VELDRANO" && echo "program afterwards=newer build" || echo "program afterwards=other"
)SH";

} // namespace

// The administrator's install command, as the README gives it, lays out a
// shared installation that no member of the group can subvert: the program
// folder, the program and BENUTZER cannot be renamed, removed or replaced by
// a member, while runs still make and remove their journals in the frame
// folder. Run again it changes nothing that is right (an open run's row, the
// mounts, the lines in /etc/fstab), adds the user given anew, and installs a
// newer build without touching the file a running program was started from.
TEST_F(ShellTest, TheInstallCommandLaysOutAnInstallationNoMemberCanSubvert)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: no users, groups or mounts to make";
    ASSERT_TRUE(tmp.isValid());
    // the users reach the installation through the test's folder, mounted
    // on /srv in the test's mount namespace
    ASSERT_TRUE(QFile::setPermissions(
        tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                        QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    if (!QFileInfo(QStringLiteral("/srv")).isDir())
        GTEST_SKIP() << "no folder /srv to mount the test's folder on";
    QProcess p;
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("bash"),
             QStringLiteral("-c"), QString::fromUtf8(kInstallRun), QStringLiteral("install-test"), tmp.path(),
             QStringLiteral(VELDRANO_SOURCE_DIR), QStringLiteral(VELDRANO_BIN_DIR "/..")});
    ASSERT_TRUE(p.waitForFinished(300000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << err.toStdString();
    QMap<QString, QString> said;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        said.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    const QString f = QStringLiteral("/srv/Installation mit Leerzeichen/KELSTOR");

    EXPECT_EQ(said.value("third run said"), QString()) << "the third run changed something";
    EXPECT_EQ(said.value("program"), "newer build");
    EXPECT_EQ(said.value("open program"), "as started");
    EXPECT_EQ(said.value("vbtext.so"), "the build's");
    EXPECT_EQ(said.value("VELDRANO.mdb"), "the build's");
    // without the sample's rows; huber's open run's row as it was
    EXPECT_EQ(said.value("rows"), QStringLiteral("HUBER VELDRANO MUSTERSTADT Dipl.-Ing. A. Berger;"
                                                 "MAIER KELSTOR MUSTERSTADT MAIER;"));
    EXPECT_EQ(said.value("maier's settings"), QStringLiteral("[KELSTOR];Extras\\Datenbankpfad=\"%1\";").arg(f));
    EXPECT_EQ(said.value("modes"), QStringLiteral("root:kelstortest 2775;root:root 755;root:root 755;root:root 644;"
                                                  "root:kelstortest 3775;root:kelstortest 664;root:kelstortest 664;"));
    EXPECT_EQ(said.value("fstab lines added"), "2");
    EXPECT_EQ(said.value("fstab lines of VELDRANO"), "1");
    EXPECT_EQ(said.value("fstab lines of BENUTZER"), "1");
    EXPECT_EQ(said.value("mounts"), "2");
    EXPECT_EQ(said.value("member: journal made and removed"), "yes");
    EXPECT_EQ(said.value("member: mv program folder"), "Device or resource busy");
    EXPECT_TRUE(said.value("member: rm program folder").contains("Permission denied"))
        << said.value("member: rm program folder").toStdString();
    EXPECT_EQ(said.value("member: mv program"), "Permission denied");
    EXPECT_EQ(said.value("member: program overwritten"), "Permission denied");
    EXPECT_EQ(said.value("member: mv BENUTZER"), "Device or resource busy");
    EXPECT_EQ(said.value("program afterwards"), "newer build");
}
