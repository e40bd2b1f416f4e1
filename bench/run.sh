#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench), runs them and prints one table of medians:
#   - listing a ROM folder (1,000 / 10,000 / 100,000 files) against `ls -1` of the same folder;
#   - frmVantro::ReloadTitles for 1,000 ROMs; stepping from one snapshot to the next; choosing a
#     ROM whose pictures are in a thumbnail pack of 5,000 pictures per kind, and stepping them;
#   - type to filter at 100,000 ROMs: one keystroke's filtering and the list's update;
#   - following the ROM folder at 100,000 ROMs while a ROM is added every 50 ms for 5 seconds:
#     the longest stall of the window's event loop;
#   - reading a DAT of 3,000 games in the XML and in the ClrMamePro form, indexing it, and
#     identifying one ROM against 10 such DATs;
#   - identifying 3,000 ROMs as the window does, and again with every hash in the cache;
#   - one line per game: the versions of 10,000 identified ROMs grouped and each game's chosen;
#     and the whole regrouping on the real window (lookups, choice, both lists' lines);
#   - holding Down through 1,000 ROMs whose pack snaps are 2048x2048 16-bit PNGs, 33 ms a press:
#     the time to reach the last ROM and the window's longest stall, against no pictures;
#   - the window's longest stall while the ROM folder changes every 100 ms during checks over a
#     DAT pack of 92 files (110,000 entries, 28 MB), against the same window without DATs;
#   - the window's longest stall while a play history of 50,000 games (9.7 MB) is opened, and
#     over Ctrl+D (a favourite), against the same window with no history file;
#   - scanning 3,000 ROMs of 128 KiB (read and hashed in both forms) against `sha1sum` over the
#     same files; HashRom alone; the hash cache of 3,000 scans written and read;
#   - Vantro's start-up against a minimal Qt Widgets list program, both started alternately on
#     one virtual X server (Xvfb), timed from outside until the window is mapped and painted,
#     with the peak memory of each run; and Vantro on 100,000 ROMs in the file view against
#     Vantro on an empty ROM folder, alternated the same way.
#
#   bench/run.sh [--runs N] [--startup-only] [--build-folder DIR]
#     --runs N          N start-ups of each program in each case (default 21: on a shared
#                       machine the median of 9 moved by 15% from one run to the next)
#     --startup-only    only the start-up rows (skips the Google Benchmark programs)
#     --build-folder DIR  measure the build in DIR (configured with the benchmarks on, in its own
#                       build type) instead of a Release build in build-bench/
#
# The table also goes to build-bench/performance.md. Nothing here changes how Vantro runs: it is
# started as a user starts it, with its settings in a temporary XDG_CONFIG_HOME.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="${VANTRO_BENCH_BUILD:-$root/build-bench}" # the start-up's own run is told by run.sh

