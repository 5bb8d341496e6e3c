#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests and the demo: no system service,
# a fresh temporary folder, a unix socket in that folder and no TCP port. initdb
# refuses to run as root, so as root the cluster runs as the unprivileged
# `postgres` user.
#
#   pg-cluster.sh start ENVFILE   start a cluster, write its settings to ENVFILE
#   pg-cluster.sh stop ENVFILE    stop it and remove its folder and ENVFILE
#
# ENVFILE holds shell assignments: KAVRO_PG_DIR (the folder, also the socket
# folder), KAVRO_PG_PORT, KAVRO_PG_ADMIN (the cluster's superuser) and
# KAVRO_PG_ADMIN_PASSWORD_FILE (its random password, readable by its owner only).
# The superuser logs in with that password (scram-sha-256); nothing trusts a
# local connection without one.
set -euo pipefail

cmd=${1:-}
envfile=${2:-}
if [[ -z $cmd || -z $envfile ]]; then
  echo "usage: $0 start|stop ENVFILE" >&2
  exit 2
fi

bindir=$(pg_config --bindir 2>/dev/null || true)
[[ -x $bindir/initdb ]] || bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [[ ! -x $bindir/initdb ]]; then
  echo "pg-cluster: PostgreSQL's initdb was not found (install postgresql-15)" >&2
  exit 1
fi

as_owner() {
  if [[ $(id -u) == 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case $cmd in
start)
  dir=$(mktemp -d /tmp/kavro-pg.XXXXXXXX)
  port=5432
  admin=kavro_admin
  [[ $(id -u) == 0 ]] && chown postgres: "$dir"
  chmod 700 "$dir"
  pwfile=$dir/admin.password
  as_owner bash -c "umask 077; head -c 24 /dev/urandom | base64 | tr -d '/+=\n' > '$pwfile'"
  if ! as_owner "$bindir/initdb" -D "$dir/data" -U "$admin" --pwfile="$pwfile" \
        --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 \
        >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    rm -rf "$dir"
    echo "pg-cluster: initdb failed" >&2
    exit 1
  fi
  # A test cluster: durability off (fsync), a unix socket only.
  if ! as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start \
        -o "-c listen_addresses='' -k $dir -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
        >/dev/null; then
    cat "$dir/server.log" >&2 || true
    rm -rf "$dir"
    echo "pg-cluster: the server did not start" >&2
    exit 1
  fi
  # The socket folder must be reachable by the tests, not writable.
  chmod 711 "$dir"
  mkdir -p "$(dirname "$envfile")"
  {
    echo "KAVRO_PG_DIR=$dir"
    echo "KAVRO_PG_PORT=$port"
    echo "KAVRO_PG_ADMIN=$admin"
    echo "KAVRO_PG_ADMIN_PASSWORD_FILE=$pwfile"
    echo "KAVRO_PG_BINDIR=$bindir"
  } >"$envfile"
  echo "pg-cluster: server running, socket in $dir (port $port)"
  ;;
stop)
  if [[ ! -f $envfile ]]; then
    echo "pg-cluster: no cluster recorded in $envfile" >&2
    exit 0
  fi
  dir=$(sed -n 's/^KAVRO_PG_DIR=//p' "$envfile")
  if [[ $dir == /tmp/kavro-pg.* && -d $dir ]]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null 2>&1 \
      || as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$dir"
  fi
  rm -f "$envfile"
  echo "pg-cluster: stopped"
  ;;
*)
  echo "usage: $0 start|stop ENVFILE" >&2
  exit 2
  ;;
esac
