#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests, from Debian's postgresql package:
#   cluster.sh start DIR     initdb in DIR/data, server on a Unix socket in DIR (no TCP),
#                            trust for local connections, superuser "folia", database folia_test
#   cluster.sh restart DIR   stop and start the running server (fast shutdown)
#   cluster.sh stop DIR      stop the server and remove DIR
# PostgreSQL refuses to run as root: run by root, the cluster belongs to the user nobody.
set -euo pipefail
action=${1:?start, restart or stop}
dir=${2:?cluster folder}
bin=${FOLIA_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}
if [ ! -x "$bin/pg_ctl" ]; then
  echo "cluster.sh: no PostgreSQL server programs (install the postgresql package)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi
}
running() { [ -f "$dir/data/postmaster.pid" ] && as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; }
start_server() {
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-k $dir -c listen_addresses= -p 5432" start >/dev/null
}
stop_server() {
  if running; then as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null; fi
}

case "$action" in
  start)
    stop_server || true
    rm -rf "$dir"
    mkdir -p "$dir"
    chmod 0755 "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown nobody "$dir"; fi
    if ! as_owner test -w "$dir"; then
      echo "cluster.sh: the server's user cannot write $dir (can it enter every folder above it?)" >&2
      exit 1
    fi
    as_owner "$bin/initdb" -D "$dir/data" -U folia --auth=trust --encoding=UTF8 \
      --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    start_server || { cat "$dir/server.log" >&2; exit 1; }
    as_owner "$bin/createdb" -h "$dir" -p 5432 -U folia folia_test
    echo "PostgreSQL test cluster running in $dir"
    ;;
  restart)
    stop_server
    start_server
    ;;
  stop)
    stop_server || true
    rm -rf "$dir"
    ;;
  *)
    echo "cluster.sh: unknown action $action" >&2
    exit 2
    ;;
esac
