#!/usr/bin/env bash
# Runs read_window.py against the reader on a private X display, D-Bus session and accessibility
# bus, all started here and stopped at the end. Usage: run_atspi.sh PYTHON READER PROJECT.ezp
# Exit 77 (skipped) only when the display or the accessibility bus cannot start.
set -uo pipefail
python=$1 reader=$2 project=$3
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "SKIP: $python cannot import pyatspi (python3-pyatspi)"
  exit 77
fi
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  echo "SKIP: the X display did not start: $(cat "$work/xvfb.log")"
  exit 77
fi
export DISPLAY=":$(head -1 "$work/display")"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export NO_AT_BRIDGE=0 GTK_MODULES=
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$0/bus.log" 2>&1 &
  launcher=$!
  for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
      >/dev/null 2>&1 && break
    sleep 0.1
  done
  "$1" "$2/read_window.py" "$3" "$4"
  rc=$?
  kill "$launcher" 2>/dev/null
  exit $rc
' "$work" "$python" "$here" "$reader" "$project"
