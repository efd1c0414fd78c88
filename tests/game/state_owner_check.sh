#!/usr/bin/env bash
# The game's state has one owner: the records of game/state.cpp, which one
# reset returns to the program-start state; the pad input's lies in the one
# record of input/padinput.cpp, whose reset the game's calls: that record is
# the one global its object may define. Only the picture and sound loaders
# keep globals of their own (handles filled once at start). Names every other
# writable global that the game's and the pad input's objects define.
#   state_owner_check.sh OBJECT...   (CTest may hand them over as one ;-list)
set -euo pipefail
objects=()
for arg in "$@"; do
  IFS=';' read -ra some <<<"$arg"
  objects+=("${some[@]}")
done
[ ${#objects[@]} -gt 0 ] || { echo "no objects given" >&2; exit 2; }
status=0
for object in "${objects[@]}"; do
  case "$(basename "$object")" in
    state.cpp.o | graphics.cpp.o | sounds.cpp.o) continue ;;
    padinput.cpp.o) owned=g_padInput ;;
    *) owned= ;;
  esac
  # Symbols in .data or .bss (not the read-only .data.rel.ro); section
  # symbols and the compiler's and sanitizers' own start with a dot or "__".
  strays=$(objdump -t "$object" |
    awk '$0 ~ /[ \t](\.data|\.bss)(\.[^ \t]*)?[ \t]/ && $0 !~ /\.data\.rel\.ro/ && $NF !~ /^(\.|__)/ { print $NF }' |
    c++filt | awk -v owned="$owned" '$0 != owned')
  if [ -n "$strays" ]; then
    echo "$(basename "$object" .o) keeps state outside game/state.h and input/padinput.h:" $strays
    status=1
  fi
done
exit $status
