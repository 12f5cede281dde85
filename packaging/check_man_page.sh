#!/usr/bin/env bash
# The manual page of kalvimo-cli says what the program's --help says: the
# same commands with the same synopses, and for each command the same text
# as "kalvimo-cli COMMAND --help". Fails on any difference, naming it.
#   check_man_page.sh PATH-TO-kalvimo-cli PATH-TO-kalvimo-cli.1
set -euo pipefail
cli=$1
page=$2
failed=0
problem() { echo "check_man_page: $*" >&2; failed=1; }

# The page as plain text: no font changes, \- as -, \(Bq \(lq as quotes.
plain() { sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/\\(Bq/"/g; s/\\(lq/"/g' "$page"; }
# The same, once: a reader that ends early ("grep -q", "exit" in awk) on a
# pipe from a program would end that program, which pipefail counts as a
# failure; what the checks read comes from variables instead.
page_plain=$(plain)
# Words of a text on one line, spaces squeezed.
squeeze() { tr '\n' ' ' | tr -s ' ' | sed 's/^ //; s/ $//'; }

# Synopses listed by --help ("  kalvimo-cli COMMAND ..." lines before the blank one).
help_text=$("$cli" --help)
help_synopses=$(awk '/^Befehle:/ { on = 1; next } on && /^$/ { exit } on { sub(/^ +/, ""); print }' <<<"$help_text")
# Synopses on the page: the tag lines of the BEFEHLE section.
page_synopses=$(awk '/^\.SH / { on = ($2 == "BEFEHLE"); next } on && prev == ".TP" { print } { prev = $0 }' <<<"$page_plain")
[ -n "$help_synopses" ] || problem "--help lists no commands"
if [ "$help_synopses" != "$page_synopses" ]; then
    problem "the commands differ (< --help, > $page):"
    diff <(echo "$help_synopses") <(echo "$page_synopses") >&2 || true
fi

while read -r _ command _; do
    [ -n "$command" ] || continue
    help=$("$cli" "$command" --help)
    synopsis=$(echo "$help" | sed -n '1s/^Aufruf: //p')
    text=$(echo "$help" | tail -n +3 | squeeze)
    page_text=$(awk -v tag="$synopsis" '
        on && /^\./ { exit }
        on { print }
        $0 == tag && prev == ".TP" { on = 1 }
        { prev = $0 }' <<<"$page_plain" | squeeze)
    [ "$text" = "$page_text" ] || problem "the text of '$command' differs:
  --help: $text
  page:   $page_text"
    # Every option the command takes is named on the page.
    for option in $(echo "$synopsis" | grep -oE -- '(^| )--?[a-z]+' || true); do
        grep -qF -- "$option" <<<"$page_plain" || problem "option $option of '$command' is not on the page"
    done
done <<<"$help_synopses"

for option in --help --version; do
    grep -qF -- "$option" <<<"$page_plain" || problem "$option is not on the page"
done
[ "$failed" -eq 0 ] && echo "check_man_page: the page matches --help"
exit "$failed"
