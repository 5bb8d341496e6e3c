#!/usr/bin/env bash
# Sets up and builds (see setup.sh), builds the demo database and runs the module's
# main job on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${BUILD_DIR:-build}
out=${DEMO_DIR:-$build/demo}
mkdir -p "$out"
rm -f "$out/demo.db"
"$build/src/tools/kavro-r213" demo-db "$out/demo.db"
"$build/src/tools/kavro-r213" lists --db "$out/demo.db"
# The demo report: company 1, invoiced 04/03/2026, destination CHINA, every order.
pages=$("$build/src/tools/kavro-r213" export --db "$out/demo.db" --company 1 --date 04/03/2026 \
          --destination 2 --pdf "$out/demo-report.pdf")
echo "demo report: $out/demo-report.pdf ($pages pages)"
