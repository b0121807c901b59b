#!/usr/bin/env bash
# Prints where vigitray's icon sits in trayer's panel on $DISPLAY, as
# xwininfo gives it ("22x22+0+0 +1257+1": size and place in the panel, then
# the place on the screen), or nothing while no vigitray window is docked.
xwininfo -root -tree 2>/dev/null | awk '
    /"panel": \("panel" "trayer"\)/ { inpanel = 1; indent = match($0, /[^ ]/); next }
    inpanel && match($0, /[^ ]/) <= indent { inpanel = 0 }
    inpanel && /"vigitray"/ { print $(NF-1), $NF; exit }'
