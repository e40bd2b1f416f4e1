#!/usr/bin/env bash
# Sets up, builds and runs Vantro on Debian 12.
#   scripts/dev.sh run    install what is missing, build, start Vantro
#   scripts/dev.sh test   install what is missing, build, run every test with ctest (the window
#                         tests also under Xvfb with openbox and under weston), the core,
#                         host and road tests on the toolkit-only host (build-qt-only), then
#                         the checks: clang-format, clang-tidy, the fuzzers of the configuration
#                         reader, the iNES header reader, the two DAT readers and the hash
#                         cache reader (one per core at a time), every test again under
#                         AddressSanitizer and UBSan (build-asan), the tests of the code that
#                         runs threads under ThreadSanitizer (build-tsan), and the Debian
#                         package (built, checked by lintian, installed, run and removed)
#                         (each step's time is printed at its end, and all in a table at
#                         the end of the run)
#   scripts/dev.sh check AREA  build in build/ only the test programs of one area (a folder
#                         under tests/: app, history, identify, host, ...) and run them with
#                         ctest; with no area or an unknown one, list the areas
#   scripts/dev.sh package  install what is missing, build the Debian package into the
#                         checkout's parent folder and check it with lintian
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case "$mode" in
run | test | check | package) ;;
*)
    echo "usage: $0 run|test|package, or $0 check AREA" >&2
    exit 2
    ;;
esac

# The test areas: the folders under tests/ that hold test programs. Each test is labelled with
# its area (tests/CMakeLists.txt), and the target tests_AREA builds the area's programs.
test_areas() {
    local list
    for list in tests/*/CMakeLists.txt; do
        list=${list#tests/}
        echo "${list%/CMakeLists.txt}"
    done
}
area=
if [ "$mode" = check ]; then
    area=${2:-}
    if [ -z "$area" ] || [ ! -f "tests/$area/CMakeLists.txt" ]; then
        [ -z "$area" ] || echo "no test area \"$area\"" >&2
        echo "usage: $0 check AREA; the areas: $(test_areas | tr '\n' ' ')" >&2
        exit 2
    fi
fi

# How long each phase took: "NAME<tab>SECONDS<tab>RESULT" lines, printed as a table at the end.
timings=()
# print_timings: the table of each phase's time.
print_timings() {
    [ ${#timings[@]} -gt 0 ] || return 0
    echo "==== Time of each step"
    local line name seconds result
    for line in "${timings[@]}"; do
        IFS=$'\t' read -r name seconds result <<<"$line"
        printf '  %-36s %5d s  %3d min  %s\n' "$name" "$seconds" $(((seconds + 30) / 60)) "$result"
    done
    printf '  %-36s %5d s  %3d min\n' "all, from the start" "$SECONDS" $(((SECONDS + 30) / 60))
}
# timed NAME COMMAND...: runs COMMAND and notes its time; when it fails, the script ends with its
# status after the table.
timed() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    local seconds=$((SECONDS - start))
    echo "==== $name: $([ $status -eq 0 ] && echo "done" || echo FAILED) in ${seconds}s"
    timings+=("$name"$'\t'"$seconds"$'\t'"$([ $status -eq 0 ] && echo ok || echo FAILED)")
    if [ $status -ne 0 ]; then
        print_timings
        exit $status
    fi
}

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
    libfontconfig-dev libqt6svg6 fonts-dejavu-core libarchive-dev libssl-dev zlib1g-dev
    libsqlite3-dev)
if [ "$mode" = test ] || [ "$mode" = check ]; then
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
        clang-format clang-tidy desktop-file-utils appstream man-db xvfb xauth libx11-dev
        libxdamage-dev openbox x11-utils weston qt6-wayland dbus-daemon)
fi
if [ "$mode" = test ] || [ "$mode" = package ]; then
    # The package's build dependencies are the ones above (debian/control lists them); the
    # package build itself needs no root, so no fakeroot either.
    packages+=(dpkg-dev debhelper lintian)
fi

timed "packages" scripts/install-packages.sh "${packages[@]}"

jobs=$(nproc)
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# The version in CMakeLists.txt's project(), which the program and the package follow.
project_version() {
    sed -n 's/^project(Vantro VERSION \([^ )]*\).*/\1/p' CMakeLists.txt
}

# The exact path of the .deb that dpkg-buildpackage writes into the checkout's parent folder.
package_file() {
    echo "../vantro_$(dpkg-parsechangelog -S Version)_$(dpkg --print-architecture).deb"
}

