#!/usr/bin/env bash
# Feed latency under upload load: four clients upload an 8 MB PNG in a loop while a fifth reads
# GET /api/images (50 wallpapers) over one keep-alive connection with wrk; prints wrk's latency
# percentiles and the uploads finished. Release build (build/release) unless SERVER names a binary.
# Usage: bench/server/upload-load.sh [seconds, default 20]
set -euo pipefail
cd "$(dirname "$0")/../.."
duration=${1:-20}
server=${SERVER:-}
if [ -z "$server" ]; then
  cmake --preset release >/dev/null
  cmake --build build/release --target orvanel-server -j2 >/dev/null
  server=build/release/server/orvanel-server
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
load() { echo "$(date -u '+%F %H:%M:%S UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"; }
echo "start: $(load); server: $server"

# One client uploads here, as fast as it can: the per-client rate is switched off to load the server.
"$server" --listen 127.0.0.1:0 --data "$work/data" --io-threads 2 --workers 2 --client-rate 0 \
  >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 600); do grep -q "^listening on" "$work/server.log" && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/server.log")
base="http://127.0.0.1:$port"
for i in $(seq 50); do
  convert -size 4x4 "xc:#$(printf '%06x' $((i * 7919)))" "$work/small.png"
  curl -sf -o /dev/null -F "image=@$work/small.png;filename=small.png" "$base/api/upload"
done
# Noise does not compress: 2048 x 1365 RGB is about 8 MB as PNG.
convert -size 2048x1365 xc: +noise Random -depth 8 "$work/big.png"
echo "upload: $(wc -c <"$work/big.png") bytes"

for c in 1 2 3 4; do
  (while :; do
     curl -s -o /dev/null -w '%{http_code}\n' -F "image=@$work/big.png;filename=big.png" "$base/api/upload"
   done >"$work/uploads.$c") &
  pids+=($!)
done
sleep 2 # the uploaders are under way before the measured client starts
wrk -t1 -c1 -d"${duration}s" --latency "$base/api/images" | sed -n '/Latency Distribution/,/Requests\/sec/p'
echo "uploads answered: $(cat "$work"/uploads.* | sort | uniq -c | tr '\n' ' ')"
echo "end: $(load)"
