#!/usr/bin/env bash
# Compares our programs with the tools users already have, on this machine,
# in one run, and writes the figures to bench/results.md:
#   editors  ORVAL, nano and jstar on the same scripted edit session
#   save     ORVAL's save of a full RECUR.DAT with its conversions
#   relay    PINGAL's relay against a bare pty, tmux and GNU screen
#   hotkey   PINGAL's Alt-B box during endless output
# Usage: bench/run.sh [editors] [save] [relay] [hotkey]   (all by default)
# Settings: BUILD_DIR (build-bench-perf), CALLGRIND=0 skips the instruction
# counts, IDLE_SECONDS (60), RUNS (5 rounds, the median is kept), EDITORS
# ("orval nano nano-c jstar"), HOTKEY_TRIES (20 a kind of output),
# CPU_COPIES (8: the relay's CPU is taken over the big file written 8 times),
# KEEP_WORK=1 keeps the scratch directory.
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$top/build-bench-perf}"
CALLGRIND="${CALLGRIND:-1}"
IDLE_SECONDS="${IDLE_SECONDS:-60}"
RUNS="${RUNS:-5}"
HOTKEY_TRIES="${HOTKEY_TRIES:-20}"
CPU_COPIES="${CPU_COPIES:-8}"
parts=("$@")
[ ${#parts[@]} -eq 0 ] && parts=(editors save relay hotkey)
wants() { [[ " ${parts[*]} " == *" $1 "* ]]; }

work="$(mktemp -d /tmp/qc-bench.XXXXXX)"
[ -n "${KEEP_WORK:-}" ] && echo "work: $work" >&2 || trap 'rm -rf "$work"' EXIT
figures="$work/figures.md" # each part's own, set below
say() { echo "$*" >&2; }
out() { echo "$*" >>"$figures"; }

# --- tools --------------------------------------------------------------

# What the parts asked for need, and the build.
install_peers() {
  local missing=() needed=(libbenchmark-dev cmake ninja-build g++)
  wants editors && needed+=(nano joe valgrind)
  wants relay && needed+=(tmux screen)
  for p in "${needed[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  say "installing ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_all() {
  say "building in $build"
  cmake -S "$top/bench" -B "$build" -G Ninja >/dev/null
  local targets=(pty_drive relay_host recur_save_bench orval)
  ninja -C "$build" -t targets all | grep -q '^pingal:' && targets+=(pingal)
  ninja -C "$build" "${targets[@]}" >/dev/null
}

drive() { "$build/pty_drive" "$@"; }
# value KEY FILE: one figure of a pty_drive report.
value() { sed -n "s/^$1=//p" "$2" | head -n1; }
# median of the numbers on standard input
median() { sort -g | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print 0}'; }
calc() { awk "BEGIN {printf \"$1\n\", $2}"; }

# --- editors ------------------------------------------------------------

# The 600-line file, the 2,000 typed characters, and each editor's keys.
make_session() {
  awk 'BEGIN {for (i = 1; i <= 600; i++) printf "Line number %d of the sample text file used for timing.\n", i}' \
    >"$work/base.txt"
  local words="the quick brown fox jumps over a lazy dog while seven calendars wait for their monthly review and each scheduled reminder keeps its place in the plan "
  local prose=""
  while [ ${#prose} -lt 2000 ]; do prose+="$words"; done
  prose="${prose:0:2000}"
  echo "$prose" >"$work/prose.txt"
  # 100 lines down, a new empty line opened above line 101, the text typed
  # into it (word wrap opens the following lines), 99 more cursor moves:
  # 200 moves in all.
  {
    echo "mark edit"
    echo 'key \e[B x100'
    echo 'key \r'
    echo 'key \e[A'
    echo "text $prose"
    echo 'key \e[A x40'
    echo 'key \e[C x30'
    echo 'key \e[B x29'
    echo "mark save"
  } >"$work/edit.keys"
  # ORVAL: word wrap (^W) and insert mode (Ins) first; saves with F6, Y to
  # the question and Y to the name, then Enter at the file-name prompt ends it.
  { echo "mark setup"; echo 'key \x17'; echo 'key \e[2~'; cat "$work/edit.keys"
    echo 'key \e[17~'; echo 'key y'; echo 'key y'; echo 'wait 300'; echo 'key \r'; } >"$work/orval.keys"
  { echo 'key \e'; echo 'wait 100'; echo 'key y'; echo 'wait 300'; echo 'key \r'; } >"$work/orval.quit"
  # nano: ^O Enter writes, ^X leaves.
  { cat "$work/edit.keys"; echo 'key \x0f'; echo 'key \r'; echo 'wait 300'; echo 'key \x18'; } >"$work/nano.keys"
  echo 'key \x18' >"$work/nano.quit"
  # jstar: ^K X saves and leaves.
  { cat "$work/edit.keys"; echo 'key \x0bx'; } >"$work/jstar.keys"
  echo 'key \x0bq' >"$work/jstar.quit"
}

# The command line of each editor; the file name is added.
editor_command() {
  case "$1" in
    orval) echo "$build/bin/orval" ;;
    nano) echo "nano --ignorercfile --breaklonglines --fill=79" ;;
    nano-c) echo "nano --ignorercfile --breaklonglines --fill=79 --constantshow" ;;
    jstar) echo "jstar -wordwrap -rmargin 79 --pastehack" ;;
  esac
}

keys_of() { case "$1" in nano-c) echo nano ;; *) echo "$1" ;; esac; }

