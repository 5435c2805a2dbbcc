#!/bin/sh
# show.sh — a menu entry of the demo: runs its command, then waits for one key before the
# menu comes back. Lines end in CR LF so they read right on a caller's raw line as well as
# on the sysop's terminal.
"$@" 2>&1 | sed 's/$/\r/'
printf '\r\nPress a key (Enter on a terminal) to go back to the menu. '
head -c 1 >/dev/null
printf '\r\n'
