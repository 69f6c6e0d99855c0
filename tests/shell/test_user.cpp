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

class UserCommandTest : public ShellTest {
protected:
    // The script after kUsers, as root in a namespace of its own; what it
    // printed.
    std::map<std::string, std::string> run(const char* script)
    {
        EXPECT_TRUE(tmp.isValid() && searchableForAll(tmp.path()));
        const auto p = startInNamespace((std::string(kUsers) + script).c_str(), tmp.path());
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
