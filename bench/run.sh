#!/usr/bin/env bash
# Times whole processes under Wine against the floor of the platform, on a generated tree
# of small files (FILES files, 20 000 by default, FILES_PER_FOLDER to a folder):
#   (a) an unattended backup where nothing has changed (Bastide.exe /<config> /Auto) against
#       a walk of the source with one attribute query per copy (bench_floor attributes);
#   (b) an unattended first backup against a walk that creates the folders and copies every
#       file with CopyFileW (bench_floor copy); FIRST_BACKUP=0 leaves it out;
#   (s) the start-up: an unattended run of a line of one small file.
# For each: wall time, processor time (user + system) and peak resident memory of the
# process, as GNU time reports them. The runs alternate (RUNS of each, 3 by default) since
# the machines are shared; the medians and the ratios program / floor are printed.
#   bench/run.sh                      20 000 files
#   FILES=1000000 FIRST_BACKUP=0 bench/run.sh
#   PROGRAM=/elsewhere/bin/Bastide.exe bench/run.sh   another build of the program
# The tree is generated once under the build folder and kept for the next runs at that
# size; KEEP_TREE=0 deletes it at the end. Above 20 000 files the files are empty (the
# no-change run reads only their names, sizes and times) unless MAX_SIZE says otherwise.
# The runs use a Wine prefix of their own, so tests running at the same time are neither
# disturbed nor disturbing.
set -euo pipefail
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/../scripts/wine-env.sh"
export WINEPREFIX="$BUILD/wine-bench"
RUNS="${RUNS:-3}"
FILES="${FILES:-20000}"
FILES_PER_FOLDER="${FILES_PER_FOLDER:-20}"
FOLDERS=$(( (FILES + FILES_PER_FOLDER - 1) / FILES_PER_FOLDER ))
if [ "$FILES" -le 20000 ]; then MAX_SIZE="${MAX_SIZE:-8000}"; else MAX_SIZE="${MAX_SIZE:-0}"; fi
FIRST_BACKUP="${FIRST_BACKUP:-1}"
PROGRAM="${PROGRAM:-$BUILD/bin/Bastide.exe}"   # another build of the program, to compare
KEEP_TREE="${KEEP_TREE:-1}"

if ! output=$(cmake --build "$BUILD" --target Bastide bench_floor -j2 2>&1); then
    echo "$output" | tail -30 >&2
    exit 1
fi

ensure_prefix
"$WINESERVER" -p || true  # already running: kept
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT

WORK_UNIX="$WINEPREFIX/drive_c/bench"
WORK='C:\bench'
TREE="src-$FILES-$FILES_PER_FOLDER-$MAX_SIZE"
mkdir -p "$WORK_UNIX"
if [ ! -d "$WORK_UNIX/$TREE" ]; then
    echo "Generating $FILES files in $FOLDERS folders..."
    rm -rf "$WORK_UNIX/$TREE.part"
    python3 - "$WORK_UNIX/$TREE.part" "$FILES" "$FILES_PER_FOLDER" "$MAX_SIZE" <<'PY'
import os, random, sys
root, files, per_folder, max_size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(4)
stamp = 1600000000
folders = (files + per_folder - 1) // per_folder
tops = max(1, int(folders ** 0.5))
made = 0
for f in range(folders):
    folder = os.path.join(root, "Dossier %03d" % (f % tops), "Sous-dossier %06d" % f)
    os.makedirs(folder, exist_ok=True)
    for i in range(min(per_folder, files - made)):
        path = os.path.join(folder, "fichier %02d.txt" % i)
        with open(path, "wb") as out:
            if max_size > 0:
                out.write(rng.randbytes(rng.randint(min(100, max_size), max_size)))
        os.utime(path, (stamp, stamp))
    made += per_folder
PY
    mv "$WORK_UNIX/$TREE.part" "$WORK_UNIX/$TREE"
fi
# The up-to-date copy of (a), made on the host side: same names, sizes and times.
if [ ! -d "$WORK_UNIX/dest-$TREE/$TREE" ]; then
    echo "Copying it..."
    rm -rf "$WORK_UNIX/dest-$TREE"
    mkdir -p "$WORK_UNIX/dest-$TREE"
    cp -a "$WORK_UNIX/$TREE" "$WORK_UNIX/dest-$TREE/"
fi

