#!/usr/bin/env bash
# Prepares one user's start of the program, as the frame program does before
# it starts it: the user's ADMIN row in ARCHIV.mdb of the frame folder (found
# by the login name in upper case, with the project) and the settings value
# "Datenbankpfad" (the frame folder) in the user's settings file.
#
#   bash scripts/user.sh LOGIN FRAME_DIR PROJECTS_DIR PROJECT [EDITOR]
#   bash scripts/user.sh --remove LOGIN FRAME_DIR
#
# Run it as root for any user, or as that user. Again for the same user, it
# points the row at the project given; the row keeps its editor (BEARBEITER,
# printed on the pages) unless EDITOR is given. A new row's editor is EDITOR,
# else the user's name in upper case. The settings file is the one the
# program reads: $VELDRANO_SETTINGS where set, else KELSTOR/KELSTOR.ini in
# the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config); run by
# root for another user, that user's ~/.config. It is read and written as
# that user, read through a descriptor that follows no link and waits on no
# FIFO: anything but a file there ends the command, named. Run by root, the
# row is written with no more rights than a member of the group (the frame
# folder's) has.
#
# With --remove (as root, while the user has no run open): the user's ADMIN
# row, once nothing stands at a journal name of ARCHIV.mdb (a journal there
# is a run's, or a member's whose super-journal name would have SQLite
# delete that file), then the user's folder in BENUTZER (with any work not
# saved), as the user, and the user's membership of the frame folder's
# group; each step said.
#
#   BUILD_DIR   build folder with make_sample (default: build)
set -euo pipefail
command -v python3 >/dev/null || { echo "user.sh: python3 is not installed (apt-get install python3)" >&2; exit 1; }
cd "$(dirname "$0")/.."
if [[ ${1:-} == --remove ]]; then
  [[ $# -eq 3 ]] || { echo "usage: user.sh --remove LOGIN FRAME_DIR" >&2; exit 1; }
  exec python3 -S scripts/fdtool.py remove-user "${BUILD_DIR:-build}" "$2" "$3"
fi
[[ $# -eq 4 || $# -eq 5 ]] || { echo "usage: user.sh LOGIN FRAME_DIR PROJECTS_DIR PROJECT [EDITOR]" >&2; exit 1; }
exec python3 -S scripts/fdtool.py user "${BUILD_DIR:-build}" "$@"
