#!/usr/bin/env bash
# The working day of a small data set: read all three files, rank by points,
# remove the duplicates, save, build an upload set of 250,5 Mpts, save again.
# Every result must end up in exactly one file.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin remove-save-upload

DAT_COUNT=3000
TXT_COUNT=300
BUNKER_COUNT=3000
# Typed into the target field; its key filter drops the letter, turns the
# point into a comma and refuses the second comma and a second decimal, so
# the field holds 250,5.
TARGET_KEYS="25x0.5,9"
TARGET=2505 # tenths of Mpts
"$GEN_RESULTS" --seed 21 --count "$DAT_COUNT" --dups 20 "$WORK_DIR/results.dat" || fail "gen_results failed"
"$GEN_RESULTS" --seed 22 --count "$TXT_COUNT" "$WORK_DIR/results.txt" || fail "gen_results failed"
"$GEN_RESULTS" --seed 23 --count "$BUNKER_COUNT" "$WORK_DIR/bunker.rst" || fail "gen_results failed"
orig="$E2E_TMP/original"
mkdir -p "$orig"
cp "$WORK_DIR/results.dat" "$WORK_DIR/results.txt" "$WORK_DIR/bunker.rst" "$orig/"

# What the fixture holds, worked out from the files themselves.
dups=$(score_lines "$orig/results.dat" | LC_ALL=C sort | uniq -c | awk '{ n += $1 - 1 } END { print n + 0 }')
e2e_log "duplicates in results.dat: $dups"
check "the fixture holds duplicates" test "$dups" -gt 0
check "the fixture holds no more than one removal takes" test "$dups" -le 250
cat "$orig/results.txt" "$orig/bunker.rst" >"$E2E_TMP/pool"
records "$E2E_TMP/pool" | LC_ALL=C sort >"$E2E_TMP/pool.records"
points_column "$E2E_TMP/pool" | LC_ALL=C sort -n | uniq -c >"$E2E_TMP/pool.values"
min_points=$(points_column "$E2E_TMP/pool" | LC_ALL=C sort -n | head -n 1)
# With every value from the smallest to the largest present many times, the
# first greedy pass of the search closes any gap, so the set hits the target.
check "results.txt and bunker.rst hold every tenth from 0,1 to 12,0 Mpts at least 12 times" \
    awk '$2 != NR || $1 < 12 { bad = 1 } END { exit bad || NR != 120 }' "$E2E_TMP/pool.values"

start_kalvimo
press 16 72 73 17   # CheckBox1 "results.dat"
press 16 176 65 17  # "Daten lesen"
wait_idle 60
press 288 168 49 17 # "Sortieren" under the points
wait_idle 60
screenshot kalvimo-remove-save-upload-ranked
for row in 72 104 136; do
    check "check box caption at row $row red after ranking" test "$(red_pixels "$SHOT" 16 "$row" 73 17)" -gt 0
done

press 360 96 49 17  # "Löschen"
wait_file 30 "$WORK_DIR/results.dup"
wait_idle 60

before=$(file_id "$WORK_DIR/bunker.rst")
press 104 176 73 17 # "Daten sichern"
wait_file_replaced 30 "$WORK_DIR/bunker.rst" "$before"
wait_idle 60
screenshot kalvimo-remove-save-upload-saved
for row in 72 104 136; do
    expect_eq "red pixels of the check box caption at row $row after saving" "$(red_pixels "$SHOT" 16 "$row" 73 17)" 0
done

# --- the removal ---
dup="$WORK_DIR/results.dup"
dat="$WORK_DIR/results.dat"
expect_eq "results.dup line count" "$(line_count "$dup")" $((2 * dups))
check "results.dup has CR LF line ends throughout" crlf_only "$dup"
score_lines "$orig/results.dat" | LC_ALL=C sort | uniq -d >"$E2E_TMP/repeated"
check "every score line of results.dup is repeated in the original results.dat" \
    test -z "$(score_lines "$dup" | LC_ALL=C sort -u | LC_ALL=C comm -23 - "$E2E_TMP/repeated" | head -n 1)"