# The program in a folder of its own, with its settings file beside it.
PROG_UNIX="$WORK_UNIX/prog"
rm -rf "$PROG_UNIX" "$WORK_UNIX/dest-b" "$WORK_UNIX/one"
mkdir -p "$PROG_UNIX" "$WORK_UNIX/dest-b" "$WORK_UNIX/one/src" "$WORK_UNIX/one/dest"
cp "$PROGRAM" "$PROG_UNIX/Bastide.exe"
cp "$(dirname "$PROGRAM")/Palisade50.dll" "$PROG_UNIX/"
echo "un" > "$WORK_UNIX/one/src/un.txt"
printf '[Inchange]\r\nSource0="%s"\r\nDestination0="%s"\r\nSelect0=1\r\nModifie=1\r\n[Premiere]\r\nSource0="%s"\r\nDestination0="%s"\r\nSelect0=1\r\nModifie=1\r\n[Demarrage]\r\nSource0="%s"\r\nDestination0="%s"\r\nSelect0=1\r\nModifie=1\r\n' \
    "$WORK\\$TREE" "$WORK\\dest-$TREE" "$WORK\\$TREE" "$WORK\\dest-b" "$WORK\\one\\src\\un.txt" "$WORK\\one\\dest" \
    > "$PROG_UNIX/Bastide.ini"

# One run under GNU time: prints "wall cpu peak-MiB". A failed run stops the benchmark.
measure() {
    local out
    out=$(mktemp)
    if ! /usr/bin/time -o "$out" -f '%e %U %S %M' "$WINE" "$@" >/dev/null 2>&1; then
        echo "$* failed" >&2
        cat "$out" >&2
        exit 1
    fi
    LC_ALL=C awk '{printf "%.2f %.2f %.1f\n", $1, $2 + $3, $4 / 1024}' "$out"
    rm -f "$out"
}
program() { (cd "$PROG_UNIX" && measure Bastide.exe "/$1" /Auto); }
floor() { measure "$BUILD/bin/bench_floor.exe" "$@"; }
median() { LC_ALL=C sort -n | LC_ALL=C awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
column() { awk -v c="$1" '{print $c}'; }

# Warms the caches and the prefix once, untimed.
program Demarrage >/dev/null
program Inchange >/dev/null

declare -a PA FA PB FB PS
for ((i = 1; i <= RUNS; i++)); do
    PA+=("$(program Inchange)")
    FA+=("$(floor attributes "$WORK\\$TREE" "$WORK\\dest-$TREE")")
    if [ "$FIRST_BACKUP" = 1 ]; then
        rm -rf "$WORK_UNIX/dest-b/$TREE"
        PB+=("$(program Premiere)")
        rm -rf "$WORK_UNIX/dest-b/$TREE"
        FB+=("$(floor copy "$WORK\\$TREE" "$WORK\\dest-b")")
    fi
    PS+=("$(program Demarrage)")
    line="run $i: (a) program ${PA[-1]}, floor ${FA[-1]};"
    [ "$FIRST_BACKUP" = 1 ] && line+=" (b) program ${PB[-1]}, floor ${FB[-1]};"
    echo "$line (s) ${PS[-1]}   [wall s, cpu s, peak MiB]"
done

med() { local -n values=$1; printf '%s\n' "${values[@]}" | column "$2" | median; }
echo
echo "Medians of $RUNS alternated runs, $FILES files in $FOLDERS folders (whole processes):"
report() {
    local name=$1 program=$2 floor=$3
    LC_ALL=C awk -v n="$name" -v pw="$(med "$program" 1)" -v pc="$(med "$program" 2)" -v pm="$(med "$program" 3)" \
        -v fw="$(med "$floor" 1)" -v fc="$(med "$floor" 2)" -v fm="$(med "$floor" 3)" 'BEGIN {
        printf "%-22s wall %7.2f s / floor %7.2f s = %.2f   cpu %7.2f s / floor %7.2f s = %.2f   peak %6.1f MiB (floor %.1f)\n",
               n, pw, fw, pw / fw, pc, fc, pc / fc, pm, fm
    }'
}
report "(a) nothing changed" PA FA
[ "$FIRST_BACKUP" = 1 ] && report "(b) first backup" PB FB
LC_ALL=C awk -v w="$(med PS 1)" -v c="$(med PS 2)" -v m="$(med PS 3)" \
    'BEGIN { printf "(s) start-up           wall %7.2f s   cpu %7.2f s   peak %6.1f MiB\n", w, c, m }'

if [ "$KEEP_TREE" = 0 ]; then rm -rf "$WORK_UNIX/$TREE" "$WORK_UNIX/dest-$TREE"; fi
rm -rf "$WORK_UNIX/dest-b"
