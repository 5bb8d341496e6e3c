#!/usr/bin/env bash
# The benchmark: builds the module in Release, makes three demo databases (one
# plant's share of --scale 2 with 24 products of its export catalogue,
# --scale 2, --scale 10: about 34 thousand, 210 thousand and 1.1 million
# cartons; the demo report grows with them, about 36, 350 and 3000 pages) and
# runs the whole report headless to PDF on each, against the plain-SQLite and
# bare-QPdfWriter limits. Prints the table and writes bench/results.json.
#
#   BENCH_BUILD_DIR   build folder (default build-bench)
#   BENCH_REPS        runs per measurement, the best counts (default 5)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

packages=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6sql6-sqlite libsqlite3-dev libgl-dev libqpdf-dev qpdf poppler-utils
          libxlsxwriter-dev
          postgresql-15 libpq-dev libssl-dev openssl
          fonts-liberation2 fontconfig)
bash scripts/apt-install.sh "${packages[@]}"

build=${BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target kavro-r213 kavro-bench -j"$(nproc)"

r213="$build/src/tools/kavro-r213"
bench="$build/bench/kavro-bench"
data="$build/bench-data"
mkdir -p "$data"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
export KAVRO_ROLE_PASSWORD=${KAVRO_ROLE_PASSWORD:-$(head -c 18 /dev/urandom | base64)}

# A database is made again when the generator is newer than it.
for scale in 2 10; do
  db="$data/demo-$scale.db"
  if [[ ! -f "$db" || "$r213" -nt "$db" ]]; then
    rm -f "$db"
    "$r213" demo-db "$db" --scale "$scale" >&2
  fi
done
if [[ ! -f "$data/plant-2.db" || "$data/demo-2.db" -nt "$data/plant-2.db" || "$bench" -nt "$data/plant-2.db" ]]; then
  "$bench" company-db "$data/demo-2.db" "$data/plant-2.db" --company 1 --market-products 24
fi

"$bench" run --reps "${BENCH_REPS:-5}" --work "$data/runs" --out "$root/bench/results.json" \
  "$data/plant-2.db" "$data/demo-2.db" "$data/demo-10.db" | tee "$data/results.md"

# Outline nodes, PDF bookmarks and text search on the largest report.
"$bench" outline-search --db "$data/demo-10.db" --reps "${BENCH_REPS:-5}" --work "$data/runs" \
  --result "$root/bench/results-outline-search.json"
cat "$root/bench/results-outline-search.json"

# The spreadsheet beside the PDF and the archival PDF, on the largest report.
"$bench" sheet --db "$data/demo-10.db" --reps "${BENCH_REPS:-5}" --work "$data/runs" \
  --result "$root/bench/results-sheet.json"
cat "$root/bench/results-sheet.json"

# The export on both cores: "export wall/CPU" of the largest report (the pages
# drawn in parts on worker threads, against one thread) and the preview's
# first page.
"$bench" export --db "$data/demo-10.db" --reps "${BENCH_REPS:-5}" --work "$data/runs" \
  --result "$root/bench/results-export.json"

# The server column: the same three databases on a throwaway PostgreSQL cluster
# (scripts/pg-cluster.sh), the data part through the module's server engine and
# the six statements in plain PostgreSQL on the same server. BENCH_SERVER=0 skips it.
if [[ ${BENCH_SERVER:-1} == 1 ]]; then
  server_work=$(mktemp -d)
  trap 'bash "$root/scripts/pg-cluster.sh" stop "$server_work/cluster.env" >/dev/null; rm -rf "$server_work"' EXIT
  bash "$root/scripts/pg-cluster.sh" start "$server_work/cluster.env" >&2
  source "$server_work/cluster.env"
  export KAVRO_USER_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  export PGPASSFILE=$server_work/pgpass
  ( umask 077
    printf '*:*:*:%s:%s\n*:*:*:kavro_demo:%s\n' "$KAVRO_PG_ADMIN" "$(cat "$KAVRO_PG_ADMIN_PASSWORD_FILE")" \
      "$KAVRO_USER_PASSWORD" >"$PGPASSFILE" )
  pairs=()
  for name in plant-2 demo-2 demo-10; do
    db=${name//-/_}
    "$bench" server-load "$data/$name.db" "postgresql://$KAVRO_PG_ADMIN@/$db?host=$KAVRO_PG_DIR&port=$KAVRO_PG_PORT" \
      --user KAVRO_DEMO >&2
    pairs+=("$data/$name.db" "postgresql:///$db?host=$KAVRO_PG_DIR&port=$KAVRO_PG_PORT")
  done
  "$bench" server --reps "${BENCH_REPS:-5}" --user KAVRO_DEMO --admin "$KAVRO_PG_ADMIN" \
    --out "$root/bench/results-server.json" "${pairs[@]}" | tee "$data/results-server.md"
  # The demo database of --scale 10 made onto the server from nothing: the
  # generator, the copy, the keys and indexes, the statistics.
  start=$EPOCHREALTIME
  "$r213" demo-db "postgresql://$KAVRO_PG_ADMIN@/demo_10_load?host=$KAVRO_PG_DIR&port=$KAVRO_PG_PORT" \
    --scale 10 --user KAVRO_DEMO >&2
  end=$EPOCHREALTIME
  printf 'demo-db --scale 10 onto the server: %s s (load average: %s)\n' "$(awk "BEGIN { printf \"%.1f\", $end - $start }")" \
    "$(uptime | sed 's/.*load average: //')" | tee -a "$data/results-server.md"
fi
