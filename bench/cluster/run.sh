#!/usr/bin/env bash
# Cluster benchmark: feed requests and votes per second through HAProxy with 1, 2 and 3 nodes on one
# PostgreSQL (scripts/cluster), the CPU each node spends per request, and the time from a vote on
# node 1 to its count in node 2's feed. Release build; every process is this script's own and is
# stopped at the end.
# Usage: bench/cluster/run.sh [seconds per wrk run, default 10]
set -eu # no pipefail: grep -q and head end their pipes early
cd "$(dirname "$0")/../.."
duration=${1:-10}
build=build/release
cmake --preset release -DORVANEL_BUILD_APP=OFF >/dev/null
nice -n 5 cmake --build "$build" --target orvanel-server -j2 >/dev/null
export ORVANEL_SERVER="$PWD/$build/server/orvanel-server"
export ORVANEL_CLUSTER_CLIENT_XFF=1 # upvote.lua plays a new voter per request

work=$(mktemp -d)
cluster_pgid=""
stop_cluster() {
  [ -n "$cluster_pgid" ] || return 0
  kill -INT -- "-$cluster_pgid" 2>/dev/null || true
  while kill -0 -- "-$cluster_pgid" 2>/dev/null; do sleep 0.2; done
  cluster_pgid=""
}
load() { echo "$(date -u '+%F %H:%M:%S UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"; }
trap 'stop_cluster; rm -rf "$work"; echo "end: $(load)"' EXIT
echo "start: $(load)"

node_pid() { ss -ltnpH "sport = :$1" | sed -n 's/.*pid=\([0-9]*\).*/\1/p' | head -1; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
ticks_per_second=$(getconf CLK_TCK)
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wrk through the front; prints requests/s and the CPU milliseconds each node spent per request.
measure() { # label, wrk arguments...
  local label=$1; shift
  local before=() pid
  for pid in "${pids[@]}"; do before+=("$(cpu_ticks "$pid")"); done
  local out requests rps
  out=$(wrk -t2 -c64 -d"${duration}s" "$@")
  requests=$(awk '/requests in/ {print $1}' <<<"$out")
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  local per_node="" i=0
  for pid in "${pids[@]}"; do
    local ms=$(( ($(cpu_ticks "$pid") - before[i]) * 1000 ))
    per_node+=$(awk -v ms="$ms" -v hz="$ticks_per_second" -v n="$requests" \
      'BEGIN { printf " %.3f", ms / hz / n }')
    i=$((i + 1))
  done
  echo "$label: $rps requests/s ($requests in ${duration} s); CPU ms per request on each node:$per_node"
}

for nodes in 1 2 3; do
  front=$((21000 + RANDOM % 20000))
  : >"$work/cluster.log"
  set -m # the cluster in a process group of its own, stopped the way Ctrl-C stops it
  ORVANEL_CLUSTER_PORT=$front scripts/cluster "$nodes" >"$work/cluster.log" 2>&1 &
  cluster_pgid=$!
  set +m
  until grep -q "^front:" "$work/cluster.log"; do
    kill -0 "$cluster_pgid" 2>/dev/null || { cat "$work/cluster.log"; exit 1; }
    sleep 0.2
  done
  base="http://127.0.0.1:$front"
  pids=()
  for i in $(seq "$nodes"); do pids+=("$(node_pid $((front + i)))"); done

  for i in $(seq 100); do
    convert -size 4x4 "xc:#$(printf '%06x' $((i * 7919 + nodes)))" "$work/upload.png"
    curl -sf -o /dev/null -F "image=@$work/upload.png;filename=upload.png" "$base/api/upload"
  done
  feed_bytes=$(curl -sf "$base/api/images" | wc -c)
  echo "== $nodes node(s), feed of 100 wallpapers ($feed_bytes bytes), $(load)"
  measure "feed" "$base/api/images"
  url=$(curl -sf "$base/api/images" | grep -o '"url":"[^"]*"' | head -1 | cut -d'"' -f4)
  ORVANEL_BENCH_URL="$url" measure "votes" -s bench/server/upvote.lua "$base"

  if [ "$nodes" -ge 2 ]; then
    # A vote on node 1, then node 2's feed polled until the count shows it (curl per poll: a few ms).
    delays=()
    for trial in $(seq 20); do
      target=$(curl -sf "http://127.0.0.1:$((front + 2))/api/images" | grep -o '"url":"[^"]*","votes":[0-9]*' | head -1)
      turl=$(cut -d'"' -f4 <<<"$target")
      votes=$(curl -sf -H "Content-Type: application/json" -H "X-Forwarded-For: 10.250.0.$trial" \
        -d "{\"url\":\"$turl\"}" "http://127.0.0.1:$((front + 1))/api/upvote" | grep -o '"votes":[0-9]*' | cut -d: -f2)
      start=$(now_ms)
      until curl -sf "http://127.0.0.1:$((front + 2))/api/images" | grep -q "\"url\":\"$turl\",\"votes\":$votes"; do :; done
      delays+=($(( $(now_ms) - start )))
    done
    sorted=$(printf '%s\n' "${delays[@]}" | sort -n | tr '\n' ' ')
    echo "vote on node 1 -> count in node 2's feed, 20 trials, ms (sorted): $sorted"
  fi
  stop_cluster
done
