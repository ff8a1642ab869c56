#!/usr/bin/env bash
# The database tests' own Firebird server: started before them and stopped
# after them by ctest (fixture database_server), or by hand:
#
#   firebird_server.sh start STATE_FILE    starts a server on loopback
#   firebird_server.sh stop STATE_FILE     stops it and removes its folder
#
# The server runs from a fresh temporary folder of its own: its own
# configuration (loopback only, a free port of its own), its own security
# database with a random SYSDBA password, its own lock folder. Nothing of an
# installed server is used or touched. A test user with a random password is
# made for the tests, which grant it what they need.
#
# The state file holds shell assignments (FB_ROOT, FB_PORT, FB_PID,
# FB_SYSDBA_PASSWORD, FB_TEST_USER, FB_TEST_PASSWORD), or FB_UNAVAILABLE with
# the reason when Firebird is not installed; then the tests skip, unless CI is
# set: there the start fails. Passwords go to the state file (mode 0600)
# only, never to the output.
set -euo pipefail

command=${1:-}
state=${2:-}
if [[ -z $command || -z $state ]]; then
  echo "usage: $0 start|stop STATE_FILE" >&2
  exit 2
fi

server=/usr/sbin/firebird
isql=/usr/bin/isql-fb
home=/usr/lib/x86_64-linux-gnu/firebird/3.0
if [[ ! -d $home ]]; then
  home=$(dirname "$(find /usr/lib -path '*/firebird/3.0/plugins' -type d -print -quit 2>/dev/null || true)")
fi

stop_server() { # pid
  local pid=$1
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

random_text() {
  head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n'
}

port_in_use() { # port
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

case $command in
start)
  mkdir -p "$(dirname "$state")"
  if [[ -f $state ]]; then
    # A server left by an earlier run that was cut short.
    # shellcheck disable=SC1090
    (source "$state"; if [[ -n ${FB_PID:-} ]]; then stop_server "$FB_PID"; fi
     if [[ -n ${FB_ROOT:-} && $FB_ROOT == */tidedb-server.* ]]; then rm -rf "$FB_ROOT"; fi)
    rm -f "$state"
  fi
  missing=""
  for file in "$server" "$isql" "$home/plugins/libEngine12.so" "$home/firebird.msg"; do
    [[ -e $file ]] || missing+=" $file"
  done
  if [[ -n $missing ]]; then
    if [[ -n ${CI:-} ]]; then
      echo "Firebird is not installed (missing:$missing): the database tests cannot run" >&2
      exit 1
    fi
    printf 'FB_UNAVAILABLE=%q\n' "Firebird 3 is not installed (missing:$missing); install scripts/packages/database.txt" >"$state"
    echo "Firebird is not installed: the database tests will skip"
    exit 0
  fi

  # Memory-backed when the machine has it: the tests' databases need no
  # durable writes, and every commit would wait for the disk.
  base=/tmp
  if [[ -d /dev/shm && -w /dev/shm ]]; then base=/dev/shm; fi
  root=$(mktemp -d "$base/tidedb-server.XXXXXX")
  chmod 0700 "$root"
  for entry in plugins intl lib firebird.msg; do
    ln -s "$home/$entry" "$root/$entry"
  done
  mkdir "$root/lock" "$root/data"
  printf 'Plugin = UDR {\n\tModule = $(dir_plugins)/udr_engine\n}\n' >"$root/plugins.conf"
  : >"$root/databases.conf"
  export FIREBIRD=$root FIREBIRD_LOCK=$root/lock
  unset ISC_USER ISC_PASSWORD

  sysdba_password=$(random_text)
  test_password=$(random_text)
  test_user=TIDETEST
  write_config() { # port
    cat >"$root/firebird.conf" <<EOF
RemoteServicePort = $1
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/security3.fdb
UdfAccess = None
ExternalFileAccess = None
EOF
  }
  write_config 0

  # The security database, made in this process's own engine, then its
  # users: SYSDBA and the test user.
  umask 077
  cat >"$root/security.sql" <<EOF
CREATE DATABASE '$root/security3.fdb' USER 'SYSDBA';
CREATE USER SYSDBA PASSWORD '$sysdba_password' USING PLUGIN Srp;
CREATE USER $test_user PASSWORD '$test_password' USING PLUGIN Srp;
COMMIT;
EOF
  if ! timeout 60 "$isql" -q -b -i "$root/security.sql" >"$root/security.out" 2>&1; then
    cat "$root/security.out" >&2
    rm -rf "$root"
    echo "The test server's security database cannot be made" >&2
    exit 1
  fi
  rm -f "$root/security.sql"

  # A free port on loopback; the server takes it or the next try does.
  started=""
  for try in $(seq 1 8); do
    port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    port_in_use "$port" && continue
    write_config "$port"
    # timeout bounds a server that a cut-short run leaves behind.
    setsid timeout 3600 "$server" </dev/null >"$root/server.out" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
      if ! kill -0 "$pid" 2>/dev/null; then break; fi
      if port_in_use "$port"; then break; fi
      sleep 0.1
    done
    # The server that answers must be ours: our SYSDBA can make a database.
    if kill -0 "$pid" 2>/dev/null &&
       printf "CREATE DATABASE 'localhost/%s:%s/data/probe.fdb';\n" "$port" "$root" |
         ISC_USER=SYSDBA ISC_PASSWORD=$sysdba_password timeout 60 "$isql" -q -b >"$root/probe.out" 2>&1; then
      started=yes
      break
    fi
    stop_server "$pid"
    echo "try $try: port $port could not be used" >&2
  done
  if [[ -z $started ]]; then
    cat "$root/server.out" "$root/probe.out" >&2 2>/dev/null || true
    rm -rf "$root"
    echo "The test server cannot be started" >&2
    exit 1
  fi

  {
    printf 'FB_ROOT=%q\n' "$root"
    printf 'FB_PORT=%q\n' "$port"
    printf 'FB_PID=%q\n' "$pid"
    printf 'FB_SYSDBA_PASSWORD=%q\n' "$sysdba_password"
    printf 'FB_TEST_USER=%q\n' "$test_user"
    printf 'FB_TEST_PASSWORD=%q\n' "$test_password"
  } >"$state"
  echo "Firebird test server on 127.0.0.1:$port, folder $root"
  ;;
stop)
  if [[ -f $state ]]; then
    # shellcheck disable=SC1090
    source "$state"
    if [[ -n ${FB_PID:-} ]]; then stop_server "$FB_PID"; fi
    if [[ -n ${FB_ROOT:-} && $FB_ROOT == */tidedb-server.* ]]; then rm -rf "$FB_ROOT"; fi
    rm -f "$state"
  fi
  echo "Firebird test server stopped"
  ;;
*)
  echo "usage: $0 start|stop STATE_FILE" >&2
  exit 2
  ;;
esac
