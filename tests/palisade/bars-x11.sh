#!/usr/bin/env bash
# Drives the control's bars with the X server's own mouse and keyboard: the
# fixture form palisade_bars_fixture.exe in a Wine virtual desktop under Xvfb.
#   tests/palisade/bars-x11.sh build/bin
# The positions clicked come from the object model (each tool's Left, Top, Width
# and Height, which must agree with ToolFromPosition and WhereIs); what the host
# hears comes back through the fixture's log of ToolClick events.
set -uo pipefail
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 77; }
bin="$(realpath "$1")"
export BASTIDE_DISPLAY=x11
export BASTIDE_WINE_PREFIX="${BASTIDE_WINE_PREFIX:-$(dirname "$bin")/wine-bars-x11}"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-env.sh"
ensure_prefix
"$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1

scratch="$(mktemp -d)"
log="$scratch/events.log"
touch "$log"
exec {dfd}<> <(:)
Xvfb -displayfd "$dfd" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
read -r -t 10 number <&"$dfd" || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$number"
trap 'kill $xvfb 2>/dev/null; "$WINESERVER" -k >/dev/null 2>&1; rm -rf "$scratch"' EXIT
(cd "$bin" && "$WINE" explorer /desktop=Bars,1024x768 palisade_bars_fixture.exe Palisade50.dll \
    "$(winepath -w "$ROOT/res")" "$(winepath -w "$log")" >/dev/null 2>&1 &)

failed=0
# Waits until the log holds at least N lines matching a pattern.
expect() {
    local pattern="$1" count="${2:-1}" what="$3" i
    for i in $(seq 1 "${4:-40}"); do
        [ "$(grep -c -- "$pattern" "$log")" -ge "$count" ] && { echo "ok: $what"; return 0; }
        sleep 0.25
    done
    echo "FAILED: $what (no ${count}x '$pattern')"
    failed=1
    return 1
}
# The centre of a placement on the screen, from the geometry the fixture read back.
centre() {
    local _t _bar _id x y w h
    read -r _t _bar _id x y w h _ < <(grep -m1 "^tool [^ ]* $1 " "$log")
    echo "$((x + w / 2)) $((y + h / 2))"
}
click() { xdotool mousemove $(centre "$1") click 1; sleep 0.7; }
key() { xdotool key --delay 250 "$@"; sleep 0.5; }

expect '^ready$' 1 "the form is up" 400 || { cat "$log"; exit 1; }
xdotool mousemove 1000 700
for id in MenuFichier MenuEdition MenuAffichage Sauvegarder Gras Monter Compter Chemin Exclusions; do
    grep -q "^tool [^ ]* $id .* ok$" "$log" || { echo "FAILED: $id is not where the object model says"; failed=1; }
done
[ "$(grep -c ' wrong$' "$log")" -eq 0 ] && echo "ok: ToolFromPosition and WhereIs agree with every tool's box"

click MenuFichier
key Right Return
expect '^click Annuler 0$' 1 "a click drops File, Right moves to Edit, Enter chooses its first item"

key F10 Right Right Down Return
expect '^click BarreEtat ' 1 "F10 takes the menu bar, the arrows move along it and open View"

key alt+f q
expect '^click Quitter 0$' 1 "Alt with an access key drops File, its access key chooses"

key alt Tab Tab BackSpace Down Return
expect '^click Annuler 0$' 2 "Alt alone takes the menu bar, Tab and Backspace move along it"

click MenuEdition
key Escape Right Left Left Down Return
expect '^click Nouveau 0$' 1 "Escape goes back to the bar, which the arrows still move along"

click MenuFichier
xdotool mousemove $(centre MenuAffichage); sleep 0.7
key Down Return
expect '^click BarreEtat ' 2 "the mouse moving along the bar opens the menu under it"

read -r x y < <(centre MenuEdition)
xdotool mousemove "$x" "$y" click 1; sleep 0.7
xdotool mousemove "$x" "$((y + 25))" click 1; sleep 0.7
expect '^click Annuler 0$' 3 "a menu item clicked with the mouse"

click Gras
expect '^click Gras 1$' 1 "a state button presses"
click Italique
expect '^click Italique 1$' 1 "another button of its group presses"
click Exclusions
expect '^click Exclusions 0$' 1 "a tool of the floating bar clicks"

[ "$failed" -eq 0 ] || { echo "--- log"; cat "$log"; }
exit "$failed"
