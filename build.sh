#!/usr/bin/env bash
# Builds korvel and its pad tools on Debian 12, installing what is missing.
#   ./build.sh play   build everything and start the game
#   ./build.sh test   build everything and run every test
set -euo pipefail
cd "$(dirname "$0")"
root="$PWD"

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libpng-dev zlib1g-dev libvorbis-dev libogg-dev
  libfontconfig-dev libfreetype-dev
  fonts-ipaexfont-mincho fonts-ipaexfont-gothic fonts-liberation fonts-dejavu
  sox vorbis-tools espeak-ng
  googletest libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev
  xvfb xdotool x11-utils imagemagick libx11-dev clang fontconfig
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build
}

# Everything once more with AddressSanitizer and UBSan, in its own folder.
build_sanitized() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_SANITIZE=ON &&
    cmake --build build-asan
}

# The end-to-end tests are left out of the sanitized run: they pace real X
# input against the wall clock, which the several times slower sanitized
# programs miss, and at exit SDL has already unloaded the X libraries it
# opened, so its leaks there show without a name to tell them from ours.
# The programs' code is covered here by the unit and kit tests. No leak is
# suppressed in this pass: tests/lsan.supp names libraries' own leaks that
# only the fuzz runs meet.
sanitized_tests() {
  ASAN_OPTIONS=check_initialization_order=1:strict_init_order=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$(nproc)" -E 'e2e'
}

# The logic test programs once more, each in one process with its tests in a
# shuffled order: a test that leans on what another left behind fails here.
shuffled_logic_tests() {
  local seed=$((RANDOM % 99999 + 1)) status=0 program
  echo "Logic tests in a shuffled order, seed $seed"
  for program in game_tests input_tests tools_tests; do
    (cd build/tests && KORVEL_RUN_DIR="$PWD/../run" KORVEL_SOURCE_DIR="$root" \
      "./$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1) || {
      echo "$program failed in the order of seed $seed"
      status=1
    }
  done
  return $status
}

# The recorded run once more with glibc's FMA and AVX2 code hidden, as a CPU
# without them runs it: the game's state must not rest on which code the C
# library picks.
recording_without_fma() {
  echo "The recorded run with glibc's FMA and AVX2 code hidden"
  local out
  out=$(cd build/tests && GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA \
    KORVEL_RUN_DIR="$PWD/../run" KORVEL_SOURCE_DIR="$root" \
    ./game_tests --gtest_filter=Recording.TheWholeRunIsAsRecorded --gtest_brief=1 2>&1) || {
    echo "$out"
    return 1
  }
  echo "$out"
  # A filter that matches nothing passes too: the one test must have run.
  grep -q '^\[  PASSED  \] 1 test\.' <<<"$out" || { echo "the recorded run did not run"; return 1; }
}

case "${1:-}" in
  play)
    install_missing
    build
    cd build/run && exec ./korvel
    ;;
  test)
    install_missing
    build
    # Every pass runs even when an earlier one fails; the status tells.
    status=0
    ctest --test-dir build --output-on-failure --no-tests=error -j "$(nproc)" || status=1
    shuffled_logic_tests || status=1
    recording_without_fma || status=1
    if build_sanitized; then sanitized_tests || status=1; else status=1; fi
    KORVEL_MATERIAL_DIR="$PWD/build/run/material" tests/fuzz/run.sh 15 || status=1
    exit $status
    ;;
  *)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
