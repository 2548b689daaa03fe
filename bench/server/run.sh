#!/usr/bin/env bash
# Server benchmark: GET /api/images (500 wallpapers) against nginx serving the same bytes as a static
# file, upvotes per second with 64 connections, and create-images -> succeeded on an idle queue.
# Release build (build/release, the release preset); nginx and orvanel-server run as this script's own
# processes on loopback ports and are stopped at the end.
# Usage: bench/server/run.sh [seconds per wrk run, default 10]
set -euo pipefail
cd "$(dirname "$0")/../.."
duration=${1:-10}
build=build/release
cmake --preset release >/dev/null
cmake --build "$build" --target orvanel-server -j2 >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    ss -ltn | awk '{print $4}' | grep -q ":$port\$" || { echo "$port"; return; }
  done
}

wait_ready() { # log file -> prints the port
  for _ in $(seq 600); do
    if grep -q "^listening on" "$1"; then sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$1"; return; fi
    sleep 0.1
  done
  echo "server did not start" >&2; exit 1
}

rps() { wrk "$@" | awk '/Requests\/sec/ {print $2}'; }

load() { echo "$(date -u '+%F %H:%M:%S UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)"; }
echo "start: $(load)"
trap 'echo "end: $(load)"; cleanup' EXIT

# 1. The server with a 500-wallpaper feed of distinct uploads.
"$build/server/orvanel-server" --listen 127.0.0.1:0 --data "$work/data" --io-threads 2 --workers 2 \
  --trusted-proxy 127.0.0.1 --client-rate 0 >"$work/server.log" 2>&1 &
pids+=($!)
port=$(wait_ready "$work/server.log")
base="http://127.0.0.1:$port"
for i in $(seq 500); do
  convert -size 4x4 "xc:#$(printf '%06x' $((i * 7919)))" "$work/upload.png"
  curl -sf -o /dev/null -F "image=@$work/upload.png;filename=upload.png" "$base/api/upload"
done
curl -sf "$base/api/images" >"$work/images.json"
echo "feed: $(grep -o '"url"' "$work/images.json" | wc -l) wallpapers, $(wc -c <"$work/images.json") bytes"

# 2. nginx serving the same bytes.
nginx_port=$(free_port)
mkdir -p "$work/nginx/logs" "$work/www/api"
chmod a+x "$work" # nginx started as root serves as an unprivileged user, who must reach www/
cp "$work/images.json" "$work/www/api/images"
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 2;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    location = /api/images { default_type application/json; add_header Cache-Control no-store; }
  }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
pids+=($!)
for _ in $(seq 50); do curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/api/images" && break; sleep 0.1; done
cmp <(curl -sf "http://127.0.0.1:$nginx_port/api/images") "$work/images.json"

# 3. Feed: alternate the two, five rounds each, 2 wrk threads and 64 connections. Both share the two
# cores with wrk, so single rounds vary; the median ratio is the figure.
echo "GET /api/images, wrk -t2 -c64 -d${duration}s (requests/s):"
ratios=()
for round in 1 2 3 4 5; do
  ours=$(rps -t2 -c64 -d"${duration}s" "$base/api/images")
  theirs=$(rps -t2 -c64 -d"${duration}s" "http://127.0.0.1:$nginx_port/api/images")
  ratios+=("$(awk "BEGIN {printf \"%.2f\", $ours / $theirs}")")
  echo "  round $round: orvanel-server $ours, nginx $theirs, ratio ${ratios[-1]}"
done
echo "  median ratio: $(printf '%s\n' "${ratios[@]}" | sort -n | awk 'NR == 3')"

# 4. Upvotes: every request a new voter.
# awk reads its whole input: `head` would end grep with SIGPIPE, which pipefail counts as a failure.
target=$(grep -o '"url":"[^"]*"' "$work/images.json" | awk -F'"' 'NR == 1 {print $4}')
echo "POST /api/upvote, wrk -t2 -c64 -d${duration}s: $(ORVANEL_BENCH_URL="$target" rps -t2 -c64 -d"${duration}s" \
  -s bench/server/upvote.lua "$base/api/upvote") requests/s"
echo "  votes counted: $(curl -sf "$base/api/popular?page=1" | grep -o '"votes":[0-9]*' | awk 'NR == 1')"

# 5. Generation latency on an idle queue: POST, then poll every 10 ms until succeeded.
echo "create-images -> succeeded (idle queue), milliseconds:"
for run in 1 2 3 4 5; do
  start=$(date +%s%N)
  job=$(curl -sf -H 'Content-Type: application/json' \
    -d '{"prompt":"Create a high resolution, edge-to-edge abstract wallpaper that'"'"'s easy on the eyes. It should feature a Fluid design, using cool Blue colors and ultra beautiful Waves. It must be a 9:16 aspect ratio."}' \
    "$base/api/create-images" | sed 's/.*"jobId":"\([0-9a-f]*\)".*/\1/')
  until curl -sf "$base/api/create-images-status?jobId=$job" | grep -q '"status":"succeeded"'; do sleep 0.01; done
  echo "  run $run: $(( ($(date +%s%N) - start) / 1000000 ))"
done
curl -sf "$base/metrics" | grep '^orvanel_render_seconds'
