#!/usr/bin/env bash
# The demo report on a database server: sets up and builds (see setup.sh), starts a
# throwaway PostgreSQL cluster (scripts/pg-cluster.sh), loads the demo database into
# it, produces the demo report from the server and stops the cluster again.
# Every password of the run is made up here and kept in a pgpass file of the run's
# own temporary folder (mode 600), removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${BUILD_DIR:-build}
out=${DEMO_DIR:-$build/demo}
mkdir -p "$out"
work=$(mktemp -d)
trap 'bash scripts/pg-cluster.sh stop "$work/cluster.env" >/dev/null; rm -rf "$work"' EXIT
bash scripts/pg-cluster.sh start "$work/cluster.env"
source "$work/cluster.env"

random() { od -An -N12 -tx1 /dev/urandom | tr -d ' \n'; }
export KAVRO_ROLE_PASSWORD="${KAVRO_ROLE_PASSWORD:-$(random)}"
export KAVRO_USER_PASSWORD=$(random)
export PGPASSFILE=$work/pgpass
( umask 077
  printf '*:*:*:%s:%s\n' "$KAVRO_PG_ADMIN" "$(cat "$KAVRO_PG_ADMIN_PASSWORD_FILE")" >"$PGPASSFILE"
  printf '*:*:*:kavro_demo:%s\n' "$KAVRO_USER_PASSWORD" >>"$PGPASSFILE" )

# The report runs over TLS, checked against the cluster's own authority.
server="postgresql://localhost:$KAVRO_PG_PORT/kavro_demo?hostaddr=127.0.0.1&sslmode=verify-full&sslrootcert=$KAVRO_PG_TLS_CA"
"$build/src/tools/kavro-r213" demo-db "postgresql://$KAVRO_PG_ADMIN@/kavro_demo?host=$KAVRO_PG_DIR&port=$KAVRO_PG_PORT"
unset KAVRO_USER_PASSWORD
"$build/src/tools/kavro-r213" lists --db "$server"
# The demo report: company 1, invoiced 04/03/2026, destination CHINA, every order.
pages=$("$build/src/tools/kavro-r213" export --db "$server" --company 1 --date 04/03/2026 \
          --destination 2 --pdf "$out/demo-report-server.pdf")
echo "demo report from the server: $out/demo-report-server.pdf ($pages pages)"
