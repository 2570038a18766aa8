# Sourced by fuzz/smoke.sh and fuzz/run-long.sh: the libFuzzer flags each
# target runs with beside the shared ones.
# tool_fuzzer searches lines for timestamps: a search that costs the square
# of a line's length (a long run of digits tried at each of its bytes) takes
# seconds on inputs this long, where a linear one takes milliseconds under
# the sanitizers, so such an input fails the run as a timeout.
target_flags() {
  case $1 in
    tool_fuzzer) echo "-max_len=65536 -timeout=10" ;;
    *) echo "" ;;
  esac
}
