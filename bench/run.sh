#!/usr/bin/env bash
# `make bench`: builds what the benchmarks need, runs them and prints the table of results.
# The raw JSON stays in <build>/bench/results/ for a closer look.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
jobs=${JOBS:-2}
# PAVRIN_BENCH_SMOKE=1: every part once at tiny sizes in a testing build made already (make test's),
# so that no part breaks unseen; its figures mean nothing.
smoke=${PAVRIN_BENCH_SMOKE:-0}
list_counts=(10 100 500)
journal_repetitions=201
if [ "$smoke" = 1 ]; then
  list_counts=(5)
  journal_repetitions=3
  export PAVRIN_BENCH_QUICK=1 PAVRIN_BENCH_SMOKE=1
else
  # A page directory remembered from an older configuration may be gone; the default is taken again then.
  cached_page_dir=$(sed -n 's/^PAVRIN_PAGE_DIR:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
  forget=()
  if [ -n "$cached_page_dir" ] && [ ! -d "$cached_page_dir" ]; then forget=(-UPAVRIN_PAGE_DIR); fi
  cmake -S "$root" -B "$build" "${forget[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAVRIN_TESTING=ON >/dev/null
  cmake --build "$build" -j "$jobs" --target pavrin-app pavrin-fixture-window pavrin-bench-list-windows pavrin-bench-hide-restore pavrin-bench-journal >&2
fi

page_dir=$(sed -n 's/^PAVRIN_PAGE_DIR:PATH=//p' "$build/CMakeCache.txt")
results="$build/bench/results"
[ "$smoke" = 1 ] && results="$build/bench/smoke"
mkdir -p "$results"

# Ahead of other work on a shared machine when allowed; every process measured inherits the same priority.
priority=()
if nice -n -10 true 2>/dev/null; then priority=(nice -n -10); fi

echo "bench: list_windows in process (Xvfb + openbox)" >&2
"${priority[@]}" "$build/bench/pavrin-bench-list-windows" "${list_counts[@]}" >"$results/list_windows.json"

echo "bench: changing commands with and without the change journal (Xvfb + openbox)" >&2
# The journal lives in the runtime directory, a tmpfs in every desktop session; a shell without one
# (CI, ssh) would measure the disk fallback instead, so such a run gets a private tmpfs folder.
journal_runtime=${XDG_RUNTIME_DIR:-}
if [ -z "$journal_runtime" ] && [ -d /dev/shm ]; then
  journal_runtime=$(mktemp -d /dev/shm/pavrin-bench-runtime-XXXXXX)
  trap 'rm -rf "$journal_runtime"' EXIT
fi
XDG_RUNTIME_DIR=$journal_runtime \
  "${priority[@]}" "$build/bench/pavrin-bench-journal" "$journal_repetitions" >"$results/journal.json"

echo "bench: the program through its page, beside MiniBrowser" >&2
PAVRIN_APP="$build/pavrin-app" \
PAVRIN_FIXTURE_WINDOW="$build/tests/pavrin-fixture-window" \
PAVRIN_WEBDRIVER="$(command -v WebKitWebDriver)" \
PAVRIN_BENCH_HIDE_RESTORE="$build/bench/pavrin-bench-hide-restore" \
PAVRIN_PAGE_DIR="$page_dir" \
  "${priority[@]}" node "$root/bench/page_bench.mjs" >"$results/page.json"

echo "bench: lists that follow the desktop, beside MiniBrowser" >&2
PAVRIN_APP="$build/pavrin-app" \
PAVRIN_FIXTURE_WINDOW="$build/tests/pavrin-fixture-window" \
PAVRIN_WEBDRIVER="$(command -v WebKitWebDriver)" \
PAVRIN_PAGE_DIR="$page_dir" \
  "${priority[@]}" node "$root/bench/watch_bench.mjs" >"$results/watch.json"

node "$root/bench/report.mjs" "$results/list_windows.json" "$results/page.json" "$results/journal.json" "$results/watch.json" | tee "$results/table.md"
