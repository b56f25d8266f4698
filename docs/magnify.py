#!/usr/bin/env python3
"""Magnifies the straight-line paths of an SVG around a point, for pictures
of details far below a point: every coordinate pair of every `d` attribute
(M, L and Z commands only) becomes cx + (x - cx) * factor, cy + (y - cy) *
factor, and each segment is clipped to the square of half-width 100 around
(cx, cy) (renderers draw absurdly long segments badly); the outlines become
open pieces without fill. Usage: magnify.py IN.svg OUT.svg CX CY FACTOR"""
import re
import sys

source, target, cx, cy, factor = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
R = 100.0


def clip(a, b):
    """The part of segment a-b inside the square (Liang-Barsky), or None."""
    t0, t1 = 0.0, 1.0
    dx, dy = b[0] - a[0], b[1] - a[1]
    for p, q in ((-dx, a[0] - (cx - R)), (dx, (cx + R) - a[0]), (-dy, a[1] - (cy - R)), (dy, (cy + R) - a[1])):
        if p == 0:
            if q < 0:
                return None
        else:
            t = q / p
            if p < 0:
                t0 = max(t0, t)
            else:
                t1 = min(t1, t)
    if t0 > t1:
        return None
    return (a[0] + t0 * dx, a[1] + t0 * dy), (a[0] + t1 * dx, a[1] + t1 * dy)


def scale(match):
    numbers = [float(n) for n in re.findall(r"-?\d+(?:\.\d+)?(?:e-?\d+)?", match.group(1))]
    pts = [(cx + (numbers[i] - cx) * factor, cy + (numbers[i + 1] - cy) * factor) for i in range(0, len(numbers), 2)]
    if "Z" in match.group(1):
        pts.append(pts[0])
    pieces = [clip(pts[i], pts[i + 1]) for i in range(len(pts) - 1)]
    d = " ".join(f"M{a[0]:.3f},{a[1]:.3f} L{b[0]:.3f},{b[1]:.3f}" for a, b in filter(None, pieces))
    return f'd="{d or "M0,0"}"'


text = open(source, encoding="utf-8").read()
open(target, "w", encoding="utf-8").write(re.sub(r'd="M([^"]*)"', scale, text))