# ---- Start-up runs, on the virtual X server (run.sh calls itself through xvfb-run) ------------
if [ "${1:-}" = "--on-display" ]; then
    shift
    runs=$1 fixture=$2 geometry=$3 out=$4
    read -r x y width height <<<"$geometry"
    unset QT_QPA_PLATFORM
    # A session bus of its own, as every desktop session has: the toolkit's screen reader bridge
    # connects to it at the first list view, in both programs.
    { read -r DBUS_SESSION_BUS_ADDRESS && read -r bus_pid; } < <(dbus-daemon --session --fork \
        --nopidfile --print-address=1 --print-pid=1 2>"$out/dbus.log")
    export DBUS_SESSION_BUS_ADDRESS
    trap 'kill "$bus_pid"' EXIT
    mkdir -p "$fixture/start"
    cd "$fixture/start" # an empty start folder: no Vantro.ini
    probe=("$build/bench/vantro_startup_probe" --settle-ms 300 --timeout-ms 60000 --)

    # One start of PROGRAM in CASE; appends "painted_ms mapped_ms maxrss_kib cpu_ms" to its
    # record. The peak memory is GNU time's %M.
    start_once() {
        local program=$1 case_name=$2 config=$3 roms=$4 record=$5 line rss
        local command
        if [ "$program" = vantro ]; then
            command=("$build/vantro")
        else
            command=("$build/bench/vantro_minimal_list" "$roms" '*.nes;*.fam' "$x" "$y" "$width"
                "$height")
        fi
        line=$(XDG_CONFIG_HOME="$config" "${probe[@]}" /usr/bin/time -f %M -o "$out/rss" \
            "${command[@]}" 2>"$out/stderr") || {
            echo "start-up of $program ($case_name) failed:" >&2
            cat "$out/stderr" >&2
            exit 1
        }
        rss=$(tail -n 1 "$out/rss") # GNU time first notes the signal that ended the program
        [ -z "$record" ] && return 0
        sed -E 's/.*mapped_ms=([0-9.]+) painted_ms=([0-9.]+).*cpu_ms=([0-9.]+).*/\2 \1 '"$rss"' \3/' \
            <<<"$line" >>"$record"
    }

    # Each comparison: "CASE PROGRAM CONFIG ROMS" for one side, then the same for the other.
    comparisons=(
        "titles-1000 vantro $fixture/config-titles $fixture/roms-1000 titles-1000 minimal $fixture/config-titles $fixture/roms-1000"
        "files-10000 vantro $fixture/config-files $fixture/roms-10000 files-10000 minimal $fixture/config-files $fixture/roms-10000"
        "files-100000 vantro $fixture/config-files-100000 $fixture/roms-100000 files-empty vantro $fixture/config-files-empty $fixture/roms-empty"
    )
    # A first start of each, not counted, so that every counted start finds the same caches.
    for entry in "${comparisons[@]}"; do
        read -r case_a program_a config_a roms_a case_b program_b config_b roms_b <<<"$entry"
        start_once "$program_a" "$case_a" "$config_a" "$roms_a" ""
        start_once "$program_b" "$case_b" "$config_b" "$roms_b" ""
    done
    for ((i = 1; i <= runs; i++)); do
        for entry in "${comparisons[@]}"; do
            read -r case_a program_a config_a roms_a case_b program_b config_b roms_b <<<"$entry"
            # Alternate which side goes first.
            if ((i % 2)); then sides=(a b); else sides=(b a); fi
            for side in "${sides[@]}"; do
                if [ "$side" = a ]; then
                    start_once "$program_a" "$case_a" "$config_a" "$roms_a" \
                        "$out/startup-$case_a-$program_a.txt"
                else
                    start_once "$program_b" "$case_b" "$config_b" "$roms_b" \
                        "$out/startup-$case_b-$program_b.txt"
                fi
            done
        done
    done
    exit 0
fi

runs=21
startup_only=0
configure=1
while [ $# -gt 0 ]; do
    case "$1" in
    --runs)
        runs=$2
        shift 2
        ;;
    --startup-only)
        startup_only=1
        shift
        ;;
    --build-folder)
        # A build folder configured already (with the benchmarks on), in the build type it has:
        # the start-up measured as the test command builds the program (RelWithDebInfo).
        build=$(realpath "$2")
        configure=0
        shift 2
        ;;
    *)
        echo "usage: $0 [--runs N] [--startup-only] [--build-folder DIR]" >&2
        exit 2
        ;;
    esac
done

# ---- Set-up ------------------------------------------------------------------------------------
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libfontconfig-dev libqt6svg6
    fonts-dejavu-core libarchive-dev libssl-dev zlib1g-dev libgtest-dev libbenchmark-dev xvfb
    xauth libx11-dev libxdamage-dev time procps dbus-daemon)
scripts/install-packages.sh "${packages[@]}"

