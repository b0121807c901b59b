#!/usr/bin/env python3
"""Draws Vigitray's icons and alert sounds into resources/.

Everything is generated from the shapes and tones below with the standard
library only, so the artwork can be changed here and rebuilt with

    python3 tools/make-artwork.py

The output is deterministic: running the script twice gives identical files.
"""

import math
import os
import struct
import wave
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ICON_DIR = os.path.join(ROOT, "resources", "icons")
SOUND_DIR = os.path.join(ROOT, "resources", "sounds")

# Subsamples per pixel side; 8 x 8 gives smooth anti-aliased edges.
SUPERSAMPLE = 8


# ---------------------------------------------------------------------------
# PNG output

def _png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, size, pixels, opaque):
    """pixels: rows of (r, g, b, a) tuples with 0..255 channels."""
    colour_type = 2 if opaque else 6
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter type: none
        for r, g, b, a in row:
            raw.extend((r, g, b) if opaque else (r, g, b, a))
    header = struct.pack(">IIBBBBB", size, size, 8, colour_type, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(_png_chunk(b"IHDR", header))
        out.write(_png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(_png_chunk(b"IEND", b""))


# ---------------------------------------------------------------------------
# Shapes, in a unit square: (0, 0) top left, (1, 1) bottom right.

def inside_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def inside_rounded_square(x, y, margin, radius):
    lo, hi = margin, 1.0 - margin
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_disc(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def near_segment(x, y, ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= half_width ** 2


# The letter mark: a bold "V" with flat top ends and a flat foot.
V_MARK = [(0.12, 0.16), (0.38, 0.16), (0.50, 0.58), (0.62, 0.16), (0.88, 0.16), (0.62, 0.86), (0.38, 0.86)]


def in_mark(x, y):
    return inside_polygon(x, y, V_MARK)


def hex_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4)) + (255,)


TRANSPARENT = (0, 0, 0, 0)
BLACK = hex_colour("#000000")
WHITE = hex_colour("#ffffff")
STALE_GROUND = hex_colour("#c4c4c4")
STALE_MARK = hex_colour("#7c7c7c")
STALE_FRAME = hex_colour("#8c8c8c")
CLOCK_RIM = hex_colour("#1e1e1e")


# ---------------------------------------------------------------------------
# Painters: functions of a point returning the colour there (top layer wins).

def tray_icon(ground, mark, frame, square):
    """The mark on a ground; square=True fills the whole icon (opaque)."""
    def paint(x, y):
        if in_mark(x, y):
            return mark
        if square:
            edge = 1.0 / 16
            if x < edge or y < edge or x > 1 - edge or y > 1 - edge:
                return frame
            return ground
        if inside_rounded_square(x, y, 0.0, 0.18):
            if not inside_rounded_square(x, y, 1.0 / 16, 0.12):
                return frame
            return ground
        return TRANSPARENT
    return paint


# The clock of the stale icon: a small face in the upper right corner, clear
# of the badge in the lower right, over the greyed mark.
# On the centres of the 16-pixel grid, so that rim and hands stay sharp there.
PX = 1.0 / 16
CLOCK_CENTRE = (11.5 * PX, 4.5 * PX)
CLOCK_RADIUS = 4.45 * PX


def clock(x, y):
    """The clock's colour at (x, y), or None outside it."""
    cx, cy = CLOCK_CENTRE
    if not inside_disc(x, y, cx, cy, CLOCK_RADIUS):
        return None
    if not inside_disc(x, y, cx, cy, CLOCK_RADIUS - PX):
        return CLOCK_RIM
    # Hands at three o'clock: one up, one to the right.
    half = 0.5 * PX
    if (abs(x - cx) <= half and cy - 2.6 * PX <= y <= cy + half) or (
            abs(y - cy) <= half and cx - half <= x <= cx + 2.4 * PX):
        return CLOCK_RIM
    return WHITE


def stale_icon(x, y):
    """The normal icon greyed, with the clock: the data shown is old."""
    face = clock(x, y)
    if face is not None:
        return face
    return tray_icon(STALE_GROUND, STALE_MARK, STALE_FRAME, True)(x, y)


def disc_icon(ground, rim, symbol):
    def paint(x, y):
        if not inside_disc(x, y, 0.5, 0.5, 0.47):
            return TRANSPARENT
        if symbol(x, y):
            return WHITE
        if not inside_disc(x, y, 0.5, 0.5, 0.40):
            return rim
        return ground
    return paint


def plus(x, y):
    return near_segment(x, y, 0.27, 0.5, 0.73, 0.5, 0.085) or near_segment(x, y, 0.5, 0.27, 0.5, 0.73, 0.085)


def minus(x, y):
    return near_segment(x, y, 0.26, 0.5, 0.74, 0.5, 0.085)


def cross(x, y):
    return near_segment(x, y, 0.32, 0.32, 0.68, 0.68, 0.085) or near_segment(x, y, 0.68, 0.32, 0.32, 0.68, 0.085)


def tick(x, y):
    return near_segment(x, y, 0.26, 0.52, 0.43, 0.69, 0.085) or near_segment(x, y, 0.43, 0.69, 0.74, 0.33, 0.085)


PAPER = hex_colour("#fcfcf4")
PAPER_EDGE = hex_colour("#6b6b6b")
PAPER_LINES = hex_colour("#9fb4d0")
PENCIL_BODY = hex_colour("#f2b233")
PENCIL_EDGE = hex_colour("#8a5a00")
PENCIL_WOOD = hex_colour("#f3d7a6")
PENCIL_LEAD = hex_colour("#303030")
PENCIL_RUBBER = hex_colour("#e46a7a")

SHEET = [(0.10, 0.04), (0.62, 0.04), (0.80, 0.22), (0.80, 0.96), (0.10, 0.96)]
SHEET_INNER = [(0.16, 0.10), (0.59, 0.10), (0.74, 0.25), (0.74, 0.90), (0.16, 0.90)]
FOLD = [(0.62, 0.04), (0.62, 0.22), (0.80, 0.22)]


def pencil_part(x, y):
    """Which part of the pencil lies at (x, y), or None. The pencil runs from
    its rubber (top right) down to its point (bottom left)."""
    ax, ay, bx, by = 0.92, 0.18, 0.36, 0.74
    length = math.hypot(bx - ax, by - ay)
    ux, uy = (bx - ax) / length, (by - ay) / length
    along = (x - ax) * ux + (y - ay) * uy
    across = abs(-(x - ax) * uy + (y - ay) * ux)
    half = 0.095
    if along < 0 or along > length + 0.16:
        return None
    if along <= 0.12:
        return PENCIL_RUBBER if across <= half else None
    if along <= length:
        if across > half:
            return None
        return PENCIL_EDGE if across > half - 0.04 else PENCIL_BODY
    # The sharpened end narrows to a point.
    taper = half * (1 - (along - length) / 0.16)
    if across > taper:
        return None
    return PENCIL_LEAD if along - length > 0.09 else PENCIL_WOOD


def rename_icon(x, y):
    part = pencil_part(x, y)
    if part is not None:
        return part
    if inside_polygon(x, y, FOLD):
        return PAPER_EDGE if not inside_polygon(x, y, [(0.64, 0.09), (0.64, 0.20), (0.75, 0.20)]) else hex_colour("#dcdcd0")
    if inside_polygon(x, y, SHEET):
        if not inside_polygon(x, y, SHEET_INNER):
            return PAPER_EDGE
        for line_y in (0.36, 0.52, 0.68):
            if abs(y - line_y) < 0.035 and 0.24 < x < 0.66:
                return PAPER_LINES
        return PAPER
    return TRANSPARENT


def render(size, paint):
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0.0
            for sy in range(n):
                for sx in range(n):
                    cr, cg, cb, ca = paint((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    # Premultiplied sums, so transparent samples do not darken edges.
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(a / (n * n))))
        rows.append(row)
    return rows


ICONS = [
    # file name, size, painter, opaque
    ("icon16x16.png", 16, tray_icon(WHITE, BLACK, hex_colour("#7f7f7f"), True), True),
    ("icon16x16-problem.png", 16, tray_icon(hex_colour("#e01010"), BLACK, hex_colour("#8c0000"), False), False),
    ("icon16x16-stale.png", 16, stale_icon, True),
    ("icon16x16-host-down-1.png", 16, tray_icon(hex_colour("#ff7a7a"), BLACK, hex_colour("#b03030"), False), False),
    ("icon16x16-host-down-2.png", 16, tray_icon(hex_colour("#ffc4c4"), BLACK, hex_colour("#c87070"), False), False),
    ("icon16x16-host-up-1.png", 16, tray_icon(hex_colour("#6fe8f0"), BLACK, hex_colour("#208890"), False), False),
    ("icon16x16-host-up-2.png", 16, tray_icon(hex_colour("#c2f7fa"), BLACK, hex_colour("#58a8b0"), False), False),
    ("icon16x16-add-profile.png", 16, disc_icon(hex_colour("#2ea836"), hex_colour("#1b6e21"), plus), False),
    ("icon16x16-save-profile.png", 16, disc_icon(hex_colour("#2ea836"), hex_colour("#1b6e21"), tick), False),
    ("icon16x16-delete-profile.png", 16, disc_icon(hex_colour("#d92b2b"), hex_colour("#8e1414"), cross), False),
    ("icon16x16-default-profile.png", 16, disc_icon(hex_colour("#d92b2b"), hex_colour("#8e1414"), minus), False),
    ("icon16x16-rename-profile.png", 16, rename_icon, False),
    # For the desktop entry: the same mark, larger, with rounded corners.
    ("vigitray.png", 48, tray_icon(WHITE, BLACK, hex_colour("#7f7f7f"), False), False),
]


# The desktop icon once more as SVG, for the scalable size of the icon theme:
# the shapes of vigitray.png above, drawn on a 48 x 48 canvas.
def desktop_icon_svg():
    size = 48
    def num(v):
        return ("%.2f" % (v * size)).rstrip("0").rstrip(".")
    inner = 1.0 / 16
    mark = " ".join("%s,%s" % (num(x), num(y)) for x, y in V_MARK)
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" viewBox="0 0 {s} {s}">\n'
        '  <rect x="0" y="0" width="{s}" height="{s}" rx="{r1}" fill="#7f7f7f"/>\n'
        '  <rect x="{m}" y="{m}" width="{w}" height="{w}" rx="{r2}" fill="#ffffff"/>\n'
        '  <polygon points="{mark}" fill="#000000"/>\n'
        '</svg>\n'
    ).format(s=size, r1=num(0.18), m=num(inner), w=num(1 - 2 * inner), r2=num(0.12), mark=mark)


# ---------------------------------------------------------------------------
# Sounds: 16-bit mono PCM at 22050 Hz, about 0.8 s.

RATE = 22050
DURATION = 0.8
EDGE_FADE = 0.012  # seconds of fade at the very start and end of each file


def tone(t, frequency):
    # A little of the second and third partial makes it sound less like a test beep.
    w = 2 * math.pi * frequency * t
    return math.sin(w) + 0.35 * math.sin(2 * w) + 0.12 * math.sin(3 * w)


def note_envelope(t, start, length, attack, release):
    """1 inside the note, with linear attack and release ramps, 0 outside."""
    if t < start or t >= start + length:
        return 0.0
    u = t - start
    return min(1.0, u / attack, (length - u) / release)


def host_down(t):
    # Two tones, high then low: the note falls like a warning.
    high = note_envelope(t, 0.0, 0.36, 0.01, 0.03) * tone(t, 880.0)
    low = note_envelope(t, 0.38, 0.42, 0.01, 0.08) * tone(t, 587.33)
    return 0.45 * (high + low)


def host_up(t):
    # Three rising bell notes (C6, E6, G6), each ringing on with a soft decay.
    out = 0.0
    for start, frequency in ((0.0, 1046.5), (0.16, 1318.5), (0.32, 1568.0)):
        if t >= start:
            u = t - start
            bell = math.sin(2 * math.pi * frequency * u) + 0.3 * math.sin(2 * math.pi * 2.76 * frequency * u) * math.exp(-u * 12)
            out += bell * math.exp(-u * 5.5) * min(1.0, u / 0.004)
    return 0.3 * out


def write_wave(path, signal):
    count = int(RATE * DURATION)
    fade = int(RATE * EDGE_FADE)
    frames = bytearray()
    for i in range(count):
        gain = min(1.0, i / fade, (count - 1 - i) / fade)
        value = max(-1.0, min(1.0, signal(i / RATE) * gain))
        frames.extend(struct.pack("<h", int(round(value * 32767))))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


def main():
    os.makedirs(ICON_DIR, exist_ok=True)
    os.makedirs(SOUND_DIR, exist_ok=True)
    for name, size, paint, opaque in ICONS:
        path = os.path.join(ICON_DIR, name)
        write_png(path, size, render(size, paint), opaque)
        print(path)
    path = os.path.join(ICON_DIR, "vigitray.svg")
    with open(path, "w") as out:
        out.write(desktop_icon_svg())
    print(path)
    for name, signal in (("HostDown.wav", host_down), ("HostUp.wav", host_up)):
        path = os.path.join(SOUND_DIR, name)
        write_wave(path, signal)
        print(path)


if __name__ == "__main__":
    main()
