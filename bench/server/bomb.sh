#!/usr/bin/env bash
# Decompression bomb: uploads an 8192 x 8192 progressive JPEG of 1,891 scans (a flat grey picture,
# so the file stays small; made by make_bomb.cpp) and times the upload's answer and a feed request sent while the
# upload is being checked.
# Usage: bench/server/bomb.sh [SERVER_BINARY ...]   (default: build/release/server/orvanel-server)
# One bomb is made, then each server is started in turn as this script's own process, sent the bomb
# and stopped.
set -euo pipefail
cd "$(dirname "$0")/../.."
servers=("$@")
[ ${#servers[@]} -gt 0 ] || servers=(build/release/server/orvanel-server)
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT

g++ -O2 -o "$work/make_bomb" bench/server/make_bomb.cpp -ljpeg
"$work/make_bomb" 8192 8192 >"$work/bomb.jpg" 2>"$work/scans"
echo "bomb: $(stat -c %s "$work/bomb.jpg") bytes, $(cat "$work/scans")"

for server in "${servers[@]}"; do
  echo "== $server"
  rm -rf "$work/data"
  # One I/O thread: the feed request shares the upload's thread, as every second connection would with two.
  "$server" --listen 127.0.0.1:0 --data "$work/data" --io-threads 1 >"$work/log" 2>&1 &
  pid=$!
  for _ in $(seq 600); do grep -q '^listening on' "$work/log" && break; sleep 0.1; done
  port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/log")

  curl -s -o "$work/answer" -w '%{http_code} %{time_total}\n' -F "image=@$work/bomb.jpg" \
    "http://127.0.0.1:$port/api/upload" >"$work/upload" &
  upload=$!
  sleep 0.3 # let the upload arrive first; this only places the feed request, nothing is timed by it
  feed=$(curl -s -o /dev/null -w '%{http_code} %{time_total}' "http://127.0.0.1:$port/api/images")
  wait "$upload"
  echo "upload: status, seconds: $(cat "$work/upload")  answer: $(head -c 200 "$work/answer")"
  echo "feed during the upload: status, seconds: $feed"
  echo "load average $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%F %H:%M UTC')"
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
done
