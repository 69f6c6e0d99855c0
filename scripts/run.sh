#!/usr/bin/env bash
# Builds the program, lays out the sample installation and starts VELDRANO on
# the sample project, the way the frame program would: the settings entry
# "Datenbankpfad" names the frame folder, the user's ADMIN row names the
# project. Extra arguments go to the program.
#
#   BUILD_DIR   build folder (default: build)
#   SAMPLE_DIR  where the sample goes (default: <build>/sample); rebuilt at every run
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)

cmake -S . -B "$BUILD" "${GEN[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target VELDRANO make_sample -j "$JOBS"
BUILD=$(cd "$BUILD" && pwd)

SAMPLE=${SAMPLE_DIR:-$BUILD/sample}
# A program folder whose path contains "source" would be a developer run.
if [[ "${SAMPLE,,}" == *source* ]]; then
  SAMPLE="${TMPDIR:-/tmp}/veldrano-sample-$(id -u)"
fi
mkdir -p "$SAMPLE"
SAMPLE=$(cd "$SAMPLE" && pwd)

# The program knows the user by the login name in upper case.
USER_NAME=$(id -un | tr '[:lower:]' '[:upper:]')
LAYOUT=$("$BUILD/bin/make_sample" "$SAMPLE" "$USER_NAME")
value() { printf '%s\n' "$LAYOUT" | sed -n "s/^$1=//p"; }
FRAME_DIR=$(value frameDir)
PROGRAM_DIR=$(value programDir)

# The program folder holds the executable and the empty template (written by
# make_sample); the frame program would sit in its parent folder.
cp "$BUILD/bin/VELDRANO" "$PROGRAM_DIR/VELDRANO"

# The settings store of this run, so the user's own is left alone.
SETTINGS="$SAMPLE/KELSTOR.ini"
escaped=${FRAME_DIR//\\/\\\\}
escaped=${escaped//\"/\\\"}
printf '[KELSTOR]\nExtras\\Datenbankpfad="%s"\n' "$escaped" >"$SETTINGS"
export VELDRANO_SETTINGS="$SETTINGS"

echo "run: project $(value project) in $(value projectsDir), user $USER_NAME"
exec "$PROGRAM_DIR/VELDRANO" "$@"
