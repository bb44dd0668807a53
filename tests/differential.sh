#!/usr/bin/env bash
# usage: tests/differential.sh SECONDS [BUILD_DIR] [FIRST_SEED]
# Reads generated term bases in pieces and in one pass for about SECONDS, on seed after seed
# from FIRST_SEED on (by default one taken from the clock, so each run makes new documents),
# with the big_document_tests binary already built in BUILD_DIR (default build-test): it builds
# nothing. Each family's documents of 5 to 50 MB and of a few KB get an equal share of the time;
# each test reads at least one document, and stops after three that read otherwise, and a
# reading that hangs costs its time limit, so a short run may take longer than asked.
# A document that reads otherwise in pieces is kept in the temporary folder (up to 50 MB each)
# and named in the output; BIG_DOCUMENTS_FILE=that-file BUILD_DIR/tests/big_document_tests
# --gtest_filter=BigDocuments.GivenFile reads it every way again. Ends with the number of
# documents read and the minutes taken; exits non-zero when any reading differed or hung.
set -uo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: tests/differential.sh SECONDS [BUILD_DIR] [FIRST_SEED]" >&2
  exit 2
fi
seconds=$1
build=${2:-build-test}
seed=${3:-$(date +%s)}
binary=$build/tests/big_document_tests
if [ ! -x "$binary" ]; then
  echo "$binary is not built: cmake --build $build --target big_document_tests" >&2
  exit 2
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "reading generated term bases for $seconds s, seeds from $seed on"
BIG_DOCUMENTS_SECONDS=$seconds BIG_DOCUMENTS_SEED=$seed "$binary" \
  --gtest_filter='Families/BigDocuments.*' 2>&1 | tee "$log"
status=${PIPESTATUS[0]}

# "[ documents ] 12 documents (lines, small sizes), seeds 1 to 12, 0 read otherwise, 3.1 minutes",
# a line a test.
awk '/^\[ documents \]/ {
       documents += $4; failed += $(NF - 4); minutes += $(NF - 1)
     }
     END {
       printf "%d documents in %.1f minutes, %d read otherwise\n", documents, minutes, failed
     }' "$log"
exit "$status"
