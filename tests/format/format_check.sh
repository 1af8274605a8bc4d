#!/usr/bin/env bash
# Every C++ source and header of the project is as the project's .clang-format lays it out:
# clang-format --dry-run -Werror over them all, naming each file that is off.
# Usage: format_check.sh SOURCE_DIR
set -euo pipefail
cd "$1"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find bench cmake server src tests -name '*.cpp' -o -name '*.h')
fi
[ "${#files[@]}" -gt 0 ] || { echo "no sources found under $1"; exit 1; }
clang-format --dry-run -Werror "${files[@]}"
echo "${#files[@]} files formatted"
