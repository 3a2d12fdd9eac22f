#!/usr/bin/env bash
# install_client_test.sh BUILD_DIR SOURCE_DIR [CLIENT_FLAGS]: installs the build into a temporary prefix and
# builds the README's client program against it, through find_package(qvlink) and through pkg-config, and
# runs both on the sample database the installed host program builds; then that program zips and writes a
# workbook through the modules installed beside the library. CLIENT_FLAGS are compiler flags the client
# needs besides (the sanitizer flags of a sanitized build).
set -euo pipefail
build="$1"
source="$2"
client_flags="${3:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in lib/libqvlink.so include/qvlink/qv_connection.h lib/cmake/qvlink/qvlinkConfig.cmake \
            lib/pkgconfig/qvlink.pc bin/qvlink lib/libqvlink_sqlite.so lib/libqvlink_http.so lib/libqvlink_zip.so \
            lib/libqvlink_xlsx.so lib/libqvlink_unicode.so lib/libqvlink_odbc.so; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done

mkdir -p "$work/client"
# The README's whole client program, as the README prints it.
awk '/^```cpp$/ { inside = 1; next } /^```$/ { inside = 0 } inside' "$source/README.md" >"$work/client/main.cpp"
[ -s "$work/client/main.cpp" ] || { echo "the README holds no client program"; exit 1; }
cat > "$work/client/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(qvlink_client LANGUAGES CXX)
find_package(qvlink REQUIRED)
add_executable(client main.cpp)
target_link_libraries(client PRIVATE qvlink::qvlink)
CMAKE
cmake -S "$work/client" -B "$work/client-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="$client_flags" >/dev/null
cmake --build "$work/client-build" >/dev/null

PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --exists qvlink
# shellcheck disable=SC2046
g++ -std=c++20 $client_flags "$work/client/main.cpp" -o "$work/client-pc" \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs qvlink) -Wl,-rpath,"$prefix/lib"
"$prefix/bin/qvlink" --version

# The sample database's settings archive is zipped, and the back-test's workbook written, by the modules
# the installed library loads from its own folder.
export QVLINK_HOME="$work/home"
mkdir -p "$QVLINK_HOME"
"$prefix/bin/qvlink" sample-db >/dev/null
# Both builds of the client print the three highest closes of the day.
for client in "$work/client-build/client" "$work/client-pc"; do
  closes="$("$client")" || { echo "$client failed"; exit 1; }
  [ "$(wc -l <<<"$closes")" -eq 3 ] || { echo "$client printed: $closes"; exit 1; }
  grep -q '^2454 ' <<<"$closes" || { echo "$client printed: $closes"; exit 1; }
done
"$prefix/bin/qvlink" backtest S00140 --workbook "$work/S00140.xlsx" >/dev/null
/usr/bin/python3 -c 'import openpyxl, sys; sys.exit("記錄表" not in openpyxl.load_workbook(sys.argv[1]).sheetnames)' \
  "$work/S00140.xlsx"
# Without its module the save fails with the reason, and the program ends normally.
rm "$prefix/lib/libqvlink_xlsx.so"
status=0
output="$("$prefix/bin/qvlink" backtest S00140 --workbook "$work/again.xlsx" 2>&1)" || status=$?
[ "$status" -eq 1 ] || { echo "backtest without the workbook module ended with $status: $output"; exit 1; }
grep -q "活頁簿的寫入模組無法載入（libqvlink_xlsx.so" <<<"$output" ||
  { echo "no reason given: $output"; exit 1; }
[ ! -e "$work/again.xlsx" ] || { echo "a workbook was written without the module"; exit 1; }
