#!/usr/bin/env bash
# Builds the Debian package kavro-r213_<version>_<arch>.deb from the normal build
# (build/, never a sanitizer build), then proves it: unpacked into a temporary root
# (dpkg-deb -x), its own kavro-r213 builds a demo database and exports the demo
# report as PDF and spreadsheet, and a host loads its libkavro_r213.so — with
# nothing of the build tree (no RUNPATH, no build paths, no LD_LIBRARY_PATH).
# lintian must report no error.
# Run after scripts/setup.sh (.ci/run runs it after scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS

fail() { echo "package.sh: $*" >&2; exit 1; }

packages=(dpkg-dev file lintian help2man binutils poppler-utils)
bash scripts/apt-install.sh "${packages[@]}"

build=build
[[ -f $build/CMakeCache.txt ]] || fail "no $build/: run scripts/setup.sh first"
# The package lays the files out under /usr (the module in /usr/lib/<multiarch>) and
# carries the manual page.
cmake -S . -B "$build" -DCMAKE_INSTALL_PREFIX=/usr -DKAVRO_MAN_PAGE=ON >/dev/null
cmake --build "$build" -j2   # CI has two cores; so does the shared machine

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
deb=$build/kavro-r213_${version}_${arch}.deb
rm -f "$deb"
(cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1 || { cat "$build/cpack.log" >&2; fail "cpack failed"; }
[[ -f $deb ]] || fail "cpack wrote no $deb"
echo "package.sh: $deb ($(du -k "$deb" | cut -f1) KiB)"
dpkg-deb -f "$deb" Package Version Architecture Depends

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

# Everything in its place.
tool=$root/usr/bin/kavro-r213
module=$root/usr/lib/$multiarch/kavro/modules/libkavro_r213.so
for f in "$tool" "$module" "$root/usr/share/kavro-r213/schema.sql" "$root/usr/share/kavro-r213/postgres.sql" \
         "$root/usr/share/doc/kavro-r213/README.md" "$root/usr/share/doc/kavro-r213/copyright" \
         "$root/usr/share/doc/kavro-r213/changelog.gz" "$root/usr/share/man/man1/kavro-r213.1.gz"; do
  [[ -f $f ]] || fail "the package lacks ${f#"$root"}"
done

# Nothing points back at the build: no RUNPATH, no build or source folder inside.
for f in "$tool" "$module"; do
  if readelf -d "$f" | grep -E 'RPATH|RUNPATH'; then fail "${f#"$root"} carries a run-time search path"; fi
  if strings "$f" | grep -F -e "$PWD" -e "$(realpath "$build")"; then fail "${f#"$root"} names the build tree"; fi
  if ldd "$f" | grep 'not found'; then fail "${f#"$root"} needs a library that is not installed"; fi
done

# The unpacked tool works as installed, with a clean environment.
run() {
  env -i PATH=/usr/bin:/bin HOME="$root/home" XDG_RUNTIME_DIR="$root/runtime" LANG=C.UTF-8 \
    KAVRO_ROLE_PASSWORD="$role" "$@"
}
role=package-check-$RANDOM$RANDOM
mkdir -p "$root/home" "$root/runtime"
chmod 700 "$root/runtime"
[[ $(run "$tool" --version | head -1) == "kavro-r213 $version" ]] || fail "kavro-r213 --version does not say $version"
run "$tool" demo-db "$root/demo.db" >/dev/null
pages=$(run "$tool" export --db "$root/demo.db" --company 1 --date 04/03/2026 --destination 2 \
          --pdf "$root/demo-report.pdf" --xlsx "$root/demo-report.xlsx")
[[ $pages == 13 ]] || fail "the demo report has $pages pages, not 13"
text=$(pdftotext -layout "$root/demo-report.pdf" -) || fail "pdftotext cannot read the demo report"
grep -q 'RELATÓRIO DE PRÉ-EMBARQUE' <<<"$text" || fail "the demo report's title is missing from its text"
file -b "$root/demo-report.xlsx" | grep -q 'Excel 2007' || fail "the demo report's spreadsheet is no Excel file"
echo "package.sh: the unpacked kavro-r213 exported the demo report ($pages pages) and its spreadsheet"

# A host loads the unpacked module and drives its exports on the demo database.
block=$'SERVER NAME=sqlite:'"$root/demo.db"$'\r\nUSER NAME=KAVRO_DEMO\r\nPASSWORD=x\r\nDEFAULT COMPANY=1\r\n'
errors=$(run QT_QPA_PLATFORM=offscreen "$build/src/tools/kavro-c-host" "$module" sync "$block" empresa 3 exit unload 2>&1 >/dev/null) \
  || fail "the host failed with the unpacked module: $errors"
[[ -z $errors ]] || fail "the unpacked module reported: $errors"
echo "package.sh: a host loaded the unpacked module and drove its exports"

# The manual page reads as one.
zcat "$root/usr/share/man/man1/kavro-r213.1.gz" | grep -q '^\.SS "Commands:"' || fail "the manual page has no list of commands"

# lintian: no errors; its warnings are listed in the README.
lintian_out=$build/lintian.txt
lintian --allow-root --fail-on error --display-info "$deb" >"$lintian_out" 2>&1 || { cat "$lintian_out" >&2; fail "lintian reports errors"; }
echo "package.sh: lintian: $(grep -c '^E:' "$lintian_out" || true) errors, $(grep -c '^W:' "$lintian_out" || true) warnings, $(grep -c '^I:' "$lintian_out" || true) notes"
sed 's/^/  /' "$lintian_out"
echo "package.sh: done in $((SECONDS - started)) s"
