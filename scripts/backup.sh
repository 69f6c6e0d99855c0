#!/usr/bin/env bash
# Backs up every database of an installation while users work, as root (from
# cron too: no question, one line per problem on stderr).
#
#   bash scripts/backup.sh FOLDER DEST
#
# FOLDER is the installation install.sh laid out (FOLDER/KELSTOR with
# ARCHIV.mdb and VORGABE.mdb, FOLDER/PROJEKTE/<project>/*.mdb). Each database
# is copied by SQLite's online backup under SQLite's lock, with the rights of
# a member at most (the user nobody and the installation's group), into a
# new folder in DEST named by date and time, with the installation's layout
# below it. DEST and every folder above it must be root's and writable by
# nobody else; what is written there is root's, folders 0700, files 0600. A
# file that is not a regular file, or a database with anything but a regular
# file of one name at a journal's name, is named and left out, as is one
# another program held with SQLite's lock for the whole wait (one bound of
# 30 s for all); a folder of which nothing was copied is not kept. Nothing
# is read or made through a link, nor waited on (a FIFO): the descriptor
# tool beside this script says how.
#
# Status 0: every database copied; 1: a database left out (the rest
# copied), or the command stopped before it copied anything; each named on
# stderr.
set -euo pipefail
umask 077

die() {
  echo "backup.sh: $*" >&2
  exit 1
}

[[ $# -eq 2 ]] || die "usage: backup.sh FOLDER DEST"
[[ $EUID -eq 0 ]] || die "run as root"
for v in "$@"; do
  [[ "$v" == /* ]] || die "'$v': name the folder in full (from /)"
  [[ "$v" != *[[:cntrl:]]* ]] || die "a line break or control character in '$v'"
done
command -v python3 >/dev/null || die "python3 is not installed (apt-get install python3)"
exec python3 -I "$(dirname "$0")/fdtool.py" backup "${1%/}" "${2%/}"