# Builds the Debian package (debhelper builds in obj-*/, which .gitignore leaves out) and checks
# it with lintian: an error or a warning fails.
build_package() {
    local deb
    deb=$(package_file)
    rm -f "$deb"
    dpkg-checkbuilddeps
    dpkg-buildpackage -us -uc -b -J"$jobs"
    if [ ! -f "$deb" ]; then
        echo "dpkg-buildpackage did not write $deb" >&2
        return 1
    fi
    echo "lintian $deb:"
    lintian --fail-on error,warning "$deb"
    echo "lintian: no error and no warning"
    echo "Debian package: $(realpath "$deb")"
}

if [ "$mode" = package ]; then
    build_package
    exit 0
fi

# configure_and_build DIR [CMAKE_ARGUMENT...] [-- BUILD_ARGUMENT...]
configure_and_build() {
    local dir=$1
    shift
    local configure=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        configure+=("$1")
        shift
    done
    [ $# -eq 0 ] || shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}"
    cmake --build "$dir" -j "$jobs" "$@"
}

testing=$([ "$mode" = run ] && echo OFF || echo ON)
if [ "$mode" = check ]; then
    # Only the area's test programs, in build/ as the tests build it, and only the area's tests.
    timed "build of the $area tests (build/)" configure_and_build build -DVANTRO_BUILD_TESTS=ON \
        -DVANTRO_BUILD_BENCHMARKS=ON -- --target "tests_$area"
    # shellcheck disable=SC2317 # called through timed
    area_tests() { (cd build && ctest --output-on-failure -j "$jobs" -L "^$area\$"); }
    timed "$area tests" area_tests
    print_timings
    exit 0
fi
# Every build here but the one clang-tidy reads (build-tidy/) is a unity build: each compiler run
# takes several sources (8 of them), so the headers and templates they share are compiled once
# per batch. The Debian package (debian/rules) builds the program with the same batches. "check"
# keeps build/ as it is configured: `cmake -B build -DCMAKE_UNITY_BUILD=OFF` makes it one source
# per compiler run again, which rebuilds less after an edit.
unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8)

# The test build also builds the benchmarks (bench/run.sh runs them), so they cannot rot.
timed "build (build/)" configure_and_build build -DVANTRO_BUILD_TESTS="$testing" \
    -DVANTRO_BUILD_BENCHMARKS="$testing" "${unity[@]}"

if [ "$mode" = run ]; then
    exec build/vantro
fi

# ---- The test steps. Each runs on; a failing one is named at the end and the script fails. ----

# The Debian package on this machine: built and checked by lintian, installed with apt-get, run
# without a display (--version gives the project's version, --help exits with 0, an unknown
# option with 2), then removed, after which none of its files may be left.
package_road() {
    build_package
    local deb version
    deb=$(realpath "$(package_file)")
    version=$(project_version)
    # Without the recommended emulator: the checks below do not start it.
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends \
        "$deb" </dev/null
    local files
    files=$(dpkg -L vantro)
    local failures=0 out status
    local no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
    out=$("${no_display[@]}" /usr/bin/vantro --version)
    echo "/usr/bin/vantro --version: $out"
    if [ "$out" != "Vantro $version" ]; then
        echo "vantro --version printed \"$out\", not \"Vantro $version\"" >&2
        failures=$((failures + 1))
    fi
    status=0
    "${no_display[@]}" /usr/bin/vantro --help >/dev/null || status=$?
    echo "/usr/bin/vantro --help: exit status $status"
    if [ $status -ne 0 ]; then
        echo "vantro --help exited with $status, not 0" >&2
        failures=$((failures + 1))
    fi
    status=0
    out=$("${no_display[@]}" /usr/bin/vantro --no-such-option 2>&1 >/dev/null) || status=$?
    echo "/usr/bin/vantro --no-such-option: exit status $status, \"${out%%$'\n'*}\""
    if [ $status -ne 2 ]; then
        echo "vantro --no-such-option exited with $status, not 2" >&2
        failures=$((failures + 1))
    fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y vantro </dev/null
    # Every file is gone; a folder may stay only while something else is in it or another
    # package owns it.
    local path
    while IFS= read -r path; do
        if [ -d "$path" ] && [ ! -L "$path" ]; then
            if [ -z "$(ls -A "$path")" ] && ! dpkg -S "$path" >/dev/null 2>&1; then
                echo "left behind: the empty folder $path" >&2
                failures=$((failures + 1))
            fi
        elif [ -e "$path" ] || [ -L "$path" ]; then
            echo "left behind: $path" >&2
            failures=$((failures + 1))
        fi
    done <<<"$files"
    if [ $failures -ne 0 ]; then
        return 1
    fi
    echo "Debian package: installed, ran and removed cleanly"
}

