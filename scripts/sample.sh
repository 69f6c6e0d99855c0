#!/usr/bin/env bash
# Lays out the sample installation in SAMPLE_DIR (default: <build>/sample) the
# first time, and only then: a sample that is there already is left as it is,
# with whatever the user saved in it and the working copy of an interrupted
# run. Prints the layout as name=value lines. make_sample must be built.
#
#   BUILD_DIR   build folder (default: build)
#   SAMPLE_DIR  where the sample goes
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(cd "${BUILD_DIR:-build}" && pwd)
SAMPLE=${SAMPLE_DIR:-$BUILD/sample}
# A program folder whose path contains "source" would be a developer run.
if [[ "${SAMPLE,,}" == *source* ]]; then
  SAMPLE="${TMPDIR:-/tmp}/veldrano-sample-$(id -u)"
fi
mkdir -p "$SAMPLE"
SAMPLE=$(cd "$SAMPLE" && pwd)
LAYOUT_FILE="$SAMPLE/layout.txt"

if [[ ! -s "$LAYOUT_FILE" ]]; then
  # The program knows the user by the login name in upper case.
  USER_NAME=$(id -un | tr '[:lower:]' '[:upper:]')
  "$BUILD/bin/make_sample" "$SAMPLE" "$USER_NAME" >"$LAYOUT_FILE.new"
  mv "$LAYOUT_FILE.new" "$LAYOUT_FILE"
fi
printf 'sampleDir=%s\n' "$SAMPLE"
cat "$LAYOUT_FILE"
