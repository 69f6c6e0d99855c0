#!/usr/bin/env bash
# Builds the CAD layer's tests and the CAD export's tests with
# ThreadSanitizer in their own folder and runs them there: the file's text
# made on threads of its own while the page redraws, the entity writer's
# threads, a document that goes or changes while its text is made. Any
# report fails the run.
#
#   BUILD_DIR   build folder (default: build-tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-tsan}
JOBS=${JOBS:-$(nproc)}
GEN=()
command -v ninja >/dev/null && GEN=(-G Ninja)
FLAGS="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B "$BUILD" "${GEN[@]}" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_C_FLAGS="$FLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$BUILD" -j "$JOBS" --target test_cad test_export
cd "$BUILD"
# The tests start the DXF reader as a child process of a process with threads;
# Qt's own libraries are not instrumented (scripts/tsan.supp).
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$PWD/../scripts/tsan.supp"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS" --timeout 900 -LE gallery -R '^(CadTest|ExportTest)\.'