# ctest in the build folder DIR; further arguments go to ctest.
run_ctest() {
    local dir=$1
    shift
    (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

# Every C++ source and header of the program, the tests, the benchmarks and the fuzzers is
# formatted as .clang-format says.
check_format() {
    find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 clang-format --dry-run -Werror
    echo "clang-format: all sources formatted"
}

# clang-tidy with the checked-in .clang-tidy over the program's sources; every finding is an
# error. It reads the compile commands of build-tidy/, configured here and never built: one
# source per command (build/ compiles in batches when the tests build it) and no headers
# precompiled by GCC, which clang cannot read, so each source must also include all that it uses.
check_tidy() {
    local log=build-tidy/clang-tidy.log
    local only="^$PWD/src/"
    cmake -S . -B build-tidy -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRO_BUILD_TESTS=OFF \
        -DVANTRO_BUILD_BENCHMARKS=OFF -DCMAKE_UNITY_BUILD=OFF \
        -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
    if command -v run-clang-tidy >/dev/null; then
        run-clang-tidy -p build-tidy -j "$jobs" -quiet -header-filter="$only" "$only" >"$log" 2>&1 ||
            { cat "$log"; return 1; }
    else
        sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' build-tidy/compile_commands.json |
            grep "$only" | xargs -P "$jobs" -n 1 clang-tidy -p build-tidy --quiet \
            --header-filter="$only" >"$log" 2>&1 || { cat "$log"; return 1; }
    fi
    echo "clang-tidy: no findings in src/"
}

# The fuzzers: TARGET CORPUS MAX_LEN LABEL, one line each (fuzz/corpus/CORPUS is the seed corpus).
fuzzers=(
    "config_reader_fuzzer config_reader 4096 config reader fuzzer"
    "ines_header_fuzzer ines_header 64 iNES header fuzzer"
    "dat_xml_fuzzer dat_xml 4096 XML DAT fuzzer"
    "dat_clrmamepro_fuzzer dat_clrmamepro 4096 ClrMamePro DAT fuzzer"
    "hash_cache_fuzzer hash_cache 4096 hash cache fuzzer"
)

# One libFuzzer target (clang++, ASan, UBSan, built by run_fuzzers) for a bounded time on a copy
# of its seed corpus; a crash, leak, timeout or broken property fails it.
# Usage: run_fuzzer TARGET CORPUS MAX_LEN LABEL...
run_fuzzer() {
    local target=$1 corpus_source=$2 max_len=$3
    shift 3
    local label="$*"
    local corpus log=build-fuzz/$target.log status=0
    corpus=$(mktemp -d)
    cp "fuzz/corpus/$corpus_source"/* "$corpus"
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 "build-fuzz/fuzz/$target" \
        -max_total_time=60 -timeout=5 -rss_limit_mb=2048 \
        -max_len="$max_len" -artifact_prefix="$PWD/build-fuzz/" "$corpus" >"$log" 2>&1 ||
        status=$?
    rm -rf "$corpus"
    if [ $status -ne 0 ]; then
        echo "$label failed:"
        tail -n 80 "$log"
        return 1
    fi
    echo "$label: $(grep -E '^Done [0-9]+ runs' "$log")"
}

# Builds every fuzzer, then runs them one per core at a time, each for a minute; the output of
# each is printed whole once it ends. Fails when one fails.
run_fuzzers() {
    local targets=() line
    for line in "${fuzzers[@]}"; do
        targets+=("${line%% *}")
    done
    configure_and_build build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVANTRO_BUILD_TESTS=OFF \
        -DVANTRO_FUZZ=ON "${unity[@]}" -- --target "${targets[@]}"
    local outputs pids=() failures=0 i
    outputs=$(mktemp -d)
    for i in "${!fuzzers[@]}"; do
        # shellcheck disable=SC2086 # each line is split into its words on purpose
        run_fuzzer ${fuzzers[$i]} >"$outputs/$i" 2>&1 &
        pids+=($!)
        if [ ${#pids[@]} -ge "$jobs" ] || [ "$i" -eq $((${#fuzzers[@]} - 1)) ]; then
            local pid
            for pid in "${pids[@]}"; do
                wait "$pid" || failures=$((failures + 1))
            done
            pids=()
        fi
    done
    cat "$outputs"/*
    rm -rf "$outputs"
    [ $failures -eq 0 ]
}

# The sanitizer builds optimize less and keep only line tables: a quarter less time to build each
# file, and their reports still name each frame's file and line.
sanitizer_flags="-O1 -g1"

# Every test again, built with AddressSanitizer and UndefinedBehaviorSanitizer. Leaks inside
# third-party libraries are suppressed by tests/sanitizer/lsan.supp only. The build makes all
# targets, which are what ctest runs here: every test program, the program itself (started by
# the command line, robustness and desktop tests, and installed by install_check with its waiter
# of games and icons), and the helper programs the tests start; no benchmark.
sanitized_tests() {
    configure_and_build build-asan -DVANTRO_BUILD_TESTS=ON -DVANTRO_SANITIZE=ON \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitizer_flags" "${unity[@]}"
    ASAN_OPTIONS=detect_leaks=1 \
        LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_ctest build-asan
}

# The code that runs on worker threads (the folder follow, the ROM identification, the host's
# folder watch and settings store) and its tests, built with ThreadSanitizer in build-tsan/: only
# those test programs and the window's, which runs the checks and the follow in the window.
# Any report fails the test.
tsan_tests=(identify_tests folder_follow_tests host_tests history_tests window_tests)
thread_sanitized_tests() {
    configure_and_build build-tsan -DVANTRO_BUILD_TESTS=ON -DVANTRO_SANITIZE_THREAD=ON \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$sanitizer_flags" "${unity[@]}" -- \
        --target "${tsan_tests[@]}"
    local only
    only="^($(IFS='|' && echo "${tsan_tests[*]}"))\$"
    TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizer/tsan.supp" \
        run_ctest build-tsan -R "$only"
}

# ---- The toolkit-only host (VANTRO_QT_ONLY_HOST): the services as Windows builds them ----
# No Windows or macOS machine runs here, but those services use Qt only, so Linux builds and tests
# them: in build-qt-only/, with warnings as errors, only the test programs of the core, the host
# and the roads (no window, dialog, desktop or sanitizer run). The tests that need what only the
# POSIX services do skip themselves with the reason (tests/support/posix_host_only.h); they are
# listed at the end. It is optimized as build/ is, for the warnings that only the optimizer finds,
# but without debug information: a failing test names its file and line without it, and each
# source compiles about a fifth faster (rom_tool_tip_test.cpp: 9.7 s with it, 7.9 s without).
qt_only_host_tests=(common_tests host_tests session_end_signals_tests settings_tests
    launcher_tests titles_tests snapshots_tests roms_tests identify_tests history_tests
    roads_tests)
qt_only_host() {
    configure_and_build build-qt-only -DVANTRO_BUILD_TESTS=ON -DVANTRO_QT_ONLY_HOST=ON \
        -DCMAKE_CXX_FLAGS=-Werror -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" "${unity[@]}" \
        -- --target "${qt_only_host_tests[@]}"
    local only
    only="^($(IFS='|' && echo "${qt_only_host_tests[*]}"))\$"
    (cd build-qt-only && ctest --output-on-failure -j "$jobs" -R "$only")
    echo "Skipped with the toolkit-only host:"
    awk '/: Skipped$/ { getline reason }
         /^\[  SKIPPED \] .* \(/ { sub(/,$/, "", $4); print "  " $4 ": " reason }' \
        build-qt-only/Testing/Temporary/LastTest.log
}

failed=()
# step NAME COMMAND...: runs COMMAND in a subshell with errexit on, notes NAME on failure, and
# prints and notes its time.
step() {
    local name=$1 status start=$SECONDS
    shift
    echo "==== $name (${SECONDS}s since the start)"
    set +e
    (
        set -e
        "$@"
    )
    status=$?
    set -e
    local seconds=$((SECONDS - start)) result=ok
    if [ $status -ne 0 ]; then
        failed+=("$name")
        result=FAILED
    fi
    echo "==== $name: $([ $status -eq 0 ] && echo passed || echo FAILED) in ${seconds}s"
    timings+=("$name"$'\t'"$seconds"$'\t'"$result")
}

step "tests" run_ctest build
step "tests with the toolkit-only host" qt_only_host
step "clang-format" check_format
step "clang-tidy" check_tidy
step "fuzzers" run_fuzzers
step "tests under ASan and UBSan" sanitized_tests
step "tests under ThreadSanitizer" thread_sanitized_tests
step "Debian package" package_road
print_timings

if [ ${#failed[@]} -gt 0 ]; then
    list=${failed[0]}
    for name in "${failed[@]:1}"; do
        list+=", $name"
    done
    echo "Failed steps: $list" >&2
    exit 1
fi
