#!/usr/bin/env bash
# No function of the game, the engine or the score server runs more than 80 lines below its first
# (its lambdas with it, its closing brace included) unless the comment right above it starts with
# "Longer than most:" and says why. Reads the sources as the project's format lays them out: a
# function at namespace level starts at column 0 and its body closes with a lone "}" there;
# raw strings (the shaders, the usage text) are stepped over.
# Usage: function_length.sh SOURCE_DIR
set -euo pipefail
cd "$1"
mapfile -t files < <(find src server -name '*.cpp' | sort)
[ "${#files[@]}" -gt 0 ] || { echo "no sources found under $1"; exit 1; }
awk -v limit=80 '
    FNR == 1 { files++; start = 0; ending = ""; comment = ""; reason = "" }
    # Inside a raw string until its closing delimiter.
    ending != "" { if (index($0, ending)) ending = ""; next }
    match($0, /R"[A-Za-z_]*\(/) {
        delimiter = substr($0, RSTART + 2, RLENGTH - 3)
        if (!index(substr($0, RSTART + RLENGTH), ")" delimiter "\"")) ending = ")" delimiter "\""
    }
    /^\/\// { if (comment == "") comment = $0; next }
    /^#/ || /^$/ { comment = ""; next }
    /^template( |<|$)/ { next }
    /^}$/ {
        if (start && FNR - start > limit && reason !~ /^\/\/ Longer than most:/) {
            printf "%s:%d: %s is %d lines long with no reason above it\n", FILENAME, start, name,
                FNR - start + 1
            bad++
        }
        start = 0
        next
    }
    /^[A-Za-z_~]/ && !/;$/ && !/^(namespace|struct|class|enum|union|using|extern)( |$)/ {
        # A body on the same line is no long function.
        if (!start && !/}$/) { start = FNR; name = $0; reason = comment }
        comment = ""
        next
    }
    /^[^ ]/ { start = 0; comment = "" }
    END {
        if (bad) exit 1
        printf "%d files, every function within %d lines or saying why\n", files, limit
    }
' "${files[@]}"