# run_editor NAME KEYS REPORT [wrapper...]: one session on a fresh copy.
run_editor() {
  local name="$1" keys="$2" report="$3" pace=2
  shift 3
  [ $# -gt 0 ] && pace=10 # under valgrind: still well apart
  cp "$work/base.txt" "$work/bench.txt"
  # A fresh home: nothing remembered from the previous run (joe puts the
  # cursor back where it was left).
  rm -rf "$work/home"
  mkdir -p "$work/home"
  # shellcheck disable=SC2046
  drive --script "$keys" --pace-ms "$pace" --settle-ms 500 --exit-timeout-ms 60000 \
    --dir "$work" --env HOME="$work/home" --env LANG=C.UTF-8 \
    -- "$@" $(editor_command "$name") bench.txt >"$report"
}

# The typed text must be in the saved file, wrapped, with the rest intact
# (ORVAL writes DOS lines, CR LF: the CRs are set aside).
check_saved() {
  local lines typed saved="$work/saved.txt"
  tr -d '\r' <"$work/bench.txt" >"$saved"
  lines=$(wc -l <"$saved")
  typed=$(sed -n "101,$((lines - 500))p" "$saved" | tr '\n' ' ' | tr -s ' ' | sed 's/ $//')
  if [ "$lines" -gt 620 ] && [ "$typed" = "$(tr -s ' ' <"$work/prose.txt" | sed 's/ $//')" ] \
     && awk 'length($0) > 80 {exit 1}' "$saved" \
     && [ "$(sed -n "$((lines - 499))p" "$saved")" = "Line number 101 of the sample text file used for timing." ]; then
    echo "yes ($lines lines)"
  else
    echo "NO ($lines lines)"
  fi
}

callgrind_ir() {
  local name="$1" keys="$2" cg="$work/cg.$name.out"
  run_editor "$name" "$keys" "$work/cg.report" valgrind --tool=callgrind --callgrind-out-file="$cg"
  sed -n 's/^totals: *//p; s/^summary: *//p' "$cg" | head -n1 | awk '{print $1}'
}

bench_editors() {
  make_session
  out "## Editors: one scripted edit session"
  out ""
  out "A 600-line file; 100 lines down, a new line opened, 2,000 characters of prose typed into it with"
  out "word wrap at column 79 (27 lines), 99 more cursor moves, save, quit. 2,201 editing keystrokes (200 of"
  out "them cursor moves), all through the same pty driver (80x25, TERM=xterm-256color, a key every 2 ms"
  out "with the output read in between). Per-keystroke CPU and instructions are those of the whole session"
  out "less those of opening the file and quitting at once, over the session's keystrokes; each native"
  out "figure is the median of $RUNS runs."
  out ""
  out "| Editor | bytes / editing key | CPU µs / key | instructions / key | first screen ms | first screen bytes | bytes to save | file right |"
  out "|---|---|---|---|---|---|---|---|"
  local name round
  local names=(${EDITORS:-orval nano nano-c jstar})
  # Rounds take every editor in turn, so that a busy moment of the machine
  # does not fall on one editor only.
  for round in $(seq "$RUNS"); do
    for name in "${names[@]}"; do
      say "editor $name, round $round"
      local k; k=$(keys_of "$name")
      run_editor "$name" "$work/$k.keys" "$work/$name.report"
      check_saved >"$work/$name.saved"
      value cpu_ms "$work/$name.report" >>"$work/$name.cpu_full"
      run_editor "$name" "$work/$k.quit" "$work/$name.open"
      value cpu_ms "$work/$name.open" >>"$work/$name.cpu_open"
      value first_screen_ms "$work/$name.open" >>"$work/$name.first"
    done
  done
  for name in "${names[@]}"; do
    local k; k=$(keys_of "$name")
    local report="$work/$name.report" keys edit_keys edit_bytes cpu_f cpu_o first_ms
    edit_bytes=$(value bytes_edit "$report")
    edit_keys=$(value keys_edit "$report")
    keys=$(awk -F= '/^keys_/ {s += $2} END {print s}' "$report")
    cpu_f=$(median <"$work/$name.cpu_full")
    cpu_o=$(median <"$work/$name.cpu_open")
    first_ms=$(median <"$work/$name.first")
    local ir="n/a"
    if [ "$CALLGRIND" = 1 ]; then
      say "editor $name under callgrind"
      local ir_full ir_open
      ir_full=$(callgrind_ir "$name" "$work/$k.keys")
      ir_open=$(callgrind_ir "$name" "$work/$k.quit")
      ir=$(calc "%.0f" "($ir_full - $ir_open) / $keys")
    fi
    local per_key_bytes per_key_cpu
    per_key_bytes=$(calc "%.1f" "$edit_bytes / $edit_keys")
    per_key_cpu=$(calc "%.1f" "($cpu_f - $cpu_o) * 1000 / $keys")
    echo "$name $per_key_bytes $per_key_cpu $ir" >>"$work/editor.figures"
    out "| $name | $per_key_bytes | $per_key_cpu | $ir | $first_ms | $(value bytes_first_screen "$work/$name.open") | $(value bytes_save "$report") | $(cat "$work/$name.saved") |"
  done
  out ""
  ratio_line "ORVAL / nano (target at most 0.5)" nano
  ratio_line "ORVAL / nano showing the cursor position on every key, as ORVAL does (nano-c)" nano-c
  ratio_line "ORVAL / jstar" jstar
  out ""
}

# ratio_line TEXT PEER: ORVAL's figures over the peer's, when both ran.
ratio_line() {
  local o p
  o=$(grep '^orval ' "$work/editor.figures" || true)
  p=$(grep "^$2 " "$work/editor.figures" || true)
  [ -n "$o" ] && [ -n "$p" ] || return 0
  local ob oc oi pb pc pi
  read -r _ ob oc oi <<<"$o"
  read -r _ pb pc pi <<<"$p"
  local line="$1: bytes $(calc %.2f "$ob / $pb"), CPU $(calc %.2f "$oc / $pc")"
  [ "$oi" != n/a ] && line+=", instructions $(calc %.2f "$oi / $pi")"
  out "$line."
}

# --- save ---------------------------------------------------------------

bench_save() {
  say "save benchmark"
  local json="$work/save.json"
  "$build/recur_save_bench" --benchmark_format=json --benchmark_min_time=0.5 >"$json" 2>/dev/null
  out "## Saving a full RECUR.DAT (Google Benchmark)"
  out ""
  out "661 lines; the conversion alone, and the save as the editor does it (text, .DUP copy, RECUR.DAF and"
  out "RECUR.DAI, each written beside the old file and renamed over it) against writing the text alone."
  out ""
  out "| Benchmark | wall µs | CPU µs |"
  out "|---|---|---|"
  awk '
    /"name":/ {gsub(/[",]/, "", $2); name = $2}
    /"real_time":/ {gsub(/,/, "", $2); real = $2}
    /"cpu_time":/ {gsub(/,/, "", $2); cpu = $2}
    /"time_unit":/ {gsub(/[",]/, "", $2); f = ($2 == "ns") ? 0.001 : 1
                    printf "| %s | %.1f | %.1f |\n", name, real * f, cpu * f}' "$json" >>"$figures"
  local text full
  text=$(awk '/"name": "BM_SaveTextOnly"/ {on=1} on && /"cpu_time":/ {gsub(/,/, "", $2); print $2; exit}' "$json")
  full=$(awk '/"name": "BM_SaveRecurWithConversions"/ {on=1} on && /"cpu_time":/ {gsub(/,/, "", $2); print $2; exit}' "$json")
  out ""
  out "Ratio of the full save to the text alone: CPU $(calc %.2f "$full / $text")."
  out ""
}

# --- relay --------------------------------------------------------------

relay_command() {
  local tag="$1"
  shift
  if [ -x "$build/bin/pingal" ]; then
    echo "$build/bin/pingal -- $*"
  else
    echo "$build/relay_host --tag $tag -- $*"
  fi
}

peer_command() {
  local peer="$1" tag="$2"
  shift 2
  case "$peer" in
    bare) echo "$*" ;;
    relay) relay_command "$tag" "$@" ;;
    tmux) echo "tmux -L $tag -f /dev/null new-session $*" ;;
    screen) echo "screen -q -S $tag $*" ;;
  esac
}

# An empty directory (no alarm falls due and stops the child mid-run) with
# the big file that is written to the terminal.
make_big() {
  mkdir -p "$work/pingal"
  [ -f "$work/pingal/big.txt" ] && return
  awk 'BEGIN {for (i = 0; i < 400000; i++) printf "%08d the quick brown fox jumps over the lazy dog 0123456789 ABCDEFGHIJKLMNOPQRS\n", i}' \
    >"$work/pingal/big.txt"
}

bench_relay() {
  local relay_name="PINGAL (build/bin/pingal)"
  [ -x "$build/bin/pingal" ] || relay_name="the platform's resident Session (bench/relay_host; pingal was not built)"
  make_big
  export SCREENDIR="$work/screens"
  mkdir -p "$SCREENDIR"
  chmod 700 "$SCREENDIR"
  local size lines
  size=$(stat -c %s "$work/pingal/big.txt")
  lines=$(wc -l <"$work/pingal/big.txt")
  out "## Relay: $relay_name"
  out ""
  out "\`cat\` of a $((size / 1000000)) MB file ($lines lines) to the end; keystroke echo of \`cat\` in cooked mode"
  out "(100 letters a round, one at a time); CPU of every process involved over $IDLE_SECONDS quiet seconds with"
  out "\`sleep\` running (the 55 ms tick of the relay running). Throughput and echo are medians over $RUNS"
  out "rounds that take every path in turn. CPU s / 100 MB is the terminal path's own CPU (PINGAL and"
  out "whatever it starts, or the multiplexer's client and server; not \`cat\`) over one \`cat\` of the"
  out "file $CPU_COPIES times, per 100 MB written."
  out ""
  out "| Terminal path | MB/s | ratio to bare | bytes delivered / sent | CPU s / 100 MB | echo median µs | echo p95 µs | added echo µs | idle CPU % |"
  out "|---|---|---|---|---|---|---|---|---|"
  local peer
  local -A idle_pid
  for peer in relay tmux screen; do
    # The idle measurements run side by side while the rest goes on.
    # shellcheck disable=SC2046
    drive --dir "$work/pingal" --idle-seconds "$IDLE_SECONDS" --idle-match "qcidle$peer$$" --start-ms 0 \
      --quit '\x03' --exit-timeout-ms 3000 \
      -- $(peer_command "$peer" "qcidle$peer$$" sleep 100000) >"$work/idle.$peer" 2>&1 &
    idle_pid[$peer]=$!
  done
  # Rounds go through every path in turn, so that a busy moment of the
  # machine does not fall on one path only.
  local round
  for round in $(seq "$RUNS"); do
    for peer in bare relay tmux screen; do
      say "relay round $round: $peer"
      # shellcheck disable=SC2046
      drive --dir "$work/pingal" -- $(peer_command "$peer" "qcthru$peer$round$$" cat big.txt) \
        >"$work/thru.$peer"
      value run_ms "$work/thru.$peer" >>"$work/thru_ms.$peer"
      # shellcheck disable=SC2046
      drive --dir "$work/pingal" --echo 100 --start-ms 0 --quit '\r\x04' --exit-timeout-ms 5000 \
        -- $(peer_command "$peer" "qcecho$peer$round$$" cat) >"$work/echo.$peer"
      value echo_median_us "$work/echo.$peer" >>"$work/echo_med.$peer"
      value echo_p95_us "$work/echo.$peer" >>"$work/echo_p95.$peer"
    done
  done
  # CPU over a stream long enough that what the relay still had to track
  # when the child ended (and dropped) weighs little.
  local copies="" i
  for i in $(seq "$CPU_COPIES"); do copies+=" big.txt"; done
  for peer in relay tmux screen; do
    say "relay CPU: $peer"
    local tag="qccpu$peer$$"
    # shellcheck disable=SC2046,SC2086
    drive --dir "$work/pingal" --cpu-match "$tag" --cpu-except "cat$copies" --exit-timeout-ms 600000 \
      -- $(peer_command "$peer" "$tag" cat $copies) >"$work/cpu.$peer"
  done
  local bare_rate bare_echo
  for peer in bare relay tmux screen; do
    local ms rate med p95 cpu idle="0 (no process)"
    ms=$(median <"$work/thru_ms.$peer")
    rate=$(calc %.1f "$size / 1000 / $ms")
    cpu="0 (no process)"
    [ "$peer" != bare ] && cpu=$(calc %.2f "$(value matched_cpu_ms "$work/cpu.$peer") / 1000 * 100000000 / ($size * $CPU_COPIES)")
    med=$(median <"$work/echo_med.$peer")
    p95=$(median <"$work/echo_p95.$peer")
    if [ "$peer" = bare ]; then
      bare_rate=$rate
      bare_echo=$med
    else
      wait "${idle_pid[$peer]}" || true
      idle=$(value idle_cpu_percent "$work/idle.$peer")
    fi
    out "| $peer | $rate | $(calc %.2f "$rate / $bare_rate") | $(value bytes_total "$work/thru.$peer") / $((size + lines)) | $cpu | $med | $p95 | $(calc %.0f "$med - $bare_echo") | $idle |"
  done
  out ""
  out "Sent counts the CR that the pseudo-terminal adds before each LF; PINGAL's own start-up text adds a"
  out "few hundred bytes. A multiplexer may draw the final screen instead of every byte that scrolled"
  out "past (tmux does), so it can deliver fewer bytes than were sent."
  out ""
}

# --- hot key ------------------------------------------------------------

bench_hotkey() {
  if [ ! -x "$build/bin/pingal" ]; then
    say "hotkey: pingal was not built"
    return
  fi
  make_big
  out "## Hot key: Alt-B during endless output"
  out ""
  out "PINGAL hosting a child that writes without end; Alt-B pressed $HOTKEY_TRIES times, each time until the box's"
  out "title shows in what PINGAL writes to the terminal, then Esc and half a second of output before the"
  out "next press. Lost: no box within 10 s. Target: p95 under 100 ms, none lost."
  out ""
  out "| Child output | tries | lost | median ms | p95 ms | max ms |"
  out "|---|---|---|---|---|---|"
  local kind
  for kind in yes cat-loop; do
    local child="yes"
    [ "$kind" = cat-loop ] && child="while :; do cat big.txt; done"
    say "hotkey during $kind"
    drive --dir "$work/pingal" --hotkey "$HOTKEY_TRIES" --exit-timeout-ms 5000 \
      -- "$build/bin/pingal" -- sh -c "$child" >"$work/hotkey.$kind" || true
    local r="$work/hotkey.$kind"
    out "| \`$child\` | $(value hotkey_tries "$r") | $(value hotkey_lost "$r") | $(value hotkey_median_ms "$r") | $(value hotkey_p95_ms "$r") | $(value hotkey_max_ms "$r") |"
  done
  out ""
}

# --- results ------------------------------------------------------------

install_peers
build_all
all_parts=(editors save relay hotkey)
for part in "${all_parts[@]}"; do
  wants "$part" || continue
  figures="$work/figures.$part"
  : >"$figures"
  "bench_$part"
done

# The section a part wrote in the results before, kept when it is not run.
declare -A heading=([editors]="## Editors" [save]="## Saving" [relay]="## Relay" [hotkey]="## Hot key")
results="$top/bench/results.md"
earlier="$work/results.earlier"
[ -f "$results" ] && cp "$results" "$earlier" || : >"$earlier"
version_of() {
  if dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; then
    dpkg-query -W -f='${Version}' "$1"
  else
    echo "(not installed)"
  fi
}
earlier_section() {
  awk -v h="$1" 'index($0, "## ") == 1 {on = index($0, h) == 1} on' "$earlier"
}
{
  echo "# Benchmarks against peers"
  echo ""
  echo "Made by \`bench/run.sh ${parts[*]}\` on $(date -u '+%Y-%m-%d %H:%M UTC'): $(nproc) cores,"
  echo "$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(uname -sr);"
  echo "nano $(version_of nano), joe $(version_of joe),"
  echo "tmux $(version_of tmux), screen $(version_of screen),"
  echo "libvterm $(version_of libvterm0); our programs built $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")."
  kept=()
  for part in "${all_parts[@]}"; do wants "$part" || kept+=("$part"); done
  [ ${#kept[@]} -gt 0 ] && echo "The sections of the parts not run this time (${kept[*]}) are kept from an earlier run."
  echo ""
  for part in "${all_parts[@]}"; do
    if wants "$part"; then
      cat "$work/figures.$part"
    else
      earlier_section "${heading[$part]}"
    fi
  done
  [ -f "$top/bench/notes.md" ] && cat "$top/bench/notes.md"
} >"$results"
say "wrote $results"