expect_eq "saved results.dat line count" "$(line_count "$dat")" $((2 * (DAT_COUNT - dups)))
check "saved results.dat has CR LF line ends throughout" crlf_only "$dat"
expect_eq "repeated score lines left in results.dat" "$(score_lines "$dat" | LC_ALL=C sort | uniq -d | wc -l)" 0
records "$dat" >"$E2E_TMP/kept.records"
records "$dup" >>"$E2E_TMP/kept.records"
records "$orig/results.dat" >"$E2E_TMP/dat.records"
check "saved results.dat and results.dup together hold the original results.dat" \
    same_multiset "$E2E_TMP/kept.records" "$E2E_TMP/dat.records"
expect_eq "bytes of results.dat + results.dup" \
    $(($(stat -c %s "$dat") + $(stat -c %s "$dup"))) "$(stat -c %s "$orig/results.dat")"
check "saved results.dat is in points order" in_points_order "$dat"

# The points ranking also covered the ticked results.txt and bunker.rst.
for f in results.txt bunker.rst; do
    records "$WORK_DIR/$f" >"$E2E_TMP/a"
    records "$orig/$f" >"$E2E_TMP/b"
    check "first save: $f holds its original results" same_multiset "$E2E_TMP/a" "$E2E_TMP/b"
    check "first save: $f is in points order" in_points_order "$WORK_DIR/$f"
    check "first save: $f has CR LF line ends throughout" crlf_only "$WORK_DIR/$f"
done
cp "$dat" "$E2E_TMP/dat.after-first-save"

# --- the upload set ---
press 312 200 73 21 # Edit1, the target
keys End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
type_text "$TARGET_KEYS"
wait_idle 10
screenshot kalvimo-remove-save-upload-target
press 312 224 49 17 # "results.txt"
wait_idle 60
screenshot kalvimo-remove-save-upload-built
expect_eq "red pixels of the results.dat caption after the upload set" "$(red_pixels "$SHOT" 16 72 73 17)" 0
for row in 104 136; do
    check "check box caption at row $row red after the upload set" test "$(red_pixels "$SHOT" 16 "$row" 73 17)" -gt 0
done
check "bunker.rst ranked by points: its points mark shown" test "$(lime_pixels "$SHOT" 336 144 10 12)" -gt 0
for mark in 256,112 336,112 256,144; do
    expect_eq "lime pixels of the mark at $mark" "$(lime_pixels "$SHOT" "${mark%,*}" "${mark#*,}" 10 12)" 0
done

before=$(file_id "$WORK_DIR/bunker.rst")
press 104 176 73 17 # "Daten sichern"
wait_file_replaced 30 "$WORK_DIR/bunker.rst" "$before"
wait_idle 60
screenshot kalvimo-remove-save-upload

txt="$WORK_DIR/results.txt"
bunker="$WORK_DIR/bunker.rst"
check "second save: results.dat unchanged" cmp -s "$dat" "$E2E_TMP/dat.after-first-save"
check "new results.txt has CR LF line ends throughout" crlf_only "$txt"
check "new bunker.rst has CR LF line ends throughout" crlf_only "$bunker"
cat "$txt" "$bunker" >"$E2E_TMP/pool.after"
records "$E2E_TMP/pool.after" >"$E2E_TMP/pool.after.records"
check "new results.txt and bunker.rst together hold the original results.txt and bunker.rst" \
    same_multiset "$E2E_TMP/pool.after.records" "$E2E_TMP/pool.records"
sent=$(points_sum "$txt")
e2e_log "new results.txt: $(($(line_count "$txt") / 2)) results, $sent tenths of Mpts"
check "new results.txt is not empty" test "$sent" -gt 0
check "new results.txt does not pass the target" test "$sent" -le "$TARGET"
expect_eq "points of the new results.txt (tenths)" "$sent" "$TARGET"
# The ten results above the last one of the ranked bunker come first: those
# of the fewest points.
first_ten_fewest() {
    points_column "$txt" | awk -v m="$min_points" 'NR <= 10 && $1 != m { bad = 1 } END { exit bad || NR < 10 }'
}
check "the first ten results of results.txt are of the fewest points" first_ten_fewest
check "new bunker.rst is in points order" in_points_order "$bunker"

e2e_finish
