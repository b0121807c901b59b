#!/usr/bin/env bash
# Prints where the icon of a program (its X window class, vigitray unless
# given) sits in trayer's panel on $DISPLAY, as xwininfo gives it ("22x22+0+0
# +1257+1": size and place in the panel, then the place on the screen), or
# nothing while no such window is docked.
name=${1:-vigitray}
xwininfo -root -tree 2>/dev/null | awk -v name="\"$name\"" '
    /"panel": \("panel" "trayer"\)/ { inpanel = 1; indent = match($0, /[^ ]/); next }
    inpanel && match($0, /[^ ]/) <= indent { inpanel = 0 }
    inpanel && index($0, name) { print $(NF-1), $NF; exit }'
