# Shared by the fuzz scripts: where a target's seeds, regression inputs and dictionary lie, the
# environment every run gets, and reading libFuzzer's final statistics.
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fuzz_goal=5000  # execs/s per worker every target must reach

fuzz_seeds() { echo "$src/fuzz/corpus/$1"; }
fuzz_regressions() { echo "$src/fuzz/regressions/$1"; }
# The libFuzzer options of a target: its dictionary when it has one.
fuzz_dict_option() {
  local dict="$src/fuzz/dict/$1.dict"
  [[ -f "$dict" ]] && echo "-dict=$dict"
  return 0
}
# Runs a fuzz target hermetically: no real SCSI devices, settings and data in a scratch folder.
fuzz_run() {
  local scratch=$1; shift
  DWRIGHT_SG=off DWRIGHT_CONFIG_DIR="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_RUNTIME_DIR="$scratch/run" "$@"
}
# A statistic from a log written with -print_final_stats=1, e.g. average_exec_per_sec.
fuzz_stat() { sed -n "s/^stat::$2: *//p" "$1" | tail -n 1; }
# The edge coverage of the last status line of a log.
fuzz_coverage() { grep -o 'cov: [0-9]*' "$1" | tail -n 1 | cut -d' ' -f2; }
