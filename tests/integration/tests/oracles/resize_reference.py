#!/usr/bin/python3
# Written from the resizer's description: position and weight tables per target column and
# row, a vertical then a horizontal fixed-point pass per plane. Prints JSON {"frames", "max",
# "count"} of the differences to the program's pictures.
#   resize_reference.py SRC_W SRC_H DST_W DST_H HWARP VWARP INPUT.yuv OURS.yuv
import json, math, sys
import numpy as np

sw, sh, dw, dh = (int(v) for v in sys.argv[1:5])
hw, vw = float(sys.argv[5]), float(sys.argv[6])
src, ours = sys.argv[7], sys.argv[8]

def warp(x, w):
    c, d = 2 * x - 1, 2 - w
    return 0.5 + 0.5 * (d * c + (1 - d) * c ** 3)

def columns(new, old, w, chroma):
    count, srcw = (new // 2, old // 2) if chroma else (new, old)
    t = []
    for i in range(count):
        if w != 1.0:
            x = (2 * i if chroma else i) / (new - 1)
            p = int(warp(x, w) * (128 if chroma else 256) * (old - 1))
        else:
            p = (old - 1) * i * 256 // (new - 1)
        p = max(p, 0)
        k, f = p >> 8, p & 255
        t.append((srcw - 1, 256, 0) if k > srcw - 2 else (k, 256 - f, f))
    return t

def rows(new, old, w, chroma):
    count, srcr = (new // 2, old // 2) if chroma else (new, old)
    t = []
    for i in range(count):
        if not chroma:
            p = int(warp(i / (new - 1), w) * 256 * (old - 1)) if w != 1.0 else (old - 1) * i * 256 // (new - 1)
        else:
            x = (2 * i + 0.5) / (new - 1)
            p = int(warp(x, w) * 128 * (old - 1) - 64) if w != 1.0 else int((i + 0.25) * 256 * (old - 1) / (new - 1) - 64)
        p = min(max(p, 0), (srcr - 1) * 256)
        t.append((min(p >> 8, srcr - 1), p & 255))
    return t

def plane(p, rt, ct):
    n = len(rt)
    out = np.zeros((n, len(ct)), np.int64)
    for i, (r, f) in enumerate(rt):
        nx = r if i == n - 1 else min(r + 1, p.shape[0] - 1)
        wrow = (p[r] * (256 - f) + p[nx] * f + 128) >> 8
        wrow = np.append(wrow, wrow[-1])
        k = np.array([c[0] for c in ct]); w0 = np.array([c[1] for c in ct]); w1 = np.array([c[2] for c in ct])
        out[i] = np.clip((wrow[k] * w0 + wrow[k + 1] * w1 + 128) >> 8, 0, 255)
    return out

def frames(path, w, h):
    fs = w * h * 3 // 2
    a = np.fromfile(path, np.uint8)
    return a[: len(a) // fs * fs].reshape(-1, fs).astype(np.int64)

lc, cc = columns(dw, sw, hw, False), columns(dw, sw, hw, True)
lr, cr = rows(dh, sh, vw, False), rows(dh, sh, vw, True)
a, b = frames(src, sw, sh), frames(ours, dw, dh)
worst, count = 0, 0
for fa, fb in zip(a, b):
    y = fa[: sw * sh].reshape(sh, sw)
    u = fa[sw * sh: sw * sh * 5 // 4].reshape(sh // 2, sw // 2)
    v = fa[sw * sh * 5 // 4:].reshape(sh // 2, sw // 2)
    want = np.concatenate([plane(y, lr, lc).ravel(), plane(u, cr, cc).ravel(), plane(v, cr, cc).ravel()])
    d = np.abs(want - fb)
    worst, count = max(worst, int(d.max())), count + int((d > 0).sum())
print(json.dumps({"frames": min(len(a), len(b)), "max": worst, "count": count}))
