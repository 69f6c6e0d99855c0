#pragma once

// The administrator's commands run as root in a mount namespace of their own,
// with users of their own and a hostile member of the group.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <string>

namespace {

// A mount namespace of its own over a copy of /etc (users, groups and
// /etc/fstab of this test only), the test's folder mounted on /srv where
// the users reach it, and two users.
const char* const kNamespace = R"SH(
set -euo pipefail
T=$1 SRC=$2 BUILD=$3
cp -a /etc "$T/etc" && mount --bind "$T/etc" /etc
mount --bind "$T" /srv
G=kelstortest
useradd -m -d /srv/home/huber huber
useradd -m -d /srv/home/maier maier
)SH";

// Runs SCRIPT after the namespace's set-up as root in a mount namespace of
// its own, with the test's folder T (the users reach it as /srv).
std::unique_ptr<QProcess> startInNamespace(const char* script, const QString& t, const QStringList& more = {})
{
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral("unshare"),
             QStringList{QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                         QStringLiteral("bash"), QStringLiteral("-c"),
                         QString::fromUtf8(kNamespace) + QString::fromUtf8(script), QStringLiteral("install-test"), t,
                         QStringLiteral(VELDRANO_SOURCE_DIR), QStringLiteral(VELDRANO_BIN_DIR "/..")} +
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

// The users reach the test's folder through /srv: it is searchable for all.
bool searchableForAll(const QString& path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
}

} // namespace
