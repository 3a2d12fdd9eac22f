#!/usr/bin/env bash
# readme_order_test.sh SOURCE_DIR BUILD_DIR: the README's first commands in the README's order on a data
# folder of their own: scripts/demo (which builds only what it names), then the install under a prefix, the
# sqlite3 shell loading the extension and every command of the section "The commands". The demo's targets
# must bring every file the install takes from the build tree, so that the install right after the demo
# works on a fresh build tree too.
set -euo pipefail
source="$1"
build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QVLINK_HOME="$work/home"
mkdir -p "$QVLINK_HOME"

# The targets the demo builds, read from the script itself.
targets="$(sed -n 's/^cmake --build --preset release --target //p' "$source/scripts/demo")"
[ -n "$targets" ] || { echo "scripts/demo names no targets"; exit 1; }
# What they build: every file their commands write with -o (the objects, libraries and programs).
# shellcheck disable=SC2086
built="$(ninja -C "$build" -t commands $targets | grep -oE -- ' -o [^ ]+' | awk '{print $2}' | xargs -n1 basename |
  sort -u)"

(cd "$source" && scripts/demo) >"$work/demo.log" 2>&1 || { cat "$work/demo.log"; exit 1; }
grep -q '收盤價' "$work/demo.log" || { echo "the demo answered no kind 1 command"; cat "$work/demo.log"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
# Every library and program the install copied from the build tree is one the demo's targets build.
missing=0
while IFS= read -r installed; do
  installed="${installed#-- Installing: }"
  installed="${installed#-- Up-to-date: }"
  case "$installed" in "$work/prefix/lib/"*.so* | "$work/prefix/bin/"*) ;; *) continue ;; esac
  [ -L "$installed" ] && continue
  name="$(basename "$installed")"
  if ! grep -qxF "$name" <<<"$built" && ! grep -qxF "${name%%.so*}.so" <<<"$built"; then
    echo "installed but not built by scripts/demo: $name"
    missing=1
  fi
done <"$work/install.log"
[ "$missing" -eq 0 ] || exit 1

# The README's sqlite3 example, on the folder the demo built.
answer="$(sqlite3 "$QVLINK_HOME/database/northwind.db" \
  ".load $build/tools/sqlite_extension/libqvlink_sqlite" \
  "select 股票代號, 收盤價 from sysdbase where 日期 = '20240628' order by 股票代號 limit 3;")"
[ "$(wc -l <<<"$answer")" -eq 3 ] || { echo "the sqlite3 example answered: $answer"; exit 1; }
# Every command of the README's "The commands", on the folder the demo built: each answers (status 0) and
# prints something.
commands="$(awk '/^### The commands/ { inside = 1; next } /^##/ { inside = 0 } inside && /^    qvlink / { sub(/^    /, ""); print }' \
  "$source/README.md")"
[ -n "$commands" ] || { echo "the README has no section The commands"; exit 1; }
while IFS= read -r command; do
  output="$(PATH="$build/apps/qvlink:$PATH" bash -c "$command" 2>&1)" ||
    { echo "README command failed: $command"; echo "$output"; exit 1; }
  [ -n "$output" ] || { echo "README command printed nothing: $command"; exit 1; }
done <<<"$commands"
echo "README order: demo, install, sqlite3 example and the commands work"
