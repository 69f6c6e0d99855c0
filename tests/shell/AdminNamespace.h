#pragma once

// The administrator's commands run as root in a mount namespace of their own,
// with users of their own and a hostile member of the group.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A mount namespace of its own over a copy of /etc (users, groups and
// /etc/fstab of this test only), the test's folder mounted on /srv where
// the users reach it, and two users and a group whose names are this run's
// alone ($HU, $MA, $G): a name already on the machine does not matter. Each
// step is checked on its own, and /etc is looked at before the users are
// written into the copy (by its own path, never through /etc): a copy that
// failed, or a mount that did not take, ends the run with that step's
// message (exit status 97) before anything runs that writes an /etc.
const char* const kNamespace = R"SH(
set -euo pipefail
T=$1 SRC=$2 BUILD=$3
step() { echo "namespace set-up: $*" >&2; exit 97; }
RUN=$(tr -dc 0-9a-f </proc/sys/kernel/random/uuid | head -c 8) || step "no name for the run"
[[ ${#RUN} -eq 8 ]] || step "no name for the run"
HU=huber$RUN MA=maier$RUN G=kelstortest$RUN
machine=$(stat -c %d:%i /etc) || step "/etc cannot be looked at"
# a file of /etc that vanishes while it is copied (another useradd's lock)
# fails the copy: it is tried again
copied=0
for try in 1 2 3 4 5; do
  rm -rf "$T/etc" || step "$T/etc cannot be removed"
  if cp -a /etc "$T/etc" 2>"$T/etc.copy"; then
    copied=1
    break
  fi
  sleep 0.$try
done
((copied)) || step "/etc could not be copied to $T/etc: $(tail -n 3 "$T/etc.copy" | tr '\n' ' ')"
echo "$RUN" >"$T/etc/.namespace-$RUN" || step "no mark could be written into $T/etc"
mount --bind "$T/etc" /etc || step "the copy $T/etc could not be mounted on /etc"
[[ "$(cat "/etc/.namespace-$RUN" 2>/dev/null)" == "$RUN" ]] || step "/etc is not the copy: its mark is missing"
[[ "$(stat -c %d:%i /etc)" != "$machine" ]] || step "/etc is still the machine's own"
[[ "$(stat -c %d:%i /etc/passwd)" == "$(stat -c %d:%i "$T/etc/passwd")" ]] || step "/etc/passwd is not the copy's"
mount --bind "$T" /srv || step "$T could not be mounted on /srv"
[[ -e "/srv/etc/.namespace-$RUN" ]] || step "/srv is not $T"
# the users and their groups written into the copy, with ids no user or
# group of it has
id=$(awk -F: '$3 >= 1000 && $3 < 60000 && $3 >= n { n = $3 + 1 } END { print n < 1000 ? 1000 : n }' \
  "$T/etc/passwd" "$T/etc/group") || step "no ids for the users"
while read -r home name; do
  { echo "$name:x:$id:$id::/srv/home/$home:/bin/bash" >>"$T/etc/passwd" && echo "$name:x:$id:" >>"$T/etc/group" &&
    echo "$name:!:20000:0:99999:7:::" >>"$T/etc/shadow" && echo "$name:!::" >>"$T/etc/gshadow" &&
    install -d -o "$id" -g "$id" -m 0755 "/srv/home/$home"; } || step "the user $name could not be made"
  id=$((id + 1))
done <<<"huber $HU
maier $MA"
[[ "$(getent passwd "$HU" | cut -d: -f6)" == /srv/home/huber ]] || step "the user $HU is not there"
# the system's python3, as on the machines the commands are for: a
# launcher in front of it (pyenv's) takes seconds a start under load
PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
# what the run prints, with the names of the run as the test knows them
names() { sed "s/${HU^^}/HUBER/g; s/${MA^^}/MAIER/g; s/$HU/huber/g; s/$MA/maier/g; s/$G/kelstortest/g"; }
{
)SH";

// Runs SCRIPT after the namespace's set-up as root in a mount namespace of
// its own, with the test's folder T (the users reach it as /srv).
std::unique_ptr<QProcess> startInNamespace(const char* script, const QString& t, const QStringList& more = {})
{
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral("unshare"),
             QStringList{QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                         QStringLiteral("bash"), QStringLiteral("-c"),
                         QString::fromUtf8(kNamespace) + QString::fromUtf8(script) + QStringLiteral("\n} | names\n"),
                         QStringLiteral("install-test"), t, QStringLiteral(VELDRANO_SOURCE_DIR),
                         QStringLiteral(VELDRANO_BIN_DIR "/..")} +
                 more);
    return p;
}

// What a finished run printed, as name=value.
std::map<std::string, std::string> said(QProcess& p)
{
    std::map<std::string, std::string> values;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        values[line.section(u'=', 0, 0).toStdString()] = line.section(u'=', 1).toStdString();
    return values;
}

// Why the administrator's commands cannot be tried here; empty where they can.
inline std::string noNamespace()
{
    if (::geteuid() != 0)
        return "not root: no users, groups or mounts to make";
    if (!QFileInfo(QStringLiteral("/srv")).isDir())
        return "no folder /srv to mount the test's folder on";
    return {};
}

// The users reach the test's folder through /srv: it is searchable for all.
bool searchableForAll(const QString& path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
}

} // namespace
