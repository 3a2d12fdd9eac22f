#!/usr/bin/env bash
# Whole processes side by side: `qvlink execute` of one kind "1" command against the sqlite3 shell running
# a SELECT over the same rows on the same database files, and the start-up of a program linked to
# libqvlink.so against one linked to SQLite alone (and, for scale, one linked to SQLite and the C++ runtime,
# which any C++ library loads). Runs are interleaved (one of each, N times) and the
# medians of wall time and of CPU time (user and system) compared, so that a change of machine load
# touches both sides alike. Then the peak memory of a large result written as CSV, as a table and as JSON
# against that of a program that only holds the same result's recordset (one run each).
#   bench/process_compare.sh [BUILD_DIR] [RUNS]     (default build/release, 40 runs)
# It uses $QVLINK_HOME (a temporary home when unset) and builds the small sample database there when it
# is missing. The shell loads the engine's extension (its collation and functions, as the engine's own
# connection has them) and leaves the files as it found them (no checkpoint when it closes: it only reads).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
runs="${2:-40}"
qvlink="$build/apps/qvlink/qvlink"
extension="$(realpath "$build/tools/sqlite_extension/libqvlink_sqlite.so")"
command -v sqlite3 >/dev/null || { echo "sqlite3 is missing: scripts/setup installs it" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QVLINK_HOME="${QVLINK_HOME:-$work/home}"
[ -f "$QVLINK_HOME/database/northwind.db" ] || "$qvlink" sample-db >/dev/null
cat >"$work/empty_qvlink.cpp" <<'CPP'
#include "qvlink/version.h"
int main() { return qv::LibraryVersion()[0] == '\0' ? 1 : 0; }
CPP
cat >"$work/empty_sqlite.c" <<'C'
#include <sqlite3.h>
int main(void) { return sqlite3_libversion_number() > 0 ? 0 : 1; }
C
cat >"$work/hold_result.cpp" <<'CPP'
#include <string>
#include "qvlink/qv_connection.h"
// Runs the kind "1" command argv[1] and holds its recordset to the end without writing it.
int main(int, char** argv) {
    qv::QvConnection connection;
    std::string kind = "1";
    const auto recordset = connection.QvExecute(kind, argv[1]);
    return recordset && recordset->RecordCount() > 0 ? 0 : 1;
}
CPP
for program in empty_qvlink hold_result; do
    g++ -std=c++20 -O2 -Iinclude "$work/$program.cpp" -o "$work/$program" -L"$build/src" -lqvlink \
        -Wl,-rpath,"$(realpath "$build/src")"
done
gcc -O2 "$work/empty_sqlite.c" -o "$work/empty_sqlite" -lsqlite3
# The same C program made to load the C++ runtime too: the least start-up any C++ library can reach.
gcc -O2 "$work/empty_sqlite.c" -o "$work/empty_sqlite_cxx" -Wl,--no-as-needed -lsqlite3 -lstdc++ -Wl,--as-needed

# Runs each command (NAME COMMAND... :: NAME COMMAND... ::) RUNS times, interleaved, its output discarded,
# and writes per command one line: its name, then the median wall time and the median CPU time in
# seconds, then its largest resident set in kilobytes.
measure() {
    python3 - "$@" <<'PY'
import os, statistics, sys, time
runs, commands, current = int(sys.argv[1]), [], []
for argument in sys.argv[2:] + ["::"]:
    if argument == "::":
        commands.append(current)
        current = []
    else:
        current.append(argument)
commands = [c for c in commands if c]
wall = [[] for _ in commands]
cpu = [[] for _ in commands]
peak = [0 for _ in commands]
null = os.open(os.devnull, os.O_WRONLY)
quiet = [(os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)]
for _ in range(runs):
    for i, (name, *command) in enumerate(commands):
        start = time.perf_counter()
        pid = os.posix_spawn(command[0], command, os.environ, file_actions=quiet)
        _, status, usage = os.wait4(pid, 0)
        wall[i].append(time.perf_counter() - start)
        cpu[i].append(usage.ru_utime + usage.ru_stime)
        peak[i] = max(peak[i], usage.ru_maxrss)
        if status != 0:
            sys.exit(f"{name} failed: {' '.join(command)}")
for i, (name, *_) in enumerate(commands):
    print(name, statistics.median(wall[i]), statistics.median(cpu[i]), peak[i])
PY
}

# Prints the comparison of the commands named $2 (library) and $3 (floor) from measure's lines in $1.
compare() {
    awk -v a="$2" -v b="$3" -v title="$4" '
        $1 == a { aw = $2; ac = $3 } $1 == b { bw = $2; bc = $3 }
        END {
            printf "%-36s wall %8.2f ms %8.2f ms  ratio %.2f\n", title, aw * 1000, bw * 1000, aw / bw
            printf "%-36s CPU  %8.2f ms %8.2f ms  ratio %.2f\n", "", ac * 1000, bc * 1000, ac / bc
        }' "$1"
}

query="select top 100 收盤價, 成交量 from 日收盤表排行 where 收盤價 > 0 order by 成交量, 收盤價"
floor_query="select 收盤價, 成交量 from sysdbase where 收盤價 > 0 order by 成交量, 收盤價 limit 100"
measure "$runs" \
    execute "$(realpath "$qvlink")" --format csv execute 1 "$query" :: \
    shell "$(command -v sqlite3)" -csv -cmd ".load $extension" -cmd ".dbconfig no_ckpt_on_close on" \
    "$QVLINK_HOME/database/northwind.db" "$floor_query" :: \
    start_qvlink "$work/empty_qvlink" :: \
    start_sqlite "$work/empty_sqlite" :: \
    start_sqlite_cxx "$work/empty_sqlite_cxx" >"$work/times"
echo "medians of $runs interleaved runs               library     floor"
compare "$work/times" execute shell "qvlink execute vs sqlite3 shell"
compare "$work/times" start_qvlink start_sqlite "start-up: libqvlink vs libsqlite3"
compare "$work/times" start_sqlite_cxx start_sqlite "start-up: +libstdc++ vs libsqlite3"

# About 1.5 million rows of three numbers on the small sample: every row against the 77 of lowest volume.
large="select a.收盤價, a.成交量, b.成交量 from 日收盤表排行 a, 日收盤表排行 b where b.成交量 < 200"
rows=$("$qvlink" --format csv execute 1 "$large" | tail -n +2 | wc -l)
measure 1 held "$work/hold_result" "$large" :: \
    csv "$(realpath "$qvlink")" --format csv execute 1 "$large" :: \
    table "$(realpath "$qvlink")" --format table execute 1 "$large" :: \
    json "$(realpath "$qvlink")" --format json execute 1 "$large" >"$work/memory"
echo "peak memory of a $rows-row result               written     held"
awk '$1 == "held" { held = $4 } $1 != "held" { written[$1] = $4 }
    END { for (f in written) printf "qvlink --format %-20s     %8.1f MB %8.1f MB  ratio %.2f\n", f, written[f] / 1024, held / 1024, written[f] / held }' \
    "$work/memory" | sort
