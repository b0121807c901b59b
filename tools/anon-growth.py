#!/usr/bin/env python3
"""Where a process's anonymous memory grew between two copies of its
/proc/PID/smaps: the main heap, the malloc arenas of other threads, thread
stacks and the other anonymous mappings, each with its change in KiB, then
the single mappings that grew most.

Usage: tools/anon-growth.py SMAPS_BEFORE SMAPS_AFTER
"""
import re
import sys

ARENA = 64 * 1024 * 1024  # glibc's HEAP_MAX_SIZE on 64-bit: arenas are aligned to it
HEADER = re.compile(r"^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$")


def mappings(path):
    """(start, end, perms, name) -> anonymous KiB, in file order."""
    result = []
    current = None
    with open(path) as f:
        for line in f:
            m = HEADER.match(line)
            if m:
                current = [int(m.group(1), 16), int(m.group(2), 16), m.group(3), m.group(4).strip(), 0]
                result.append(current)
            elif line.startswith("Anonymous:") and current is not None:
                current[4] = int(line.split()[1])
    return result


def classify(maps):
    kinds = {}
    previous = None
    for start, end, perms, name, anon in maps:
        size = end - start
        if name == "[heap]":
            kind = "main heap"
        elif name == "[stack]":
            kind = "main stack"
        elif name:
            kind = "file mappings (their private copies)"
        elif start % ARENA == 0 and perms.startswith("rw"):
            kind = "malloc arenas of other threads"
        elif (perms.startswith("rw") and previous is not None and previous[2] == "---p"
              and previous[1] == start and previous[1] - previous[0] <= 64 * 1024
              and size >= 1024 * 1024):
            kind = "thread stacks"
        else:
            kind = "other anonymous mappings"
        kinds[(start, name)] = (kind, anon, size)
        previous = (start, end, perms)
    return kinds


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    before = classify(mappings(sys.argv[1]))
    after = classify(mappings(sys.argv[2]))
    totals = {}
    for key in set(before) | set(after):
        kind = (after.get(key) or before.get(key))[0]
        a = before.get(key, (kind, 0, 0))[1]
        b = after.get(key, (kind, 0, 0))[1]
        t = totals.setdefault(kind, [0, 0])
        t[0] += a
        t[1] += b
    print("%-40s %10s %10s %8s" % ("anonymous memory in", "before KiB", "after KiB", "change"))
    for kind, (a, b) in sorted(totals.items(), key=lambda kv: kv[1][0] - kv[1][1]):
        print("%-40s %10d %10d %+8d" % (kind, a, b, b - a))
    growth = []
    for key, (kind, anon, size) in after.items():
        grew = anon - before.get(key, (kind, 0, 0))[1]
        if grew:
            growth.append((grew, key[0], kind, size))
    growth.sort(reverse=True)
    print("\nmappings that changed most (KiB, address, kind, size of the mapping):")
    for grew, start, kind, size in growth[:8]:
        print("%+8d  %012x  %-32s %8d KiB" % (grew, start, kind, size // 1024))


if __name__ == "__main__":
    main()
