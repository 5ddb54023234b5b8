#!/usr/bin/env bash
# Checks that every C++ source git tracks is laid out as .clang-format says; lists those that
# are not. With --fix, lays them out instead.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
if [ "${1:-}" = "--fix" ]; then
  git ls-files -z '*.cc' '*.h' | xargs -0 "$format" -i
  exit 0
fi
git ls-files -z '*.cc' '*.h' | xargs -0 "$format" --dry-run --Werror
