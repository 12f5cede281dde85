#!/usr/bin/env bash
# The bash completion of kalvimo-cli, loaded in a child bash: it is bound to
# kalvimo-cli and completes the commands, each command's options, the values
# of --by and file names. Fails on any difference, naming it.
#   check_completion.sh PATH-TO-COMPLETION-SCRIPT
set -euo pipefail
script=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
touch "$dir/results.dat" "$dir/results.txt" "$dir/bunker.rst"
mkdir "$dir/rechner1" "$dir/rechner2"
cd "$dir"
failed=0
# complete_words WORD...: what the completion offers for the last word, sorted, on one line.
complete_words() {
    bash --norc --noprofile -c '
        source "$1"; shift
        COMP_WORDS=(kalvimo-cli "$@"); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
        _kalvimo_cli
        printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " " | sed "s/ $//"' _ "$script" "$@"
}
expect() {
    local want=$1; shift
    local got
    got=$(complete_words "$@")
    if [ "$got" != "$want" ]; then
        echo "check_completion: kalvimo-cli $* -> '$got', not '$want'" >&2
        failed=1
    fi
}
bound=$(bash --norc --noprofile -c 'source "$1"; complete -p kalvimo-cli' _ "$script")
[ "$bound" = "complete -o filenames -F _kalvimo_cli kalvimo-cli" ] || { echo "check_completion: bound as '$bound'" >&2; failed=1; }
expect "--help --quiet --version -q dedupe history list merge rank stats top1k upload" ""
expect "stats" "st"
expect "rank" "-q" "ra"
expect "percent points" "rank" "--by" ""
expect "points" "rank" "--by" "po"
expect "results.dat results.txt" "rank" "--by" "points" "resu"
expect "-o" "top1k" "results.dat" "-o"
expect "--bunker" "upload" "--b"
expect "bunker.rst" "upload" "--bunker" "b"
expect "--dups" "dedupe" "results.dat" "-o" "results.dat" "--d"
expect "" "upload" "--target" ""
expect "--dry-run" "merge" "--d"
expect "--into" "merge" "--i"
expect "rechner1 rechner2" "merge" "--into" ""
expect "rechner1 rechner2" "merge" "--into" "rechner1" "rech"
expect "results.dat results.txt" "merge" "-o" "all.dat" "resu"
expect "--by" "list" "results.dat" "--b"
expect "--top" "list" "--t"
expect "percent points" "list" "--by" ""
expect "csv json text tsv" "list" "--format" ""
expect "" "list" "--top" ""
expect "csv json" "history" "--format" ""
expect "json text tsv" "stats" "--format" ""
expect "--format" "history" "--f"
expect "results.dat results.txt" "history" "resu"
[ "$failed" -eq 0 ] && echo "check_completion: all checks passed"
exit "$failed"
