#!/bin/sh
# `orvanel set-wallpaper` and `orvanel daily` as a user runs them: their arguments, exit statuses and
# lines, with stand-in desktop tools on PATH and a backend nobody answers on. Usage: commands.sh ORVANEL
set -u
orvanel="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
export QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$work/data" ORVANEL_PHOTOS_DIR="$work/pictures"
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK DESKTOP_SESSION XDG_SESSION_TYPE

# check NAME EXPECTED_STATUS TEXT_IN_OUTPUT -- COMMAND...
check() {
    name=$1 expected=$2 text=$3
    shift 4
    "$@" >"$work/out" 2>&1
    status=$?
    if [ "$status" -ne "$expected" ] || ! grep -qF -- "$text" "$work/out"; then
        echo "FAIL $name: status $status (expected $expected), output:"; sed 's/^/    /' "$work/out"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

mkdir -p "$work/tools"
cat >"$work/tools/plasma-apply-wallpaperimage" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >> "$work/plasma.log"
SCRIPT
chmod +x "$work/tools/plasma-apply-wallpaperimage"
printf '\211PNG\r\n\032\n' >"$work/broken.png"
# A 1 x 1 PNG.
printf '\211\120\116\107\015\012\032\012\000\000\000\015\111\110\104\122\000\000\000\001\000\000\000\001\010\002\000\000\000\220\167\123\336\000\000\000\014\111\104\101\124\170\234\143\370\337\300\000\000\004\001\001\200\305\052\030\135\000\000\000\000\111\105\116\104\256\102\140\202' >"$work/dot.png"

check "set-wallpaper needs its picture" 2 "missing argument" -- "$orvanel" set-wallpaper
check "set-wallpaper takes one picture" 2 "unexpected argument \"b\"" -- "$orvanel" set-wallpaper a b
check "set-wallpaper --help" 0 "Usage: orvanel set-wallpaper FILE_OR_URL" -- "$orvanel" set-wallpaper --help
check "daily refuses an unknown source" 2 "\"weekly\" is not a source" -- "$orvanel" daily --source weekly
check "daily refuses an album outside the pictures folder" 2 "cannot name an album" -- "$orvanel" daily --album ../x
check "daily --help" 0 "Usage: orvanel daily [--source popular|latest|new] [--album NAME]" -- "$orvanel" daily --help
check "set on KDE" 0 "Desktop wallpaper set: $work/data/" -- \
    env PATH="$work/tools" XDG_CURRENT_DESKTOP=KDE "$orvanel" set-wallpaper "$work/dot.png"
if ! grep -q "^$work/data/.*\.png$" "$work/plasma.log" 2>/dev/null; then
    echo "FAIL the KDE tool did not get the kept picture"; failures=$((failures + 1))
fi
check "nothing fits: names the desktop and the file" 1 "niri (wayland)" -- \
    env PATH="$work/tools" XDG_CURRENT_DESKTOP=niri XDG_SESSION_TYPE=wayland "$orvanel" set-wallpaper "$work/dot.png"
check "not a picture" 1 "Not a picture" -- \
    env PATH="$work/tools" XDG_CURRENT_DESKTOP=KDE "$orvanel" set-wallpaper "$work/broken.png"
# Port 9 (discard) has no listener here: the connection is refused at once.
check "daily offline keeps today's wallpaper" 0 "keeping today's wallpaper" -- \
    env PATH="$work/tools" XDG_CURRENT_DESKTOP=KDE ORVANEL_BACKEND_URL=http://127.0.0.1:9 "$orvanel" daily
check "daily --source new offline keeps today's wallpaper" 0 "keeping today's wallpaper" -- \
    env PATH="$work/tools" XDG_CURRENT_DESKTOP=KDE ORVANEL_BACKEND_URL=http://127.0.0.1:9 "$orvanel" daily --source new
exit $((failures > 0))
