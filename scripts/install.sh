#!/usr/bin/env bash
# Lays out an installation shared by the users of one group, or brings one up
# to date: run as root, again to add users or to install a newer build of the
# program. What each step does, and why, is told in README.md ("Sharing an
# installation"), so that it can also be done by hand.
#
#   bash scripts/install.sh FOLDER GROUP USER...
#
# FOLDER/KELSTOR is the frame folder (the users' Datenbankpfad) with the
# program folder VELDRANO, FOLDER/PROJEKTE the folder of the project folders.
# Where neither is there, make_sample lays out a first frame folder and the
# project MUSTERSTADT, without its example ADMIN rows. The users must exist,
# each with a home folder; a user who has an ADMIN row already keeps it and
# the settings as they are (scripts/user.sh points a user elsewhere).
#
#   BUILD_DIR   build folder with VELDRANO, VELDRANO.mdb, vbtext.so and
#               make_sample (default: build); keep it for scripts/user.sh
#   PROJECT     the project a new user's row opens (default: MUSTERSTADT)
set -euo pipefail
umask 022

die() {
  echo "install.sh: $*" >&2
  exit 1
}
say() { echo "install.sh: $*"; }

[[ $# -ge 3 ]] || die "usage: install.sh FOLDER GROUP USER..."
R=${1%/} G=$2
shift 2
USERS=("$@")
PROJECT=${PROJECT:-MUSTERSTADT}
[[ $EUID -eq 0 ]] || die "run as root"
[[ "$R" == /* ]] || die "the folder is named in full (from /)"
for v in "$R" "$G" "$PROJECT" "${USERS[@]}"; do
  [[ "$v" != *[[:cntrl:]]* ]] || die "a line break or control character in '$v'"
done
for u in "${USERS[@]}"; do
  getent passwd "$u" >/dev/null || die "no user '$u'"
done
command -v sqlite3 >/dev/null || die "the sqlite3 shell is not installed (apt-get install sqlite3)"
command -v python3 >/dev/null || die "python3 is not installed (apt-get install python3)"

cd "$(dirname "$0")/.."
HERE=$PWD/scripts
BIN=$(cd "${BUILD_DIR:-build}/bin" 2>/dev/null && pwd) || die "no build folder ${BUILD_DIR:-build}"
for f in VELDRANO VELDRANO.mdb vbtext.so make_sample; do
  [[ -f "$BIN/$f" ]] || die "$BIN/$f is not built (cmake --build build --target VELDRANO vbtext make_sample)"
done

F=$R/KELSTOR P=$R/PROJEKTE
V=$F/VELDRANO B=$F/BENUTZER
for d in "$R" "$F" "$P" "$V" "$B"; do
  [[ ! -L "$d" ]] || die "$d is a link: name the folder itself"
done

# SQL text literal.
quote() { printf "'%s'" "${1//\'/\'\'}"; }
# An argument of a dot command of the sqlite3 shell.
dotarg() {
  local s=${1//\\/\\\\}
  printf '"%s"' "${s//\"/\\\"}"
}
# The sqlite3 shell on ARCHIV.mdb with the program's collation, never through
# a link (a member may put one there at any time).
archiv() { sqlite3 -bail -nofollow -cmd ".load $(dotarg "$BIN/vbtext")" "$F/ARCHIV.mdb" "$@"; }

# Owners and rights are changed, and folders looked at, only through the
# descriptor tool beside this script (fdtool.py says why).
fd_tool() { python3 "$HERE/fdtool.py" "$@"; }

# The frame folder stays where it is only where nobody else may write the
# folders it is in.
fd_tool above "$R"

# Either nothing is there yet, or the frame folder and the projects are.
fresh=1
if [[ -e "$F" || -e "$P" ]]; then
  fresh=0
  for f in "$F/ARCHIV.mdb" "$F/VORGABE.mdb" "$P"; do
    [[ -e "$f" ]] || die "$f is missing: the installation in $R is laid out only in part"
  done
fi
if [[ -e "$V" && ! -O "$V" ]]; then
  die "$V is not root's: look at what is in it (someone may have put a program there), remove it and run again"
fi

# The group and its users (a user is in the group from the next login on).
# One command a line: set -e does not stop at a failure before &&.
if ! getent group "$G" >/dev/null; then
  groupadd "$G"
  say "group $G made"
fi
for u in "${USERS[@]}"; do
  if ! id -nG "$u" | tr ' ' '\n' | grep -qxF -- "$G"; then
    usermod -aG "$G" "$u"
    say "$u added to $G"
  fi
done

# A first frame folder and project where nothing is there yet, without the
# sample's example rows (ROOT, HUBER with a project that does not exist):
# they have no place in a real installation.
if ((fresh)); then
  "$BIN/make_sample" "$R" >/dev/null
  archiv "DELETE FROM ADMIN"
  say "frame folder $F and project $P/MUSTERSTADT laid out, without the sample's ADMIN rows"
fi

# The program, its template and its collation for SQLite's tools in the
# program folder, root's and writable by nobody else. A newer file goes in
# under a temporary name and is renamed over the old one: a run started
# before keeps the file it started with.
fd_tool own "$V" new-folder root root 0755
put() {
  local from=$1 name=$2 mode=$3 tmp
  if cmp -s "$from" "$V/$name"; then
    chown root:root "$V/$name"
    chmod "$mode" "$V/$name"
    return
  fi
  tmp=$(mktemp "$V/.$name.XXXXXX")
  install -o root -g root -m "$mode" "$from" "$tmp"
  mv -f "$tmp" "$V/$name"
  say "$V/$name installed"
}
put "$BIN/VELDRANO" VELDRANO 0755
put "$BIN/VELDRANO.mdb" VELDRANO.mdb 0644
put "$BIN/vbtext.so" vbtext.so 0644

# BENUTZER, root's before anyone starts: every user makes a folder of their
# own in it, and the sticky bit keeps each from renaming another's.
fd_tool own "$B" new-folder root "$G" 3775

# The program folder and BENUTZER mount points of their own: nobody can
# rename or remove a mount point ("Device or resource busy"), so no member
# can put another folder at their names. Each kept across restarts by a line
# in /etc/fstab, written once. All before the group may write the frame
# folder.
fstab_path() {
  local s=${1//\\/\\134}
  s=${s// /\\040}
  printf '%s' "${s//$'\t'/\\011}"
}
for d in "$V" "$B"; do
  if ! mountpoint -q "$d"; then
    mount --bind "$d" "$d"
    say "$d mounted onto itself"
  fi
  path=$(fstab_path "$d")
  if ! P_="$path" awk '$1 == ENVIRON["P_"] && $2 == ENVIRON["P_"] && $4 ~ /(^|,)bind(,|$)/ { found = 1 }
                      END { exit !found }' /etc/fstab; then
    if [[ -s /etc/fstab ]]; then
      last=$(tail -c 1 /etc/fstab)
      [[ -z "$last" ]] || echo >>/etc/fstab
    fi
    printf '%s %s none bind 0 0\n' "$path" "$path" >>/etc/fstab
    say "line for $d written into /etc/fstab"
  fi
done

# The frame folder's two databases writable by the group: every run writes
# its ADMIN row there and makes and removes the journals of ARCHIV.mdb and
# VORGABE.mdb, also another user's left by a run that was cut off.
fd_tool own "$F/ARCHIV.mdb" file - "$G" 0664
fd_tool own "$F/VORGABE.mdb" file - "$G" 0664

# The project folders and their databases writable by the group (a save puts
# a new file in the project's folder, and the lock file beside the database).
# Only what is not so yet is changed: a save's file being written stays as
# it is, and so does what a member keeps deeper in a project's folder.
fd_tool own "$P" folder root "$G" 2775
fd_tool projects "$P" "$G"

# Each new user's start, as the frame program prepares it.
for u in "${USERS[@]}"; do
  name=${u^^}
  n=$(archiv "SELECT count(*) FROM ADMIN WHERE BENUTZER=$(quote "$name")")
  [[ "$n" == 0 ]] || continue
  [[ -d "$P/$PROJECT" ]] || die "no project folder $P/$PROJECT for $u (PROJECT names the project of new users)"
  BUILD_DIR="$BIN/.." bash scripts/user.sh "$u" "$F" "$P" "$PROJECT" >/dev/null
  say "$u prepared: project $PROJECT, Datenbankpfad $F"
done

# Last, the frame folder writable by the group, without the sticky bit (the
# journals above): only now, with BENUTZER and both mounts in place, so that
# no member can put a program folder or a BENUTZER of their own there first.
fd_tool own "$F" folder root "$G" 2775
say "done: each user starts $V/VELDRANO (logged in afresh where the group is new to them)"
