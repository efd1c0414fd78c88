#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan) and
# runs each of them for a bounded time, all at once.
#   tests/fuzz/run.sh [seconds per target]      (default 15)
#   tests/fuzz/run.sh 3600 fuzz_image           (one target for an hour)
# Environment:
#   KORVEL_FUZZ_DIR      build folder (default <repo>/build-fuzz)
#   KORVEL_MATERIAL_DIR  generated material to seed the image and sound
#                        targets (default <repo>/build/run/material; built
#                        in the fuzz folder when missing)
# The corpus grows in <build folder>/corpus/<target> from run to run; a crash
# leaves its input in <build folder>/crashes and fails the run.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-15}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_keyconfig fuzz_enemies fuzz_image fuzz_sound)
build=${KORVEL_FUZZ_DIR:-$repo/build-fuzz}

CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_FUZZ=ON >/dev/null
cmake --build "$build" --target "${targets[@]}"

material=${KORVEL_MATERIAL_DIR:-$repo/build/run/material}
if [ ! -d "$material/graph" ] || [ ! -d "$material/se" ]; then
  cmake --build "$build" --target material
  material=$build/run/material
fi

# Seeds: our own files. Large pictures and music are left out: libFuzzer
# mutates small inputs far faster, and the small files cover every format.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds"/{fuzz_keyconfig,fuzz_enemies,fuzz_image,fuzz_sound}
cp "$repo"/tests/fuzz/seeds/keyconfig/* "$seeds/fuzz_keyconfig/"
cp "$repo"/assets/data/enemy/*.txt "$seeds/fuzz_enemies/"
find "$material/graph" -type f -size -64k -exec cp {} "$seeds/fuzz_image/" \;
find "$material/se" "$material/cv" -type f -size -64k -exec cp {} "$seeds/fuzz_sound/" \;
cp "$repo"/tests/kit/data/*.ogg "$seeds/fuzz_sound/"

# The readers take paths: the targets write each input to a file, on tmpfs
# when there is one (KeyConfig.txt is saved with fsync).
work_tmp=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && work_tmp=/dev/shm

# A failed allocation returns null as it does outside the sanitizer, so a
# damaged header that asks for terabytes is refused, not reported. Above
# 64 MB allocations fail as on a small machine (korvel's largest picture
# takes 1.4 MB; libFuzzer itself needs some 20 MB at once): a header that
# asks for hundreds of megabytes then costs a moment, not seconds per input.
export ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=64
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$repo/tests/lsan.supp
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

mkdir -p "$build/corpus" "$build/crashes" "$build/logs"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  TMPDIR=$work_tmp "$build/tests/fuzz/$t" \
    -max_total_time="$seconds" -max_len=65536 -timeout=120 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" \
    "$build/corpus/$t" "$seeds/$t" >"$build/logs/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "$t: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$build/logs/$t.log" || echo done)"
  else
    status=1
    echo "$t: FAILED (log $build/logs/$t.log)"
    grep -v -E '^#[0-9]+|^korvel: |WARNING: AddressSanitizer failed to allocate' \
      "$build/logs/$t.log" | tail -n 60
  fi
done
exit $status
