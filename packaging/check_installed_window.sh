#!/usr/bin/env bash
# The installed kalvimo opens its main window under a private X server in an
# empty folder and ends with status 0 on its "X", writing mervo.rc there.
#   check_installed_window.sh PATH-TO-installed-kalvimo PATH-TO-gen_results
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh" "$@"
e2e_begin installed_window

start_kalvimo
pass "main window \"mervo - main\" shown"
screenshot kalvimo-installed-window
press 408 0 17 17 # "X"
wait_exit 15
expect_eq "exit status after X" "$KALVIMO_RC" 0
check "mervo.rc written in the working folder" test -f "$WORK_DIR/mervo.rc"
e2e_finish
