#!/usr/bin/env bash
# Sets up and builds (see setup.sh), builds the demo database and runs the module's
# main job on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${BUILD_DIR:-build}
out=${DEMO_DIR:-$build/demo}
# The demo database stores the hash of the role password; the dialog's session below
# must give the same password, so one is made up for this run when none is set.
export KAVRO_ROLE_PASSWORD="${KAVRO_ROLE_PASSWORD:-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')}"
mkdir -p "$out"
rm -f "$out/demo.db"
"$build/src/tools/kavro-r213" demo-db "$out/demo.db"
"$build/src/tools/kavro-r213" lists --db "$out/demo.db"
# The demo report: company 1, invoiced 04/03/2026, destination CHINA, every order;
# the same run writes it as a spreadsheet.
pages=$("$build/src/tools/kavro-r213" export --db "$out/demo.db" --company 1 --date 04/03/2026 \
          --destination 2 --pdf "$out/demo-report.pdf" --xlsx "$out/demo-report.xlsx")
echo "demo report: $out/demo-report.pdf ($pages pages), spreadsheet: $out/demo-report.xlsx"
# With a display, the report dialog opens on the demo database through the library's
# export, as the suite's host opens it (modal: the script goes on when it is closed).
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "opening the R213 dialog (close it to finish)"
  "$build/src/tools/kavro-c-host" "$build/src/host/libkavro_r213.so" \
    sync "$(printf 'SERVER NAME=sqlite:%s\r\nUSER NAME=KAVRO_DEMO\r\nPASSWORD=demo\r\nDEFAULT COMPANY=1\r\n' \
            "$(realpath "$out/demo.db")")" \
    report 1 exit
fi
