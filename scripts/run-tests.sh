#!/usr/bin/env bash
# Builds with warnings as errors and runs every test, fuzzes the daemon's
# request path, the received stream and the bytes before an encrypted
# conversation's handshake for a while, then builds again with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test again
# (so CTest's summary is the last thing printed).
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

# libFuzzer for a bounded time each, where clang is at hand: the daemon's
# request path, the received stream on its way into a pane, then the bytes
# a peer sends before the handshake of an encrypted conversation is done.
fuzz() {
  local target=$1 seconds=$2 seeds=$3; shift 3
  echo "== fuzzing $target for $seconds s =="
  rm -rf "build-fuzz/$target-corpus" "build-fuzz/$target-seeds"
  mkdir -p "build-fuzz/$target-corpus"
  python3 "$seeds" "build-fuzz/$target-seeds"
  if (cd build-fuzz && "./tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=4096 -print_final_stats=1 "$@" "$target-corpus" "$target-seeds" \
        > "$target.log" 2>&1); then
    grep -E "^#[0-9]+[[:space:]]+DONE|^Done [0-9]+ runs" "build-fuzz/$target.log" || true
  else
    tail -n 60 "build-fuzz/$target.log"
    echo "$target found a failing input (kept in build-fuzz/)" >&2
    exit 1
  fi
}
if command -v clang++ > /dev/null; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DZK_FUZZ=ON -DZK_SANITIZE=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz_request_path fuzz_stream_decoder \
    fuzz_tls_handshake
  fuzz fuzz_request_path "${ZK_FUZZ_SECONDS:-60}" tests/fuzz/make_seeds.py
  # The panes lay text out with Qt's fonts, whose caches fontconfig keeps.
  LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp \
    fuzz fuzz_stream_decoder "${ZK_STREAM_FUZZ_SECONDS:-30}" tests/fuzz/make_stream_seeds.py \
    -dict=../tests/fuzz/stream_decoder.dict
  fuzz fuzz_tls_handshake "${ZK_TLS_FUZZ_SECONDS:-20}" tests/fuzz/make_tls_seeds.py
else
  echo "== clang++ is not installed: the fuzz targets are not run =="
fi

echo "== again under AddressSanitizer and UndefinedBehaviorSanitizer =="
ASAN_OPTIONS=detect_leaks=1 run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DZK_SANITIZE=ON
