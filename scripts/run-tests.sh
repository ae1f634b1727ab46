#!/usr/bin/env bash
# Builds with warnings as errors and runs every test, fuzzes the daemon's
# request path for a while, then builds again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test again (so CTest's summary
# is the last thing printed).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)} # make test JOBS=N

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DZK_WERROR=ON "$@" > /dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

export TZ=UTC
# The peer tests skip ("no talk peers") when scripts/install-peers.sh has not
# run; this command installs them first, so here their absence is a failure.
export ZK_REQUIRE_PEERS=1
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The daemon's request path under libFuzzer for a bounded time, where clang is at hand.
if command -v clang++ > /dev/null; then
  seconds=${ZK_FUZZ_SECONDS:-60}
  echo "== fuzzing the daemon's request path for $seconds s =="
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DZK_FUZZ=ON -DZK_SANITIZE=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz_request_path
  rm -rf build-fuzz/fuzz-corpus build-fuzz/fuzz-seeds
  mkdir -p build-fuzz/fuzz-corpus
  python3 tests/fuzz/make_seeds.py build-fuzz/fuzz-seeds
  if (cd build-fuzz && ./tests/fuzz/fuzz_request_path -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=4096 -print_final_stats=1 fuzz-corpus fuzz-seeds > fuzz.log 2>&1); then
    grep -E "^#[0-9]+[[:space:]]+DONE|^Done [0-9]+ runs" build-fuzz/fuzz.log || true
  else
    tail -n 60 build-fuzz/fuzz.log
    echo "the fuzz target found a failing input (kept in build-fuzz/)" >&2
    exit 1
  fi
else
  echo "== clang++ is not installed: the request path's fuzz target is not run =="
fi

echo "== again under AddressSanitizer and UndefinedBehaviorSanitizer =="
ASAN_OPTIONS=detect_leaks=1 run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DZK_SANITIZE=ON