# The machine is shared: two build jobs at most.
jobs=$(($(nproc) < 2 ? $(nproc) : 2))
if [ $configure -eq 1 ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTRO_BUILD_BENCHMARKS=ON \
        >/dev/null
fi
startup_targets=(vantro vantro_minimal_list vantro_bench_startup_fixture vantro_startup_probe)
if [ $startup_only -eq 1 ]; then
    cmake --build "$build" -j "$jobs" --target "${startup_targets[@]}"
else
    cmake --build "$build" -j "$jobs" --target "${startup_targets[@]}" vantro_bench_listing \
        vantro_bench_titles vantro_bench_snapshot vantro_bench_filter vantro_bench_folder_follow \
        vantro_bench_dat vantro_bench_hash vantro_bench_identify vantro_bench_check_stall \
        vantro_bench_history_stall vantro_bench_dat_pack vantro_bench_dat_memory \
        vantro_bench_archive vantro_bench_game_versions vantro_bench_game_lines \
        vantro_bench_picture_hold
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# ---- Google Benchmark programs -----------------------------------------------------------------
# Five repetitions each; the table takes the median of the five.
run_benchmark() {
    local name=$1
    echo "== $name"
    QT_QPA_PLATFORM=offscreen "$build/bench/vantro_bench_$name" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_out_format=csv \
        --benchmark_out="$work/$name.csv" 2>&1 | grep -v 'propagateSizeHints' || true
    [ -s "$work/$name.csv" ] || {
        echo "the $name benchmark gave no results" >&2
        exit 1
    }
}
if [ "$startup_only" = 0 ]; then
    run_benchmark listing
    run_benchmark titles
    run_benchmark snapshot
    run_benchmark filter
    run_benchmark folder_follow
    run_benchmark dat
    run_benchmark hash
    run_benchmark identify
    run_benchmark check_stall
    run_benchmark history_stall
    run_benchmark dat_pack
    run_benchmark archive
    run_benchmark game_versions
    run_benchmark game_lines
    echo "== dat_memory"
    "$build/bench/vantro_bench_dat_memory" | tee "$work/dat_memory.txt"
    echo "== picture_hold"
    QT_QPA_PLATFORM=offscreen "$build/bench/vantro_bench_picture_hold" 2>&1 |
        grep -v 'propagateSizeHints' | tee "$work/picture_hold.txt"
fi

# The median of a benchmark in milliseconds ("BENCHMARK NAME" without the "_median" suffix).
median_ms() {
    awk -F, -v want="\"$1_median\"" '
        $1 == want {
            scale = ($5 == "ns") ? 1e-6 : ($5 == "us") ? 1e-3 : ($5 == "s") ? 1e3 : 1
            printf "%.3f", $3 * scale; found = 1
        }
        END { if (!found) printf "n/a" }' "$work"/*.csv
}

# The same in nanoseconds, for what takes well under a millisecond.
# The median of a benchmark's user counter ("BENCHMARK NAME" "COUNTER"), from its CSV's column.
median_counter() {
    awk -F, -v want="\"$1_median\"" -v counter="$2" '
        $1 == "name" { column = 0; for (i = 1; i <= NF; ++i) if ($i == "\"" counter "\"") column = i }
        $1 == want && column { printf "%.1f", $column; found = 1 }
        END { if (!found) printf "n/a" }' "$work"/*.csv
}
median_ns() {
    awk -F, -v want="\"$1_median\"" '
        $1 == want {
            scale = ($5 == "ns") ? 1 : ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : 1e9
            printf "%.0f", $3 * scale; found = 1
        }
        END { if (!found) printf "n/a" }' "$work"/*.csv
}

# ---- Start-up comparison -----------------------------------------------------------------------
echo "== start-up: $runs runs of each program in each case"
fixture="$work/fixture"
geometry=$("$build/bench/vantro_bench_startup_fixture" "$fixture")
VANTRO_BENCH_BUILD=$build xvfb-run -a -s "-screen 0 1280x1024x24" bash "$root/bench/run.sh" --on-display "$runs" "$fixture" "$geometry" "$work"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# The median of column COLUMN of FILE.
median_of() {
    awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '
        { v[NR] = $1 }
        END { if (NR % 2) printf "%.1f", v[(NR + 1) / 2]; else printf "%.1f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ---- The table -----------------------------------------------------------------------------------
verdict() { if [ "$1" = 1 ]; then echo met; else echo "**not met**"; fi; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f×", a / b }'; }

table="$work/table.md"
{
    echo "| Measure (medians) | Vantro | Reference | Vantro ÷ reference | Target | |"
    echo "| --- | ---: | ---: | ---: | --- | --- |"
    # Start-up rows: "CASE_A PROGRAM_A CASE_B PROGRAM_B TIME_TARGET MEMORY_TARGET_MIB WHAT...".
    comparisons=(
        "titles-1000 vantro titles-1000 minimal 1.1 10 1,000 ROMs, title view"
        "files-10000 vantro files-10000 minimal 1.2 10 10,000 ROMs, file view"
        "files-100000 vantro files-empty vantro 2 15 100,000 ROMs, file view"
    )
    reference_name() {
        if [ "$1" = minimal ]; then echo "minimal program"; else echo "Vantro, empty ROM folder"; fi
    }
    # start_up_row MEASURE ENTRY: the table's row of one measure (time, mapped, memory, cpu) for
    # one comparison.
    start_up_row() {
        local measure=$1 case_a program_a case_b program_b time_target memory_target what
        read -r case_a program_a case_b program_b time_target memory_target what <<<"$2"
        local v="$work/startup-$case_a-$program_a.txt" m="$work/startup-$case_b-$program_b.txt"
        local reference
        reference=$(reference_name "$program_b")
        case "$measure" in
        time)
            local vt mt
            vt=$(median_of "$v" 1) mt=$(median_of "$m" 1)
            echo "| Start-up to window mapped and painted, $what | $vt ms | $mt ms ($reference) | $(ratio "$vt" "$mt") | ≤ ${time_target}× | $(verdict "$(awk -v a="$vt" -v b="$mt" -v t="$time_target" 'BEGIN { print (a <= t * b) }')") |"
            ;;
        mapped)
            local vt mt
            vt=$(median_of "$v" 2) mt=$(median_of "$m" 2)
            # The same target, timed to the map alone as another X client sees it.
            echo "| Start-up to window mapped, $what | $vt ms | $mt ms ($reference) | $(ratio "$vt" "$mt") | ≤ ${time_target}× | $(verdict "$(awk -v a="$vt" -v b="$mt" -v t="$time_target" 'BEGIN { print (a <= t * b) }')") |"
            ;;
        memory)
            local vm mm diff
            vm=$(awk -v k="$(median_of "$v" 3)" 'BEGIN { printf "%.1f", k / 1024 }')
            mm=$(awk -v k="$(median_of "$m" 3)" 'BEGIN { printf "%.1f", k / 1024 }')
            diff=$(awk -v a="$vm" -v b="$mm" 'BEGIN { printf "%+.1f MiB", a - b }')
            echo "| Peak memory (max RSS), $what | $vm MiB | $mm MiB ($reference) | $diff | ≤ reference + $memory_target MiB | $(verdict "$(awk -v a="$vm" -v b="$mm" -v t="$memory_target" 'BEGIN { print (a <= b + t) }')") |"
            ;;
        cpu)
            local vc mc
            vc=$(median_of "$v" 4) mc=$(median_of "$m" 4)
            echo "| Processor time (user + system) of the same runs, $what | $vc ms | $mc ms ($reference) | $(ratio "$vc" "$mc") | for reference | |"
            ;;
        esac
    }
    for measure in time mapped memory cpu; do
        for entry in "${comparisons[@]}"; do
            start_up_row "$measure" "$entry"
        done
    done
    if [ "$startup_only" = 0 ]; then
        list100k=$(median_ms BM_ListMatchingFiles/100000/real_time)
        ls100k=$(median_ms BM_LsOnePerLine/100000/real_time)
        lsc=$(median_ms BM_LsUnsortedCLocale/100000/real_time)
        lscsorted=$(median_ms BM_LsOnePerLineCLocale/100000/real_time)
        echo "| Listing 100,000 files (ListMatchingFiles) | $list100k ms | $ls100k ms (\`ls -1\`, $(locale 2>/dev/null | sed -n 's/^LC_COLLATE=//p' | tr -d '"')) | $(ratio "$list100k" "$ls100k") | ≤ 1× \`ls -1\` | $(verdict "$(awk -v a="$list100k" -v b="$ls100k" 'BEGIN { print (a <= b) }')") |"
        echo "| \`LC_ALL=C ls -1\` (sorted by bytes), same folder | | $lscsorted ms | $(ratio "$list100k" "$lscsorted") | for reference | |"
        echo "| \`LC_ALL=C ls -1 -f\` (unsorted), same folder | | $lsc ms | $(ratio "$list100k" "$lsc") | for reference | |"
        echo "| Listing 1,000 / 10,000 files | $(median_ms BM_ListMatchingFiles/1000/real_time) / $(median_ms BM_ListMatchingFiles/10000/real_time) ms | | | | |"
        echo "| ReloadTitles, 1,000 ROMs (window hidden) | $(median_ms BM_ReloadTitles/real_time) ms | | | | |"
        echo "| ReloadTitles, 1,000 ROMs, then the window's layout and painting | $(median_ms BM_ReloadTitlesShown/real_time) ms | | | | |"
        echo "| Snapshot step, 256×240 PNG (find, decode) / and painted | $(median_ms BM_SnapshotStep/png/real_time) / $(median_ms BM_SnapshotStep/png_painted/real_time) ms | | | | |"
        echo "| Snapshot step, 256×240 JPEG (find, decode) / and painted | $(median_ms BM_SnapshotStep/jpeg/real_time) / $(median_ms BM_SnapshotStep/jpeg_painted/real_time) ms | | | | |"
        echo "| Choosing a ROM shown from a pack of 5,000 pictures per kind (probe, decode) / and painted | $(median_ms BM_PackChoice/png/real_time) / $(median_ms BM_PackChoice/png_painted/real_time) ms | | | | |"
        # vantro_bench_picture_hold's lines: "reach last ROM: <with> ms ..., <without> ms ...,
        # <ratio>x ..." and "longest event-loop gap: <with> ms ..., <without> ms ..., <more> ms".
        if [ -s "$work/picture_hold.txt" ]; then
            awk '/^reach last ROM:/ { gsub(/x/, "", $11); printf "| Holding Down through 1,000 ROMs with 2048×2048 16-bit pack snaps, a press every 33 ms: time to reach the last ROM | %s ms | %s ms (no pictures) | %s× | ≤ 1.1× | %s |\n", $4, $8, $11, ($11 <= 1.1 ? "met" : "**not met**") }
                 /^longest event-loop gap:/ { printf "| The same: longest stall of the window | %s ms | %s ms (no pictures) | %s ms | ≤ 16 ms more | %s |\n", $4, $8, $11, ($11 + 0 <= 16 ? "met" : "**not met**") }' "$work/picture_hold.txt"
        fi
        echo "| Pack step: snap, title, box art, logo, then around past 100 empty numbers (mean of a click) | $(median_ms BM_PackStep/real_time) ms | | | | |"
        # Type to filter: the slowest kind of keystroke (a first letter, a backspace, clearing).
        filter_ms=0
        for k in 0 1 2 3 4 5; do
            filter_ms=$(awk -v a="$filter_ms" -v b="$(median_ms BM_FilterKeystroke/$k/real_time)" 'BEGIN { print (b > a) ? b : a }')
        done
        echo "| Type to filter, 100,000 ROMs: one keystroke, filtering and the list's update (slowest kind) | $filter_ms ms | $(median_ms BM_SortFilterProxyKeystroke/1/real_time) ms (QSortFilterProxyModel, first letter) | | < 16 ms | $(verdict "$(awk -v a="$filter_ms" 'BEGIN { print (a < 16) }')") |"
        echo "| Type to filter, 100,000 ROMs: first keystroke after the list is filled (texts folded) | $(median_ms BM_FilterFirstKeystrokeAfterFill/real_time) ms | | | for reference | |"
        # Following the folder: the benchmark's time is the longest stall of one 5-second run.
        stall=$(median_ms BM_FollowWhileRomsAreAdded/title_view:0/iterations:1/manual_time)
        idle=$(median_ms BM_IdleWindowStall/iterations:1/manual_time)
        echo "| Following the folder, 100,000 ROMs, file view, a ROM added every 50 ms for 5 s: longest stall of the window | $stall ms | $idle ms (the idle window, same timer) | | < 50 ms | $(verdict "$(awk -v a="$stall" 'BEGIN { print (a < 50) }')") |"
        echo "| Following the folder, the same in the title view | $(median_ms BM_FollowWhileRomsAreAdded/title_view:1/iterations:1/manual_time) ms | | | for reference | |"
        echo "| Following the folder, 100,000 ROMs: one more ROM shown (the window's share, painted) | $(median_ms BM_ShowListingWithOneRomMore/real_time) ms | | | for reference | |"
        xml_dat=$(median_ms BM_ReadXmlDat/real_time)
        text_dat=$(median_ms BM_ReadClrMameProDat/real_time)
        echo "| Reading a DAT of 3,000 games, XML form | $xml_dat ms | | | < 50 ms | $(verdict "$(awk -v a="$xml_dat" 'BEGIN { print (a < 50) }')") |"
        echo "| Reading a DAT of 3,000 games, ClrMamePro form | $text_dat ms | | | < 50 ms | $(verdict "$(awk -v a="$text_dat" 'BEGIN { print (a < 50) }')") |"
        echo "| Reading 20,000 nested elements that declare namespaces (600 KB, XML) | $(median_ms BM_ReadNestedNamespaceDeclarations/real_time) ms | | | for reference | |"
        echo "| Reading a DAT of 3,000 games, XML form, three of four games clones by id of the fourth | $(median_ms BM_ReadXmlDatWithClones/real_time) ms | | | for reference | |"
        echo "| Indexing the ROMs of a DAT of 3,000 games: without links / with parent/clone links | $(median_ms BM_IndexDat/0/real_time) / $(median_ms BM_IndexDat/1/real_time) ms | | | for reference | |"
        echo "| Identifying one ROM against 10 DATs (31,500 entries): matched / name only / not in the DAT | $(median_ns BM_Identify/0) / $(median_ns BM_Identify/1) / $(median_ns BM_Identify/2) ns | | | for reference | |"
        lines=$(median_ms BM_ChooseGameLines/roms:10000/german:0/real_time)
        echo "| One line per game: the versions of 10,000 identified ROMs (3,573 games) grouped and chosen | $lines ms | | | < 20 ms | $(verdict "$(awk -v a="$lines" 'BEGIN { print (a < 20) }')") |"
        echo "| The same, German region order / 100,000 ROMs | $(median_ms BM_ChooseGameLines/roms:10000/german:1/real_time) / $(median_ms BM_ChooseGameLines/roms:100000/german:0/real_time) ms | | | for reference | |"
        regroup=$(median_ms BM_RegroupIdentifiedRoms/real_time)
        echo "| One line per game on the window: regrouping 10,000 identified ROMs (lookups, choice, both lists' lines) | $regroup ms | | | < 20 ms | $(verdict "$(awk -v a="$regroup" 'BEGIN { print (a < 20) }')") |"
        # The check reads with a reader on each core (two here), as the target row does;
        # `sha1sum` reads on one.
        scan=$(median_ms BM_ScanRomFolder/threads:2/real_time)
        sha1sum=$(median_ms BM_Sha1sumFolder/real_time)
        echo "| Scanning 3,000 ROMs of 128 KiB from the page cache (ScanRom: read, SHA-1 and CRC-32 of both forms), a reader on each of two cores as the check reads | $scan ms | $sha1sum ms (\`sha1sum\`, one form) | $(ratio "$scan" "$sha1sum") | for reference | |"
        echo "| The same scan on one thread | $(median_ms BM_ScanRomFolder/threads:1/real_time) ms | | $(ratio "$(median_ms BM_ScanRomFolder/threads:1/real_time)" "$sha1sum") | for reference | |"
        check=$(median_ms BM_CheckRomFolder/0/real_time)
        same_sha1sum=$(median_ms BM_Sha1sumSameFiles/real_time)
        echo "| Identifying 3,000 ROMs of 128 KiB against a DAT, as the window does (RomIdentities: from the check's start to its last result, one SHA-1 pass each on its threads) | $check ms | $same_sha1sum ms (\`sha1sum\` over the same files, same run) | $(ratio "$check" "$same_sha1sum") | ≤ 0.5× \`sha1sum\` | $(verdict "$(awk -v a="$check" -v b="$same_sha1sum" 'BEGIN { print (a <= 0.5 * b) }')") |"
        stall=$(median_counter BM_CheckRomFolder/0/real_time longest_stall_ms)
        echo "| The same check: longest time the window's thread went without turning | $stall ms | | | < 50 ms | $(verdict "$(awk -v a="$stall" 'BEGIN { print (a < 50) }')") |"
        check_pack=$(median_ms BM_CheckRomFolder/1/real_time)
        echo "| The same check with a pack of 92 DATs (110,000 entries) beside the DAT, loaded first | $check_pack ms | $same_sha1sum ms (\`sha1sum\`) | $(ratio "$check_pack" "$same_sha1sum") | for reference | |"
        pack=$(median_ms BM_LoadDatPack/min_time:2.000/real_time)
        echo "| Loading a DAT pack of 92 DATs, 110,000 entries, 28 MB (LoadDats) | $pack ms | | | < 500 ms | $(verdict "$(awk -v a="$pack" 'BEGIN { print (a < 500) }')") |"
        # The benchmark's own CPU column is the processor time of its one thread.
        for method in 0:LZMA 1:LZMA2 2:PPMd 3:BZip2 4:Deflate; do
            cpu=$(awk -F, -v want="\"BM_ReadRomBehindTheBudget/${method%%:*}/iterations:3/real_time_median\"" '$1 == want { printf "%.0f", $4 * (($5 == "ns") ? 1e-6 : ($5 == "us") ? 1e-3 : ($5 == "s") ? 1e3 : 1) }' "$work"/*.csv)
            echo "| A ROM behind the whole unpacking budget (32 MiB) in a solid 7z archive, ${method#*:}: processor time | ${cpu:-n/a} ms | | | < 1000 ms | $(verdict "$(awk -v a="${cpu:-99999}" 'BEGIN { print (a < 1000) }')") |"
        done
        echo "| A ROM behind 20 times the budget: refused as too costly | $(median_ms BM_RefuseRomBehindTwentyBudgets/real_time) ms | | | for reference | |"
        # vantro_bench_dat_memory's lines: "<what>: current|highest  <no DATs> <pack> <more>
        # <pack with links> <more>".
        if [ -s "$work/dat_memory.txt" ]; then
            awk '/: (current|highest)/ { more = $(NF - 2); linked = $NF; what = $0; sub(/ +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9.]+ +[0-9.]+$/, "", what)
                printf "| Memory with the DAT pack, %s, over the same process without DATs | +%s MiB | | | ≤ +40 MiB | %s |\n", what, more, (more <= 40 ? "met" : "**not met**")
                printf "| Memory with the DAT pack whose games link clones, %s, over the same process without DATs | +%s MiB | | | ≤ +40 MiB | %s |\n", what, linked, (linked <= 40 ? "met" : "**not met**") }' "$work/dat_memory.txt"
        fi
        # The cached check skips with an error, and so gives no time, when it reads a ROM.
        cached=$(median_ms BM_CheckRomFolderCached/real_time)
        echo "| The next start, every hash in the cache: the same check, no ROM read | $cached ms | | | no ROM read | $(verdict "$([ "$cached" != n/a ] && echo 1 || echo 0)") |"
        # The window's stall while the folder changes during checks, with the pack and without.
        with_dats=$(median_ms BM_WindowStallWhileTheFolderChangesDuringChecks/with_dats:1/iterations:1/manual_time)
        no_dats=$(median_ms BM_WindowStallWhileTheFolderChangesDuringChecks/with_dats:0/iterations:1/manual_time)
        more=$(awk -v a="$with_dats" -v b="$no_dats" 'BEGIN { printf "%.1f", a - b }')
        echo "| The ROM folder changed every 100 ms for 5 s during checks over a DAT pack (92 files, 110,000 entries, 28 MB): longest stall of the window | $with_dats ms | $no_dats ms (the same window without DATs) | +$more ms | < 16 ms more | $(verdict "$(awk -v m="$more" 'BEGIN { print (m < 16) }')") |"
        # The window's stall while the play history opens, and over Ctrl+D, with 50,000 games and
        # with no history file.
        for row in "WindowGapWhileTheHistoryOpens:opened (the first 3 s)" "WindowGapOverCtrlD:over Ctrl+D (a favourite marked and written)"; do
            with_history=$(median_ms "BM_${row%%:*}/history:1/iterations:1/manual_time")
            no_history=$(median_ms "BM_${row%%:*}/history:0/iterations:1/manual_time")
            more=$(awk -v a="$with_history" -v b="$no_history" 'BEGIN { printf "%.1f", a - b }')
            echo "| A play history of 50,000 games (9.7 MB) ${row#*:}: longest stall of the window | $with_history ms | $no_history ms (the same window, no history file) | +$more ms | ≤ 16 ms more | $(verdict "$(awk -v m="$more" 'BEGIN { print (m <= 16) }')") |"
        done
        echo "| HashRom, one ROM of 128 KiB / 16 MiB | $(median_ms BM_HashRom/131072/real_time) / $(median_ms BM_HashRom/16777216/real_time) ms | | | for reference | |"
        echo "| Hash cache of 3,000 scans: written / read | $(median_ms BM_HashCacheSerialize/real_time) / $(median_ms BM_HashCacheDeserialize/real_time) ms | | | for reference | |"
    fi
} >"$table"

{
    echo "Date: $(date)"
    echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
        "$(. /etc/os-release && echo "$PRETTY_NAME"), Qt $(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null)"
    echo "Load average (1, 5, 15 min): $load_before before, $load_after after"
    echo "Start-up: $runs runs of each program in each case, alternately, on one Xvfb server."
    echo
    cat "$table"
} | tee "$build/performance.md"

load1=${load_after%% *}
if awk -v l="$load1" -v n="$(nproc)" 'BEGIN { exit !(l > n / 2) }'; then
    echo
    echo "Note: the machine was busy (load $load1 on $(nproc) cores); run again when it is quieter."
fi
