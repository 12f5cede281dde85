#!/usr/bin/env bash
# Results of two other machines merged into results.txt through the row's
# menu ("Aus anderem Ordner hinzufügen…", right-click on the row, the folder
# typed into the chooser): the caption turns red, the second merge of the
# same folder adds nothing, and "Daten sichern" writes the own results
# followed by each new one once, in the order merged, while the folders
# merged from keep every byte and get no file.
#
# MERGE_ENTRY is the entry's place in the row's menu (Down presses from the
# top, 1 for the first entry; separators are skipped).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin merge-window

MERGE_ENTRY=${MERGE_ENTRY:-4}
CHOOSER="Ordner wählen, aus dem hinzugefügt wird"

"$GEN_RESULTS" --seed 71 --count 400 "$WORK_DIR/results.txt" || fail "gen_results failed"
"$GEN_RESULTS" --seed 72 --count 300 "$WORK_DIR/bunker.rst" || fail "gen_results failed"
one="$E2E_TMP/rechner1"
two="$E2E_TMP/rechner2"
mkdir -p "$one" "$two"
# rechner1 holds 100 of the own results (LF line ends there) among 250 of its own.
"$GEN_RESULTS" --seed 73 --count 250 --lf "$E2E_TMP/new1" || fail "gen_results failed"
{ head -n 200 "$WORK_DIR/results.txt" | tr -d '\r'; cat "$E2E_TMP/new1"; } >"$one/results.txt"
"$GEN_RESULTS" --seed 74 --count 50 "$two/results.txt" || fail "gen_results failed"
"$GEN_RESULTS" --seed 75 --count 20 "$two/bunker.rst" || fail "gen_results failed"
orig="$E2E_TMP/original"
mkdir -p "$orig/rechner1" "$orig/rechner2"
cp "$WORK_DIR/results.txt" "$WORK_DIR/bunker.rst" "$orig/"
cp -p "$one"/* "$orig/rechner1/"
cp -p "$two"/* "$orig/rechner2/"
listing_one=$(ls -A "$one")
listing_two=$(ls -A "$two")

# merge_into_txt FOLDER: the row's menu on results.txt, its merge entry, the
# folder typed into the chooser, and the message that counts the results
# closed.
merge_into_txt() {
    # Away first: a move to where the pointer already is never ends.
    timeout 5 xdotool mousemove --sync 0 0 >/dev/null 2>&1
    timeout 10 xdotool mousemove --sync $((ORIGIN_X + 136)) $((ORIGIN_Y + 108)) click 3 ||
        fail "cannot right-click the results.txt row"
    wait_idle 10
    local k
    for k in $(seq "$MERGE_ENTRY"); do keys Down; done
    keys Return
    wait_window 20 "$CHOOSER"
    local chooser=$FOUND_WIN
    timeout 10 xdotool windowfocus --sync "$chooser" || fail "cannot focus the folder chooser"
    keys ctrl+a
    type_text "$1"
    keys Return
    wait_until 20 "the folder chooser to close" window_gone "$CHOOSER"
    wait_window 30 Kalvimo
    local box=$FOUND_WIN
    check "no error box after the merge of $1" test -z "$(visible_window Fehler)"
    confirm_box "$box" Kalvimo
    wait_idle 30
}

start_kalvimo
press 16 176 65 17 # "Daten lesen": results.txt and bunker.rst
wait_idle 60

merge_into_txt "$one"
screenshot kalvimo-merge-window-merged
check "the results.txt caption is red after the merge" test "$(red_pixels "$SHOT" 16 104 65 17)" -gt 0
expect_eq "red pixels of the bunker.rst caption" "$(red_pixels "$SHOT" 16 136 65 17)" 0
check "results.txt in the working folder is not written by the merge" cmp -s "$WORK_DIR/results.txt" "$orig/results.txt"
merge_into_txt "$two"
merge_into_txt "$one" # adds nothing

before=$(file_id "$WORK_DIR/results.txt")
timeout 5 xdotool mousemove --sync 0 0 >/dev/null 2>&1
press 104 176 73 17 # "Daten sichern"
wait_file_replaced 30 "$WORK_DIR/results.txt" "$before"
wait_idle 30
screenshot kalvimo-merge-window-saved
check "the save shows no box" test -z "$(visible_window Kalvimo)$(visible_window Fehler)"
expect_eq "red pixels of the results.txt caption after saving" "$(red_pixels "$SHOT" 16 104 65 17)" 0

# The own results, then the new ones of rechner1 and rechner2, each once.
{ records "$orig/results.txt"; records "$orig/rechner1/results.txt"; records "$orig/rechner2/results.txt"; } |
    awk '!seen[$0]++' >"$E2E_TMP/expected.records"
records "$WORK_DIR/results.txt" >"$E2E_TMP/saved.records"
check "the saved results.txt holds the own results and the new ones in the order merged" \
    cmp -s "$E2E_TMP/saved.records" "$E2E_TMP/expected.records"
expect_eq "results in the saved results.txt" "$(($(line_count "$WORK_DIR/results.txt") / 2))" $((400 + 250 + 50))
check "the saved results.txt has CR LF line ends throughout" crlf_only "$WORK_DIR/results.txt"
check "bunker.rst holds its own results" cmp -s "$WORK_DIR/bunker.rst" "$orig/bunker.rst"
for f in results.txt bunker.rst; do
    check "rechner2/$f keeps every byte" cmp -s "$two/$f" "$orig/rechner2/$f"
done
check "rechner1/results.txt keeps every byte" cmp -s "$one/results.txt" "$orig/rechner1/results.txt"
expect_eq "the files of rechner1" "$(ls -A "$one")" "$listing_one"
expect_eq "the files of rechner2" "$(ls -A "$two")" "$listing_two"

e2e_finish
