#!/usr/bin/env bash
# Prepares one user's start of the program, as the frame program does before
# it starts it: the user's ADMIN row in ARCHIV.mdb of the frame folder (found
# by the login name in upper case, with the project) and the settings value
# "Datenbankpfad" (the frame folder) in the user's settings file.
#
#   bash scripts/user.sh LOGIN FRAME_DIR PROJECTS_DIR PROJECT [EDITOR]
#
# Run it as root for any user, or as that user. Again for the same user, it
# points the row at the project given; the row keeps its editor (BEARBEITER,
# printed on the pages) unless EDITOR is given. A new row's editor is EDITOR,
# else the user's name in upper case. The settings file is the one the
# program reads: $VELDRANO_SETTINGS where set, else KELSTOR/KELSTOR.ini in
# the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config); run by
# root for another user, that user's ~/.config. It is written as that user.
#
#   BUILD_DIR   build folder with make_sample (default: build)
set -euo pipefail

die() {
  echo "user.sh: $*" >&2
  exit 1
}

# Sets Extras\Datenbankpfad of section [KELSTOR] to $1 and keeps every other
# line of the file.
write_settings() {
  local file=${VELDRANO_SETTINGS:-${XDG_CONFIG_HOME:-$HOME/.config}/KELSTOR/KELSTOR.ini}
  local value=${1//\\/\\\\}
  value=${value//\"/\\\"}
  mkdir -p "$(dirname "$file")"
  local tmp
  tmp=$(mktemp "$file.XXXXXX")
  # The line goes through the environment: awk -v would read its backslashes.
  { if [[ -f "$file" ]]; then cat -- "$file"; fi; } | LINE="Extras\\Datenbankpfad=\"$value\"" awk '
    BEGIN { line = ENVIRON["LINE"] }
    /^[ \t]*\[/ {
      if (inside && !done) { print line; done = 1 }
      inside = ($0 == "[KELSTOR]")
      print
      next
    }
    inside && index($0, "Extras\\Datenbankpfad=") == 1 { next }
    { print }
    END {
      if (!done) {
        if (!inside) { if (NR) print ""; print "[KELSTOR]" }
        print line
      }
    }' >"$tmp"
  mv -f "$tmp" "$file"
  echo "$file"
}

[[ $# -eq 4 || $# -eq 5 ]] || die "usage: user.sh LOGIN FRAME_DIR PROJECTS_DIR PROJECT [EDITOR]"
LOGIN=$1 FRAME_DIR=$2 PROJECTS_DIR=$3 PROJECT=$4
getent passwd "$LOGIN" >/dev/null || die "no user '$LOGIN'"
[[ "$FRAME_DIR" == /* && "$PROJECTS_DIR" == /* ]] || die "the frame folder and the projects folder are named in full (from /)"
for v in "$@"; do
  [[ "$v" != *[[:cntrl:]]* ]] || die "a line break or control character in '$v'"
done
[[ -d "$PROJECTS_DIR/$PROJECT" ]] || die "no project folder '$PROJECTS_DIR/$PROJECT'"
SELF=$(id -un)
[[ "$SELF" == "$LOGIN" || $(id -u) -eq 0 ]] || die "run as root or as $LOGIN"

cd "$(dirname "$0")/.."
SAMPLE_TOOL=${BUILD_DIR:-build}/bin/make_sample
[[ -x "$SAMPLE_TOOL" ]] || die "$SAMPLE_TOOL is not built (bash scripts/run.sh builds it)"
USER_NAME=$("$SAMPLE_TOOL" --admin "$FRAME_DIR" "$LOGIN" "$PROJECTS_DIR" "$PROJECT" "${@:5}" | sed -n 's/^user=//p')
echo "ADMIN row of $USER_NAME in $FRAME_DIR/ARCHIV.mdb: project $PROJECTS_DIR/$PROJECT"

if [[ "$SELF" == "$LOGIN" ]]; then
  file=$(write_settings "$FRAME_DIR")
else
  # Written by the user, in the user's own folder, as the user's own file.
  file=$(runuser -u "$LOGIN" -- env -u XDG_CONFIG_HOME -u VELDRANO_SETTINGS \
    bash -c "set -euo pipefail; $(declare -f write_settings); write_settings \"\$1\"" user.sh "$FRAME_DIR")
fi
echo "Datenbankpfad=$FRAME_DIR in $file"
