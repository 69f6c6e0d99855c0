#!/usr/bin/env bash
# Lays out an installation shared by the users of one group, or brings one up
# to date: run as root, again to add users or to install a newer build of the
# program. What each step does, and why, is told in README.md ("Sharing an
# installation"). Everything is looked at before anything changes.
#
#   bash scripts/install.sh FOLDER GROUP USER...
#
# FOLDER/KELSTOR is the frame folder (the users' Datenbankpfad) with the
# program folder VELDRANO, FOLDER/PROJEKTE the folder of the project folders.
# Where neither is there, make_sample lays out a first frame folder and the
# project MUSTERSTADT, without its example ADMIN rows. The users must exist,
# each with a home folder; a user who has an ADMIN row already keeps it and
# the settings as they are (scripts/user.sh points a user elsewhere), and so
# does one whose settings name another installation's frame folder.
#
#   BUILD_DIR   build folder with VELDRANO, VELDRANO.mdb, vbtext.so and
#               make_sample (default: build); keep it for scripts/user.sh
#   PROJECT     the project a new user's row opens (default: MUSTERSTADT);
#               where it is not there, made from the template and given to
#               the group (a user who has a row keeps it)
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
PROJECT_GIVEN=${PROJECT:-}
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

# An argument of a dot command of the sqlite3 shell.
dotarg() {
  local s=${1//\\/\\\\}
  printf '"%s"' "${s//\"/\\\"}"
}

# Owners and rights are changed, and folders looked at, only through the
# descriptor tool beside this script (fdtool.py says why).
fd_tool() { python3 -S "$HERE/fdtool.py" "$@"; }

# Everything is looked at before the first change: a refusal leaves all as
# it was.

# The frame folder stays where it is only where nobody else may write the
# folders it is in.
fd_tool above "$R" look

# Either nothing is there yet, or the frame folder and the projects are.
fresh=1
if [[ -e "$F" || -e "$P" ]]; then
  fresh=0
  for f in "$F" "$P"; do
    [[ -e "$f" ]] || die "$f is missing: the installation in $R is laid out only in part"
  done
fi
# The frame databases and their journal names, never waited on; the program
# folder root's with only root's files in it; each folder in BENUTZER the
# user's its name says.
fd_tool frame "$F"
fd_tool program "$V" "$BIN" look
fd_tool benutzer "$B" "$G" look "${USERS[@]}"

# A new project where PROJECT names one that is not there.
[[ -n "$PROJECT" && "$PROJECT" != . && "$PROJECT" != .. && "$PROJECT" != */* ]] ||
  die "PROJECT names a project folder in $P, not '$PROJECT'"
new_project=0
if [[ -n "$PROJECT_GIVEN" && ! (fresh -eq 1 && "$PROJECT" == MUSTERSTADT) && ! -e "$P/$PROJECT" && ! -L "$P/$PROJECT" ]]; then
  new_project=1
elif [[ -e "$P/$PROJECT" && ! -d "$P/$PROJECT" ]]; then
  die "$P/$PROJECT is no folder"
fi

# The users without an ADMIN row, read through the program's own opens; of
# them, one whose settings name another installation's frame folder is left
# as the user is (scripts/user.sh moves a user on purpose).
NEW=()
for u in "${USERS[@]}"; do
  if ((!fresh)); then
    row=$("$BIN/make_sample" --has-row "$F" "$u") || die "the ADMIN rows in $F/ARCHIV.mdb cannot be read"
    [[ "$row" == row=no ]] || continue
  fi
  if fd_tool settings "$F" "$u"; then
    NEW+=("$u")
  else
    [[ $? -eq 3 ]] || exit 1
  fi
done
if ((${#NEW[@]} && !new_project && !fresh)) && [[ ! -d "$P/$PROJECT" ]]; then
  die "no project folder $P/$PROJECT for ${NEW[0]} (PROJECT names the project of new users)"
fi

# From here on things change.
fd_tool above "$R"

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
# they have no place in a real installation. Nobody but root may write
# there yet.
if ((fresh)); then
  "$BIN/make_sample" "$R" >/dev/null
  sqlite3 -bail -nofollow -cmd ".load $(dotarg "$BIN/vbtext")" "$F/ARCHIV.mdb" "DELETE FROM ADMIN"
  say "frame folder $F and project $P/MUSTERSTADT laid out, without the sample's ADMIN rows"
fi

# The program folder root's and writable by nobody else, held from its
# owner's test on and a mount point of its own before the program, its
# template and its collation for SQLite's tools are written into it; then
# BENUTZER root's (every user makes a folder of their own in it, and the
# sticky bit keeps each from renaming another's), a mount point too, with
# each user's folder. Nobody can rename or remove a mount point ("Device or
# resource busy"), so no member can put another folder at their names.
# All before the group may write the frame folder.
fd_tool program "$V" "$BIN"
fd_tool benutzer "$B" "$G" make "${USERS[@]}"

# The mounts kept across restarts by a line each in /etc/fstab, written once.
fstab_path() {
  local s=${1//\\/\\134}
  s=${s// /\\040}
  printf '%s' "${s//$'\t'/\\011}"
}
for d in "$V" "$B"; do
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
if ((new_project)); then
  fd_tool project "$P" "$PROJECT" "$V/VELDRANO.mdb" "$G"
fi

# Each new user's start, as the frame program prepares it.
for u in "${NEW[@]}"; do
  BUILD_DIR="$BIN/.." bash scripts/user.sh "$u" "$F" "$P" "$PROJECT" >/dev/null
  say "$u prepared: project $PROJECT, Datenbankpfad $F"
done

# Last, the frame folder writable by the group, without the sticky bit (the
# journals above): only now, with BENUTZER and both mounts in place, so that
# no member can put a program folder or a BENUTZER of their own there first.
fd_tool own "$F" folder root "$G" 2775
say "done: each user starts $V/VELDRANO (logged in afresh where the group is new to them)"
