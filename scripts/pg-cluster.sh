#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests and the demo: no system service,
# a fresh temporary folder, a unix socket in that folder and TLS on 127.0.0.1
# at a random free port (the same number as the socket's). initdb refuses to
# run as root, so as root the cluster runs as the unprivileged `postgres` user.
#
#   pg-cluster.sh start ENVFILE   start a cluster, write its settings to ENVFILE
#   pg-cluster.sh stop ENVFILE    stop it and remove its folder and ENVFILE
#
# ENVFILE holds shell assignments: KAVRO_PG_DIR (the folder, also the socket
# folder), KAVRO_PG_PORT (socket and TCP port), KAVRO_PG_ADMIN (the cluster's
# superuser), KAVRO_PG_ADMIN_PASSWORD_FILE (its random password, readable by
# its owner only) and KAVRO_PG_TLS_CA (the certificate of the cluster's own
# certificate authority, made here with openssl; the server's certificate is
# for the host name localhost). Every login needs its password (scram-sha-256);
# nothing trusts a local connection without one.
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

# The server's Oracle functions come from the orafce extension (databases
# create it); a cluster without it could not hold the suite's schemas.
if [[ $cmd == start && ! -f $("$bindir/pg_config" --sharedir 2>/dev/null || echo /usr/share/postgresql/15)/extension/orafce.control ]]; then
  echo "pg-cluster: the orafce extension was not found (install postgresql-15-orafce)" >&2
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
  command -v openssl >/dev/null || { echo "pg-cluster: openssl was not found (install openssl)" >&2; exit 1; }
  dir=$(mktemp -d /tmp/kavro-pg.XXXXXXXX)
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
  # The cluster's own certificate authority and the server's certificate for
  # localhost; the authority's key is not kept.
  tls=$dir/tls
  mkdir "$tls"
  if ! (cd "$tls" \
        && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 7 \
             -subj "/CN=KAVRO test CA" -keyout ca.key -out ca.crt \
             -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
        && openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=localhost" \
             -keyout server.key -out server.csr \
        && printf 'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >server.ext \
        && openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 7 \
             -extfile server.ext -out server.crt) >"$dir/tls.log" 2>&1; then
    cat "$dir/tls.log" >&2
    rm -rf "$dir"
    echo "pg-cluster: openssl could not make the test certificates" >&2
    exit 1
  fi
  rm -f "$tls/ca.key" "$tls/server.csr" "$tls/server.ext" "$tls/ca.srl"
  chmod 755 "$tls"
  chmod 644 "$tls/ca.crt" "$tls/server.crt"
  chmod 600 "$tls/server.key"
  [[ $(id -u) == 0 ]] && chown -R postgres: "$tls"
  # A test cluster: durability off (fsync); a socket in the folder and TLS on
  # 127.0.0.1. The settings live in the cluster's configuration, so a restart
  # (pg_ctl start) keeps them.
  started=
  for attempt in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue   # taken
    as_owner bash -c "cat >> '$dir/data/postgresql.auto.conf'" <<EOF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
ssl = on
ssl_cert_file = '$tls/server.crt'
ssl_key_file = '$tls/server.key'
EOF
    if as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null; then
      started=1
      break
    fi
    # Another program took the port in between: drop this attempt's settings.
    as_owner sed -i '/^listen_addresses/,$d' "$dir/data/postgresql.auto.conf"
  done
  if [[ -z $started ]]; then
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
    echo "KAVRO_PG_TLS_CA=$tls/ca.crt"
  } >"$envfile"
  echo "pg-cluster: server running, socket in $dir, TLS on 127.0.0.1:$port"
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
