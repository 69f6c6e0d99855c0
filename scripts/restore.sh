#!/usr/bin/env bash
# Puts a backed-up database back at its place in the installation while
# users work, as root.
#
#   bash scripts/restore.sh BACKUP DATABASE
#
# BACKUP is the file backup.sh wrote (DEST/<date>/PROJEKTE/MUSTERSTADT/
# VELDRANO.mdb); DATABASE its place: FOLDER/KELSTOR/ARCHIV.mdb or
# VORGABE.mdb, or FOLDER/PROJEKTE/<project>/ with VELDRANO.mdb or a sibling
# database. The backup is checked first, with the rights of a member at
# most, as the program checks a database of that kind (SQLite's integrity
# check with the program's collation from the installation's program
# folder, the tables and columns the program reads); a damaged one, or one
# of another kind, is refused. It is then written into a folder of root's
# alone made in the database's folder, given the installation's group and
# mode 0664, and moved from there over the database under the project's
# lock and SQLite's, as a save lands; a save landing meanwhile is waited
# for. All waits share one bound (30 s). A run that has the project open
# finds the project database changed at its next save and asks; a sibling
# or frame database is replaced without a question.
#
# Status 0: restored; 1: nothing restored (the message says why); 2:
# restored, but a journal beside the database could not be removed (named).
#
#   BUILD_DIR   build folder with make_sample (default: build), whose
#               databases tell what the program reads of each kind
set -euo pipefail
umask 077

die() {
  echo "restore.sh: $*" >&2
  exit 1
}

[[ $# -eq 2 ]] || die "usage: restore.sh BACKUP DATABASE"
[[ $EUID -eq 0 ]] || die "run as root"
for v in "$@"; do
  [[ "$v" == /* ]] || die "'$v': name the file in full (from /)"
  [[ "$v" != *[[:cntrl:]]* ]] || die "a line break or control character in '$v'"
done
command -v python3 >/dev/null || die "python3 is not installed (apt-get install python3)"
cd "$(dirname "$0")/.."
SAMPLE_TOOL=$(cd "${BUILD_DIR:-build}/bin" 2>/dev/null && pwd)/make_sample
[[ -x "$SAMPLE_TOOL" ]] || die "$SAMPLE_TOOL is not built (cmake --build build --target make_sample)"
exec python3 -I scripts/fdtool.py restore "$1" "$2" "$SAMPLE_TOOL"
