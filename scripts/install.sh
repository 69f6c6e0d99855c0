#!/usr/bin/env bash
# Lays out an installation shared by the users of one group, or brings one up
# to date: run as root, again to add users or to install a newer build of the
# program. What each step does, and why, is told in README.md ("Sharing an
# installation"). Everything is looked at before anything changes: the looks
# and then the changes are one plan, install() in scripts/fdtool.py, run in
# one process.
#
#   bash scripts/install.sh FOLDER GROUP USER...
#
# FOLDER/KELSTOR is the frame folder (the users' Datenbankpfad) with the
# program folder VELDRANO, FOLDER/PROJEKTE the folder of the project folders.
# Where neither is there, make_sample lays out a first frame folder and the
# project MUSTERSTADT, without its example ADMIN rows. The users must exist,
# each with a home folder; a user who has an ADMIN row already keeps it and
# the settings as they are (scripts/user.sh points a user elsewhere), and so
# does one whose settings name another installation's frame folder (who gets
# no folder in BENUTZER either).
#
#   BUILD_DIR   build folder with VELDRANO, VELDRANO.mdb, vbtext.so and
#               make_sample (default: build); keep it for scripts/user.sh
#   PROJECT     the project a new user's row opens (default: MUSTERSTADT);
#               where it is not there, made from the template and given to
#               the group (a user who has a row keeps it); a folder there
#               that is not root's stops the command
set -euo pipefail
umask 022
[[ $EUID -eq 0 ]] || { echo "install.sh: run as root" >&2; exit 1; }
command -v python3 >/dev/null || { echo "install.sh: python3 is not installed (apt-get install python3)" >&2; exit 1; }
cd "$(dirname "$0")/.."
exec python3 -S scripts/fdtool.py install "${BUILD_DIR:-build}" "$@"
