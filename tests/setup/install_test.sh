#!/usr/bin/env bash
# install_test.sh CMAKE BUILD: the three programs install alike under any
# prefix (the program under the name users see, nothing named menu, dialer
# or time in bin/, desktop entry naming the installed binary, icons, manual
# page, AppStream data, help where the program looks beside its bin/
# folder), and a packager's build configures without the tests, the
# benchmarks or the display tests.
set -euo pipefail
cmake=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# program | shown as | has help
programs=("menu|vantrel|yes" "dialer|ombrel|yes" "time|orvane|no")

for prefix in /usr "/opt/Kelmar suite" "/opt/100%"; do
  root=$work/root
  rm -rf "$root"
  DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "install to $prefix: $(cat "$work/install.log")"
  here=$root$prefix
  for row in "${programs[@]}"; do
    IFS='|' read -r program name help <<<"$row"
    [ -x "$here/bin/$name" ] || fail "$prefix: no bin/$name"
    [ ! -e "$here/bin/$program" ] || fail "$prefix: bin/$program is installed"
    id=org.kelmar.${name^}
    entry=$here/share/applications/$id.desktop
    [ -f "$entry" ] || fail "$prefix: no desktop entry $id.desktop"
    desktop-file-validate "$entry" >"$work/valid" 2>&1 || fail "$entry: $(cat "$work/valid")"
    grep -q "error" "$work/valid" && fail "$entry: $(cat "$work/valid")"
    # Exec holds one quoted word; inside it % is written %%.
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    [ "$exec_line" = "\"${prefix//%/%%}/bin/$name\"" ] ||
      fail "$prefix: $name.desktop runs $exec_line, not the installed $prefix/bin/$name"
    [ "$(sed -n 's/^Icon=//p' "$entry")" = "$id" ] || fail "$prefix: $id.desktop names another icon"
    [ -f "$here/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "$prefix: no icon $id.svg"
    [ -f "$here/share/man/man1/$name.1.gz" ] || fail "$prefix: no manual page $name.1.gz"
    [ -f "$here/share/metainfo/org.kelmar.${name^}.metainfo.xml" ] || fail "$prefix: no AppStream data for $name"
    if [ "$help" = yes ]; then
      [ -f "$here/bin/../share/$name/help/index.html" ] || fail "$prefix: no help for $program beside bin/"
    fi
  done
  echo "ok: installed to $prefix"
done

# A packager's build: no GoogleTest, no Google Benchmark, no tests.
"$cmake" -S "$SRC" -B "$work/packager" -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.log" 2>&1 ||
  fail "configuring without tests: $(cat "$work/configure.log")"
(cd "$work/packager" && ctest -N) | grep -qx "Total Tests: 0" || fail "tests are registered without BUILD_TESTING"
"$cmake" --build "$work/packager" --target bench_time_reply >/dev/null 2>&1 &&
  fail "benchmarks are built without BUILD_TESTING"
echo "ok: configures without tests or benchmarks"

# Without the display tests every other test stays.
"$cmake" -S "$SRC" -B "$work/nodisplay" -DSUITE_BUILD_E2E=OFF >"$work/configure.log" 2>&1 ||
  fail "configuring without display tests: $(cat "$work/configure.log")"
(cd "$work/nodisplay" && ctest -N -L e2e) | grep -qx "Total Tests: 0" || fail "display tests are registered"
(cd "$work/nodisplay" && ctest -N -L unit) | grep -q "Total Tests: [1-9]" || fail "the unit tests went too"
echo "ok: configures without the display tests"
