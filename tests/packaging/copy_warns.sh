#!/usr/bin/env bash
# The documented cost of the interface's user-declared copy assignment: user
# code that copies a CDateParser draws -Wdeprecated-copy under -Wextra.
# usage: copy_warns.sh COMPILER INCLUDE_DIR
set -euo pipefail
compiler=$1
include_dir=$2
output=$("$compiler" -std=c++11 -Wextra -fsyntax-only -I"$include_dir" -x c++ - 2>&1 <<'CODE'
#include <korvane/date_parser.h>
void copyOne(const DateParser::CDateParser& parser) {
    DateParser::CDateParser copy(parser);
    (void)copy;
}
CODE
)
if ! grep -q 'deprecated-copy' <<<"$output"; then
  echo "no -Wdeprecated-copy warning for copying a CDateParser; the README says there is one" >&2
  printf '%s\n' "$output" >&2
  exit 1
fi
echo "copying a CDateParser warns under -Wextra, as documented"
