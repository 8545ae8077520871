#!/usr/bin/env bash
# A throwaway PostgreSQL 15 cluster for the tests that run the engine on a database server.
#
#   scripts/pg_cluster.sh start [DIR]   creates and starts it; writes its URI to DIR/pg/uri
#   scripts/pg_cluster.sh stop  [DIR]   stops and removes it, and DIR/pg
#
# DIR defaults to build/. The cluster's files live in a folder of their own under /dev/shm when it
# has 4 GB free, else under the temporary folder (named in DIR/pg/state): the server runs as its
# own system user, which may not reach a build folder under a home such as /root. It listens on a socket in that folder only (no TCP
# port), so clusters of several build folders never meet; only the server's own user and root reach
# the socket's folder, which is why the local login needs no password. Debian's pg_createcluster
# and pg_ctlcluster run the server as its own system user; they need root (or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

action=${1:-}
dir=$(realpath -m "${2:-build}")
meta="$dir/pg"
# One cluster per build folder: its name comes from the folder's path.
name="korvel_$(printf '%s' "$dir" | md5sum | cut -c1-10)"
SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo

stop() {
    if $SUDO pg_lsclusters -h 2>/dev/null | awk '{print $1" "$2}' | grep -qx "15 $name"; then
        $SUDO pg_dropcluster --stop 15 "$name" >/dev/null 2>&1 || true
    fi
    if [ -f "$meta/state" ]; then
        state=$(cat "$meta/state")
        case "$state" in */korvel_pg.*) $SUDO rm -rf "$state" ;; esac
    fi
    [ -d "$meta" ] && rm -rf "$meta"
    return 0
}

# A server named by KORVEL_TEST_PG (or "off") is the caller's own: nothing to make or remove.
if [ -n "${KORVEL_TEST_PG:-}" ]; then exit 0; fi

case "$action" in
start)
    command -v pg_createcluster >/dev/null || { echo "pg_cluster.sh: pg_createcluster is missing (Debian's postgresql-15)" >&2; exit 1; }
    stop
    mkdir -p "$meta"
    # In memory where the machine has room to spare: a test's fresh database is a copy of two
    # thousand files, whose creation and removal on a disk's file system cost more than most cases.
    base=${TMPDIR:-/tmp}
    shm_free=$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 {print $4}')
    [ "${shm_free:-0}" -gt $((4 * 1024 * 1024)) ] && base=/dev/shm
    state=$(mktemp -d "$base/korvel_pg.XXXXXX")
    chmod 0755 "$state"
    printf '%s\n' "$state" > "$meta/state"
    mkdir -p "$state/socket"
    $SUDO chown postgres:postgres "$state/socket"
    chmod 0700 "$state/socket"
    # The engine's comparisons and ORDER BY are binary, as Oracle's; letters outside ASCII still
    # change case (UTF-8 character type). Durability is not wanted of a cluster thrown away.
    $SUDO pg_createcluster 15 "$name" -s "$state/socket" -d "$state/data" -l "$state/server.log" \
        -o fsync=off -o synchronous_commit=off -o full_page_writes=off \
        -o max_connections=200 -o shared_buffers=64MB -o deadlock_timeout=100ms \
        -- --no-sync --auth-local=trust --auth-host=reject -E UTF8 --lc-collate=C --lc-ctype=C.UTF-8 >/dev/null
    # The socket only: no TCP port, so clusters of several build folders never collide.
    printf "listen_addresses = ''\n" | $SUDO tee -a "/etc/postgresql/15/$name/postgresql.conf" >/dev/null
    $SUDO pg_ctlcluster 15 "$name" start
    port=$($SUDO pg_lsclusters -h | awk -v n="$name" '$1 == "15" && $2 == n {print $3}')
    uri="postgresql:///postgres?host=$state/socket&port=$port&user=postgres"
    # Ready when it answers (pg_ctlcluster returns once the server accepts connections).
    for _ in $(seq 50); do
        psql -qAt "$uri" -c 'SELECT 1' >/dev/null 2>&1 && break
        sleep 0.1
    done
    psql -qAt "$uri" -c 'SELECT 1' >/dev/null
    printf '%s\n' "$uri" > "$meta/uri"
    printf '%s\n' "$uri"
    ;;
stop)
    stop
    ;;
*)
    echo "usage: scripts/pg_cluster.sh start|stop [build folder]" >&2
    exit 2
    ;;
esac
