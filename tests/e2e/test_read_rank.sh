#!/usr/bin/env bash
# A full-size results.dat (500000 results, 1000000 lines): reading warns about
# its size and reads it all the same; ranking by points shows the points mark;
# "Top1k sichern" ranks by percentage and writes the 1000 best results;
# "Löschen" moves the duplicates out.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$@"
e2e_begin read-rank

COUNT=500000
"$GEN_RESULTS" --seed 11 --count "$COUNT" --dups 100 --design-length 200 "$WORK_DIR/results.dat" ||
    fail "gen_results failed"
cp "$WORK_DIR/results.dat" "$E2E_TMP/original.dat"
e2e_log "results.dat: $(stat -c %s "$WORK_DIR/results.dat") bytes"

start_kalvimo
press 16 72 73 17   # CheckBox1 "results.dat"
press 16 176 65 17  # "Daten lesen"

# More than 500000 lines: the reader warns in a plain box and goes on.
wait_window 120 Kalvimo
box=$FOUND_WIN
screenshot kalvimo-read-rank-warning
pass "the size warning box \"Kalvimo\" appeared"
confirm_box "$box" Kalvimo
wait_idle 180
screenshot kalvimo-read-rank-read

press 288 168 49 17 # "Sortieren" under the points
wait_idle 180
screenshot kalvimo-read-rank
ranked=$SHOT
points_mark=$(lime_pixels "$ranked" 336 80 10 12)
percent_mark=$(lime_pixels "$ranked" 256 80 10 12)
e2e_log "lime pixels after the points ranking: points mark $points_mark, percent mark $percent_mark"
check "points mark of results.dat shown after ranking by points" test "$points_mark" -gt 0
expect_eq "lime pixels of the percent mark of results.dat" "$percent_mark" 0

press 104 216 73 17 # "Top1k sichern"
wait_file 180 "$WORK_DIR/top1k.dat"
wait_idle 60
screenshot kalvimo-read-rank-top1k
points_mark=$(lime_pixels "$SHOT" 336 80 10 12)
percent_mark=$(lime_pixels "$SHOT" 256 80 10 12)
check "Top1k ranked by percentage: percent mark shown" test "$percent_mark" -gt 0
expect_eq "lime pixels of the points mark after Top1k" "$points_mark" 0

top="$WORK_DIR/top1k.dat"
expect_eq "top1k.dat line count" "$(line_count "$top")" 2000
check "top1k.dat has CR LF line ends throughout" crlf_only "$top"
# The 1000 best results by percentage, best first: their percentages are
# the 1000 largest of the file, in descending order.
score_lines "$top" | awk '{ print $1 }' >"$E2E_TMP/top.percent"
score_lines "$E2E_TMP/original.dat" | awk '{ print $1 }' | LC_ALL=C sort -g -r | head -n 1000 >"$E2E_TMP/best.percent"
check "top1k.dat holds the 1000 largest percentages, best first" cmp -s "$E2E_TMP/top.percent" "$E2E_TMP/best.percent"
records "$top" | LC_ALL=C sort >"$E2E_TMP/top.records"
records "$E2E_TMP/original.dat" | LC_ALL=C sort >"$E2E_TMP/original.records"
check "every result of top1k.dat is a result of results.dat" \
    test -z "$(LC_ALL=C comm -23 "$E2E_TMP/top.records" "$E2E_TMP/original.records" | head -n 1)"
check "results.dat itself was not touched" cmp -s "$WORK_DIR/results.dat" "$E2E_TMP/original.dat"

# The duplicates: every score line beyond the first of its kind. The
# generator repeats 100 score lines; random draws add a few more.
dups=$(score_lines "$E2E_TMP/original.dat" | LC_ALL=C sort | uniq -c | awk '{ n += $1 - 1 } END { print n + 0 }')
e2e_log "duplicates in results.dat: $dups"
check "the fixture holds at least the 100 generated duplicates" test "$dups" -ge 100
check "the fixture holds no more than 250 duplicates (one removal takes all)" test "$dups" -le 250

press 360 96 49 17 # "Löschen"
wait_file 120 "$WORK_DIR/results.dup"
wait_idle 120
screenshot kalvimo-read-rank-removed
dup="$WORK_DIR/results.dup"
expect_eq "results.dup line count" "$(line_count "$dup")" $((2 * dups))
check "results.dup has CR LF line ends throughout" crlf_only "$dup"
score_lines "$E2E_TMP/original.dat" | LC_ALL=C sort | uniq -d >"$E2E_TMP/repeated"
check "every score line of results.dup is repeated in results.dat" \
    test -z "$(score_lines "$dup" | LC_ALL=C sort -u | LC_ALL=C comm -23 - "$E2E_TMP/repeated" | head -n 1)"
points_mark=$(lime_pixels "$SHOT" 336 80 10 12)
percent_mark=$(lime_pixels "$SHOT" 256 80 10 12)
check "after the removal results.dat is ranked by points: points mark shown" test "$points_mark" -gt 0
expect_eq "lime pixels of the percent mark after the removal" "$percent_mark" 0

e2e_finish
