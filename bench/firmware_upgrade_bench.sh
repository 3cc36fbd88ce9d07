#!/usr/bin/env bash
# Firmware upgrade speed: a 256 KiB image through the simulator's boot loader at
# 115200 baud (the line paced in both directions), sent by t418ctl and by
# lrzsz's `sx -X` (a fresh simulator for each, in the same run), without and
# with a USB adapter's 16 ms latency timer (the simulator's --adapter-latency),
# next to the protocol's limit.
#
#   bench/firmware_upgrade_bench.sh [BUILD_FOLDER] [ADAPTER_MS...]   (defaults: build, 0 16)
#
# Both times run from opening the port to the end of the transfer, the boot
# loader's dialogue ("F", "Y") included; t418ctl runs with --delay 0 and
# --no-restart. The limit is what the protocol cannot go below on this line:
# every byte in both directions at 10 bits a byte (the boot menu, "F", the
# prompt, "Y" and its echo, the "C", each 133-byte packet and its ACK, EOT and
# the 4-byte final reply), plus the boot loader's own turnaround as the
# simulator plays it (the menu 100 ms after the port opens, the first "C" a
# second after "Y", replies after --latency 0 ms), plus, with the adapter, its
# hold of each message's last short buffer (the timer, less the line time of
# the buffer's later bytes).
set -euo pipefail

build=${1:-build}
shift || true
adapters=("$@")
((${#adapters[@]})) || adapters=(0 16)
sim=$build/tools/t418-sim
ctl=$build/src/ctl/t418ctl
baud=115200
size=$((256 * 1024))
for program in "$sim" "$ctl"; do
  [[ -x $program ]] || { echo "missing $program: build the targets t418-sim and t418ctl" >&2; exit 2; }
done
command -v sx >/dev/null || { echo "missing sx (lrzsz)" >&2; exit 2; }

work=$(mktemp -d)
sim_pid=
cleanup() {
  if [[ -n $sim_pid ]]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

image=$work/image.bin
head -c "$size" /dev/urandom >"$image"
packets=$(((size + 127) / 128))
expected=$work/expected.bin
cp "$image" "$expected"
pad=$(((128 - size % 128) % 128))
if ((pad)); then head -c "$pad" /dev/zero | tr '\0' '\032' >>"$expected"; fi

# Starts a simulator in its boot loader whose adapter holds $2 ms; sets sim_pid and port.
start_sim() {
  local out=$1 adapter=$2
  mkdir -p "$work/run"
  coproc SIM { XDG_RUNTIME_DIR=$work/run exec "$sim" --name bench$RANDOM --bootloader --baud "$baud" --latency 0 \
    --adapter-latency "$adapter" --firmware-out "$out" 2>>"$work/sim.err"; }
  sim_pid=$SIM_PID
  read -r port <&"${SIM[0]}"
}

stop_sim() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=
}

now() { date +%s.%N; }

check_image() {
  if ! cmp -s "$expected" "$1"; then echo "$2: the simulator stored a different image" >&2; exit 1; fi
}

# What the adapter adds to a message of $1 bytes held $2 ms: its last short
# buffer waits for the timer from its first byte on (a full 62-byte buffer goes at once).
held() {
  local bytes=$1 adapter=$2 tail=$(($1 % 62))
  if ((adapter == 0 || tail == 0)); then echo 0; else echo "$adapter / 1000 - ($tail - 1) * 10 / $baud" | bc -l; fi
}

# The limit with the adapter holding $1 ms.
limit() {
  local adapter=$1
  # The messages of the dialogue and the transfer, in bytes: menu, F, prompt, Y, Y CR LF, C, EOT, final reply.
  local dialogue=(68 1 32 1 3 1 1 4)
  local bytes=$((packets * (133 + 1))) hold=0 m
  for m in "${dialogue[@]}"; do
    bytes=$((bytes + m))
    hold=$(echo "$hold + $(held "$m" "$adapter")" | bc -l)
  done
  hold=$(echo "$hold + $packets * ($(held 133 "$adapter") + $(held 1 "$adapter"))" | bc -l)
  echo "$bytes * 10 / $baud + 0.1 + 1.0 + $hold" | bc -l
}

# One t418ctl upgrade with the adapter holding $1 ms; sets ours.
run_ours() {
  start_sim "$work/ours.bin" "$1"
  local t0 t1
  t0=$(now)
  "$ctl" upgrade "$port" "$image" --no-restart --delay 0 --wait 10 --baud "$baud" 2>"$work/ctl.err" ||
    { cat "$work/ctl.err" >&2; exit 1; }
  t1=$(now)
  stop_sim
  check_image "$work/ours.bin" t418ctl
  ours=$(echo "$t1 - $t0" | bc -l)
}

# sx -X with the adapter holding $1 ms: the dialogue by hand, then sx on the port; sets theirs.
run_sx() {
  start_sim "$work/sx.bin" "$1"
  local t0 t1
  t0=$(now)
  exec 3<>"$port"
  stty -F "$port" raw -echo "$baud"
  read -r -d '>' -t 5 -u 3 _ || true   # the boot menu
  printf F >&3
  read -r -d '>' -t 5 -u 3 _ || true   # the update prompt
  printf Y >&3
  sx -X "$image" <&3 >&3 2>"$work/sx.err" || { cat "$work/sx.err" >&2; exit 1; }
  t1=$(now)
  exec 3<&-
  stop_sim
  check_image "$work/sx.bin" "sx -X"
  theirs=$(echo "$t1 - $t0" | bc -l)
}

printf 'image: %d bytes, %d packets, %d baud\n' "$size" "$packets" "$baud"
for adapter in "${adapters[@]}"; do
  run_ours "$adapter"
  run_sx "$adapter"
  bound=$(limit "$adapter")
  wire=$(limit 0)
  printf 'adapter latency %d ms:\n' "$adapter"
  printf '  limit:             %8.2f s  (both directions on the wire, the boot loader'"'"'s turnaround%s)\n' \
    "$bound" "$( ((adapter)) && echo ", the adapter's hold")"
  printf '  t418ctl upgrade:   %8.2f s  = %5.3f of the limit\n' "$ours" "$(echo "$bound / $ours" | bc -l)"
  printf '  sx -X:             %8.2f s  = %5.3f of the limit\n' "$theirs" "$(echo "$bound / $theirs" | bc -l)"
  printf '  t418ctl / sx -X:   %8.3f\n' "$(echo "$ours / $theirs" | bc -l)"
  if ((adapter)); then
    printf '  t418ctl / line-only limit (%.2f s): %.2f\n' "$wire" "$(echo "$ours / $wire" | bc -l)"
  fi
done
