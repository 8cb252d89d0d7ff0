# What a user does first with an installed Discwright, for the tests of each installation kind
# (the staged prefix, the unpacked packages, a real Debian system). Sourced; each function
# takes the command prefix that runs a program the way that installation is meant to
# (e.g. env -i HOME=… PATH=…) after its own arguments.

# dw_record_and_read_back WORK CMD…: an emulated recorder, a layout of a file and a folder,
# a recording, the disc report, the track copied back and its files compared with the sources.
dw_record_and_read_back() {
  local work=$1
  shift
  mkdir -p "$work/src/sub"
  printf 'installed and recorded\n' >"$work/src/hello.txt"
  head -c 300000 /dev/urandom >"$work/src/sub/noise.bin"
  "$@" dwcli --version | grep -q "dwcli (Discwright) [0-9]" || { echo "dwcli --version"; return 1; }
  "$@" dwcli virtual create "$work/cdr" --minutes 74
  "$@" dwcli new "$work/disc.cdx" --naming joliet
  "$@" dwcli add "$work/disc.cdx" "$work/src/hello.txt" "$work/src/sub"
  "$@" dwcli --virtual "$work/cdr" --yes burn "$work/disc.cdx"
  "$@" dwcli --virtual "$work/cdr" info | tee "$work/info.txt"
  grep -q "Track 1" "$work/info.txt" || { echo "no track on the recorded disc"; return 1; }
  "$@" dwcli --virtual "$work/cdr" copy 1 -o "$work/back.iso"
  local f
  for f in hello.txt sub/noise.bin; do
    isoinfo -J -i "$work/back.iso" -x "/$f" | cmp - "$work/src/$f" || { echo "$f differs"; return 1; }
  done
  # An unmodified program sees the emulated recorder through the installed preload library.
  if "$@" dwcli --help | grep -q "virtual run"; then
    "$@" dwcli virtual run "$work/cdr" -- cat /proc/sys/dev/cdrom/info >"$work/cdrom-info.txt"
    grep -q "sr0" "$work/cdrom-info.txt" || { cat "$work/cdrom-info.txt"; return 1; }
  fi
}

# dw_dwright_starts HOME MODULE CMD…: dwright offscreen on a new layout is up once the drive
# layer has mapped the recorder's command module from MODULE (the installed one); then it is
# ended. No file manager at start-up (the Launch setting's "nothing" button).
dw_dwright_starts() {
  local home=$1 module=$2
  shift 2
  mkdir -p "$home/.config/discwright"
  printf '[Options]\nLaunch=1048\n' >"$home/.config/discwright/dwright.INI"
  "$@" dwcli new "$home/layout.cdx" >/dev/null
  "$@" QT_QPA_PLATFORM=offscreen dwright "$home/layout.cdx" >"$home/dwright.log" 2>&1 &
  local pid=$! _
  for _ in $(seq 300); do
    grep -qF "$module" "/proc/$pid/maps" 2>/dev/null && break
    kill -0 $pid 2>/dev/null || { cat "$home/dwright.log"; echo "dwright ended early"; return 1; }
    sleep 0.1
  done
  if ! grep -qF "$module" "/proc/$pid/maps"; then
    kill $pid
    echo "dwright did not load $module"
    return 1
  fi
  DW_DWRIGHT_MAPS=$(cat "/proc/$pid/maps")
  kill $pid
  wait $pid 2>/dev/null || true
}
