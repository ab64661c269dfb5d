#!/usr/bin/python3
# Written from the effect descriptions, not from the program: the effect applied with numpy to
# the decoded pictures (raw yuv420p), compared with the program's pictures. Prints JSON:
# {"frames": n, "max": largest difference, "count": samples that differ}.
#   effect_reference.py EFFECT WIDTH HEIGHT INPUT.yuv OURS.yuv [FRAMES]
import json, math, sys
import numpy as np

name, W, H, src_path, ours_path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], sys.argv[5]
limit = int(sys.argv[6]) if len(sys.argv) > 6 else 0
FS = W * H * 3 // 2

def frames(path):
    a = np.fromfile(path, np.uint8)
    a = a[: len(a) // FS * FS].reshape(-1, FS)
    out = []
    for f in a:
        y = f[: W * H].reshape(H, W).astype(np.int64)
        u = f[W * H: W * H + W * H // 4].reshape(H // 2, W // 2).astype(np.int64)
        v = f[W * H + W * H // 4:].reshape(H // 2, W // 2).astype(np.int64)
        out.append([y, u, v])
    return out

def clamp(a, lo=0, hi=255):
    return np.clip(a, lo, hi)

def tdiv(a, b):  # division truncating towards zero
    return np.where(a >= 0, a // b, -((-a) // b))

def kernel(p, kind):
    h, w = p.shape
    out = p.copy()
    c = p[1:h - 2, 1:w - 2]
    N, S = p[0:h - 3, 1:w - 2], p[2:h - 1, 1:w - 2]
    Wv, E = p[1:h - 2, 0:w - 3], p[1:h - 2, 2:w - 1]
    TL, TR, BL, BR = p[0:h - 3, 0:w - 3], p[0:h - 3, 2:w - 1], p[2:h - 1, 0:w - 3], p[2:h - 1, 2:w - 1]
    K = N + S + Wv + E + TL + TR + BL + BR
    r = {"low": (c + K) // 9, "high": 9 * c - K, "sharp": (16 * c - K) >> 3, "enh": 5 * c - N - Wv - E - S,
         "lap": 8 * c - K, "find": (TL + N + TR) + Wv + E - 2 * c - (BL + S + BR), "emboss": TL + TR + BL - 2 * BR,
         "mean": (N + Wv + 2 * c + E + S) // 6}[kind]
    out[1:h - 2, 1:w - 2] = clamp(r)
    return out

def gamma_table(exp):
    return np.array([int(math.pow(i / 255.0, exp) * 255) for i in range(256)])

SIN = {d: int(math.sin(d * math.pi / 180) * 128) for d in range(-180, 181)}
COS = {d: int(math.cos(d * math.pi / 180) * 128) for d in range(-180, 181)}

def hue_sat(u, v, hue, sat):
    s, c = SIN[hue], COS[hue]
    uu, vv = u - 128, v - 128
    u2 = ((c * uu) >> 7) + ((s * vv) >> 7)
    v2 = ((c * vv) >> 7) - ((s * uu) >> 7)
    return clamp(((sat * u2) >> 6) + 128), clamp(((sat * v2) >> 6) + 128)

def levels(y, u, v, mode, inMin, inMax, outMin, outMax, gamma, full, onlyLuma):
    inMin, outMin = min(inMin, inMax), min(outMin, outMax)
    E = 1 if inMax == inMin else inMax - inMin
    ispan = inMax + 1 - inMin if inMax == inMin else inMax - inMin
    ospan = outMax + 1 - outMin if outMax == outMin else outMax - outMin
    L = 100.0 / gamma
    lt, ct = [], []
    for val in range(256):
        x = val if full else (val - 16) * 1.1643835616438356
        if mode == 0:
            t = min(max((x - inMin) / E, 0.0), 1.0)
            o = outMin + (outMax - outMin) * t ** L
        else:
            t = max(0.0, (x - inMin) / ispan)
            P = t ** L
            lin, cur = outMin + ospan * t, outMin + ospan * P
            o = {1: cur, 2: cur * (1 - x / 255) + x * lin / 255,
                 3: math.sin(x / 162.338) * lin + (1 - math.sin(x / 162.338)) * cur,
                 4: (1 - math.cos(x / 162.338)) * lin + math.cos(x / 162.338) * cur}[mode]
            if not full:
                o = o * 0.8588235294117647 + 16.5
        lo, hi = (0, 255) if full else (16, 235)
        lt.append(min(max(int(math.trunc(o)), lo), hi))
        ct.append(min(max(int(math.trunc(((outMax - outMin) * (val - 128) + E // 2) / E)) + 128, 16), 240))
    lt, ct = np.array(lt), np.array(ct)
    return lt[y], (u if onlyLuma else ct[u]), (v if onlyLuma else ct[v])

def shift_plane(p, dx, dy, fill):
    out = np.full_like(p, fill)
    h, w = p.shape
    q = np.full_like(p, fill)
    if dx >= 0: q[:, dx:] = p[:, : w - dx]
    else: q[:, : w + dx] = p[:, -dx:]
    if dy >= 0: out[dy:, :] = q[: h - dy, :]
    else: out[: h + dy, :] = q[-dy:, :]
    return out

def blur3(p):  # sum of the 3x3 x 7281 >> 16, rows 0 and h-1 copied; edge columns take 3x the pixel
    h, w = p.shape
    s = np.zeros_like(p)
    s[:, 1:w - 1] = p[:, :w - 2] + p[:, 1:w - 1] + p[:, 2:]
    s[:, 0], s[:, w - 1] = 3 * p[:, 0], 3 * p[:, w - 1]
    out = p.copy()
    out[1:h - 1] = ((s[:h - 2] + s[1:h - 1] + s[2:]) * 7281) >> 16
    return out

def xsharpen(p, strength, thr):
    h, w = p.shape
    pad = np.pad(p, 1, mode="edge")
    win = np.stack([pad[dy:dy + h, dx:dx + w] for dy in range(3) for dx in range(3)])
    mn, mx = win.min(0), win.max(0)
    near_max = (mx - p) < (p - mn)
    choice = np.where(near_max, np.where(mx - p < thr, mx, -1), np.where(p - mn < thr, mn, -1))
    r = np.where(choice < 0, p, (strength * choice + (127 - strength) * p) // 128)
    out = p.copy()
    out[1:h - 1, 1:w - 1] = r[1:h - 1, 1:w - 1]
    return out

def unsharpen(p, strength):
    h, w = p.shape
    out = p.copy()
    s = sum(p[dy:h - 2 + dy, dx:w - 2 + dx] for dy in range(3) for dx in range(3))
    m = (s * 7281) >> 16
    c = p[1:h - 1, 1:w - 1]
    prod = ((c - m) * (strength + 32)).astype(np.int16).astype(np.int64)
    out[1:h - 1, 1:w - 1] = clamp(m + (prod >> 5))
    out[:3], out[h - 3:] = p[:3], p[h - 3:]
    out[:, :4], out[:, w - 4:] = p[:, :4], p[:, w - 4:]
    return out

def msharpen(p, strength, thr, hq):
    h, w = p.shape
    b = blur3(p)
    T = 255 - thr
    mask = np.zeros_like(p)
    e = (np.abs(p[:h - 1, :w - 1] - p[1:, 1:]) >= T) | (np.abs(p[:h - 1, 1:] - p[1:, :w - 1]) >= T)
    if hq:
        e |= (np.abs(b[:h - 1, :w - 1] - b[1:, :w - 1]) >= T) | (np.abs(b[:h - 1, :w - 1] - b[:h - 1, 1:]) >= T)
    mask[:h - 1, :w - 1] = np.where(e, 255, 0)
    mask[:2], mask[h - 2:], mask[:, :2], mask[:, w - 2:] = 0, 0, 0, 0
    d = min(2 * strength, 255)
    u = clamp(4 * p - 3 * b)
    out = np.where(mask > 0, (u * d + p * (255 - d)) >> 8, p)
    out[0], out[h - 1], out[:, 0], out[:, w - 1] = p[0], p[h - 1], p[:, 0], p[:, w - 1]
    return out

def soften(p, strength):
    wt = strength // 2
    return np.minimum(255, ((127 - wt) * p + wt * blur3(p)) >> 7)

class TemporalDenoise:
    def __init__(self, strength):
        self.s, self.prev = strength, None
    def __call__(self, cur):
        if self.prev is None: self.prev = cur.copy()
        h, w = cur.shape
        out = np.zeros_like(cur)
        prev, s = self.prev, self.s
        R = (s // 2 + 65536) // s
        g8 = (w // 8) * 8
        if g8:
            c, p = cur[:, :g8].reshape(h, -1, 8), prev[:, :g8].reshape(h, -1, 8)
            d = np.abs(c - p)
            k = np.minimum(d.sum(2, keepdims=True) * R, 65535)
            step = np.where(k == 65535, d, np.maximum((d * k) >> 16, (d > 0).astype(np.int64)))
            out[:, :g8] = clamp(np.where(c > p, p + step, p - step)).reshape(h, g8)
        for x in range(g8, w, 4):  # the last columns: the plain formula over groups of four
            c, p = cur[:, x:x + 4], prev[:, x:x + 4]
            G = np.abs(p - c).sum(1, keepdims=True) * 256 // s
            G = np.where(G > 255, 256, G)
            out[:, x:x + 4] = (p * (256 - G) + c * G + 128) >> 8
        self.prev = out.copy()
        return out

def bicubic_table():
    t = []
    for i in range(256):
        x, a = i / 256.0, -0.6
        ws = [a * x - 2 * a * x * x + a * x ** 3, 1 - 2.4 * x * x + 1.4 * x ** 3, 0.6 * x + 1.8 * x * x - 1.4 * x ** 3,
              -0.6 * x * x + 0.6 * x ** 3]
        q = [math.floor(v * 16384 + 0.5) for v in ws]
        share = int((16384 - sum(q)) / 4)
        t.append([v + share for v in q])
    return np.array(t)

def warpsharp(p, depth, thr):
    h, w = p.shape
    m = np.zeros_like(p)
    hh = (p[:-2, :-2] + p[1:-1, :-2] + p[2:, :-2]) - (p[:-2, 2:] + p[1:-1, 2:] + p[2:, 2:])
    vv = (p[:-2, :-2] + p[:-2, 1:-1] + p[:-2, 2:]) - (p[2:, :-2] + p[2:, 1:-1] + p[2:, 2:])
    o = 3 * (np.abs(hh) + np.abs(vv)) + np.abs(np.abs(hh) - np.abs(vv))
    m[1:-1, 1:-1] = np.minimum(o, min(thr, 255))
    hw = 16 * m
    hw[:, 2:w - 2] = m[:, :w - 4] + 4 * m[:, 1:w - 3] + 6 * m[:, 2:w - 2] + 4 * m[:, 3:w - 1] + m[:, 4:]
    B = m.copy()
    B[2:h - 2] = np.minimum(255, (hw[:h - 4] + 4 * hw[1:h - 3] + 6 * hw[2:h - 2] + 4 * hw[3:h - 1] + hw[4:] + 128) >> 8)
    out = p.copy()
    tab = bicubic_table()
    ys, xs = np.mgrid[2:h - 3, 2:w - 2]
    gx = B[ys, xs - 1] - B[ys, xs + 1]
    gy = B[ys - 1, xs] - B[ys + 1, xs]
    f = np.clip(depth * gx + 512, -2048, 2048)
    g = np.clip(depth * gy + 512, -2048, 2048)
    row0, col0 = ys + tdiv(g, 1024) - 1, xs + tdiv(f, 1024) - 1
    wy, wx = tab[(g >> 2) & 255], tab[(f >> 2) & 255]
    acc = np.zeros(ys.shape, np.int64)
    for r in range(4):
        yy = np.clip(row0 + r, 0, h - 1)
        hsum = sum(p[yy, np.clip(col0 + c, 0, w - 1)] * wx[..., c] for c in range(4))
        acc += ((hsum + 128) >> 8) * wy[..., r]
    out[2:h - 3, 2:w - 2] = clamp((acc + (1 << 19)) >> 20)
    return out

def denoise3d_tables(x, hq):
    if hq:
        g = math.log(0.25) / math.log(1 - x / 255 - 0.00001)
        t = []
        for i in range(-4096, 4096):
            if abs(i) > 4080: t.append(0); continue
            c = (1 - abs(i) / 4080) ** g * 65536 * i / 16
            t.append(round(c - 0.5) if c < 0 else round(c + 0.5))
        return t
    g = math.log(0.25) / math.log(1 - x / 255)
    t = []
    for i in range(-256, 256):
        s = 1 - abs(i) / 255
        t.append(round(i * s ** g + 0.5) if s >= 0 else round(-abs(s) ** g * i - 0.5))
    return t

class Denoise3D:
    def __init__(self, luma, chroma, time, hq):
        ls, lt, cs = luma / 100, time / 100, chroma / 100
        ct = lt * cs / ls
        self.hq = hq
        self.t = [denoise3d_tables(v, hq) for v in (ls, lt, cs, ct)]
        self.prev = [None, None, None]
    def plane(self, k, src, S, T):
        h, w = src.shape
        src = src.tolist()
        out = [[0] * w for _ in range(h)]
        if self.hq:
            if self.prev[k] is None: self.prev[k] = [[v << 8 for v in r] for r in src]
            F = self.prev[k]
            lpm = lambda a, b, t: (b + t[((a - b + 0x10007FF) >> 12) & 8191]) & 0xFFFFFFFF
            line = [0] * w
            for y in range(h):
                for x in range(w):
                    s16 = src[y][x] << 16
                    if x == 0: A = s16
                    else: A = lpm(A, s16, S)
                    line[x] = A if y == 0 else lpm(line[x], A, S)
                    d = lpm(F[y][x] << 8, line[x], T)
                    F[y][x] = ((d + 0x1000007F) >> 8) & 0xFFFF
                    out[y][x] = ((d + 0x10007FFF) >> 16) & 0xFF
        else:
            if self.prev[k] is None: self.prev[k] = [[0] * w for _ in range(h)]
            P = self.prev[k]
            lp = lambda a, b, t: b + t[256 + a - b]
            line = [0] * w
            for y in range(h):
                for x in range(w):
                    if x == 0: A = src[y][0]
                    else: A = lp(A, src[y][x], S)
                    line[x] = A if y == 0 else lp(line[x], A, S)
                    out[y][x] = lp(P[y][x], line[x], T)
            self.prev[k] = [r[:] for r in out]
        return np.array(out, np.int64)
    def __call__(self, y, u, v):
        return (self.plane(0, y, self.t[0], self.t[1]), self.plane(1, u, self.t[2], self.t[3]),
                self.plane(2, v, self.t[2], self.t[3]))

def make(effect):
    """A function from one picture [y, u, v] to the expected picture, keeping state across frames."""
    kernels = {"LowPassFilter": ("low", "yuv"), "HighPassFilter": ("high", "yuv"), "SharpenFilter": ("sharp", "yuv"),
               "EdgeEnhanceFilter": ("enh", "yuv"), "LaplaceFilter": ("lap", "yuv"), "EdgeFindFilter": ("find", "yuv"),
               "ColorEmbossFilter": ("emboss", "yuv"), "MeanFilterY": ("mean", "y"), "MeanFilterUV": ("sharp", "uv")}
    if effect in kernels:
        kind, planes = kernels[effect]
        return lambda f: [kernel(p, kind) if "yuv"[i] in planes else p for i, p in enumerate(f)]
    if effect == "MedianBlockFilter":
        def mb(f):
            y = f[0].copy()
            for k in range(H // 2 - 2):
                y[2 * k + 1] = np.median(np.stack([y[2 * k], y[2 * k + 1], y[2 * k + 2]]), 0)
            return [y, f[1], f[2]]
        return mb
    if effect == "MedianCrossFilter":
        def mc(f):
            y = f[0].copy()
            for k in range(W // 2 - 2):
                y[:, 2 * k + 1] = np.median(np.stack([y[:, 2 * k], y[:, 2 * k + 1], y[:, 2 * k + 2]]), 0)
            return [y, f[1], f[2]]
        return mc
    if effect == "ChangeLRFilter": return lambda f: [p[:, ::-1] for p in f]
    if effect == "GrayScaleFilter": return lambda f: [f[0], np.full_like(f[1], 128), np.full_like(f[2], 128)]
    if effect == "InverseFilter": return lambda f: [255 - p for p in f]
    if effect == "AutoLevelFilter":
        st = {"g": 0, "n": 100}
        def al(f):
            y = f[0]
            if st["n"] > 10:
                p = (int((y < 35).sum()) + 1) * 100 // (W * H)
                st["g"] = min(max((st["g"] + (3 * (p // 2) + 192) // 4) // 2, 64), 128)
                st["n"] = 0
            else:
                st["n"] += 1
            g = st["g"]
            y = y if g == 64 else np.where(y * g >= 16384, 255, (y * g) >> 6)
            return [y, f[1], f[2]]
        return al
    if effect.startswith("Gamma:"):
        t = gamma_table(100 / int(effect[6:]))
        return lambda f: [t[f[0]], f[1], f[2]]
    if effect.startswith("RGBGamma:"):
        r, g, b = [int(x) / 100 for x in effect[9:].split(",")]
        ty, tu, tv = (gamma_table(1 / (0.299 * r + 0.587 * g + 0.114 * b)), gamma_table(1 / math.sqrt(b / g)),
                      gamma_table(1 / math.sqrt(r / g)))
        return lambda f: [ty[f[0]], tu[f[1]], tv[f[2]]]
    if effect.startswith("HueSat:"):
        hue, sat = [int(x) for x in effect[7:].split(",")]
        return lambda f: [f[0], *hue_sat(f[1], f[2], hue, sat)]
    if effect.startswith("GainOffset:"):
        gain, off = [int(x) for x in effect[11:].split(",")]
        return lambda f: [clamp(off + (((gain * f[0]) & 0xFFFF) >> 7)), f[1], f[2]]
    if effect.startswith("Levels:"):
        a = [int(x) for x in effect[7:].split(",")]
        return lambda f: list(levels(f[0], f[1], f[2], a[0], a[1], a[2], a[3], a[4], a[5], bool(a[6]), bool(a[7])))
    if effect.startswith("Offsets:"):
        lx, ly, cx, cy = [int(x) for x in effect[8:].split(",")]
        return lambda f: [shift_plane(f[0], lx, ly, 0), shift_plane(f[1], cx, cy, 128), shift_plane(f[2], cx, cy, 128)]
    if effect.startswith("Xsharpen:"):
        s, t = [int(x) for x in effect[9:].split(",")]
        return lambda f: [xsharpen(f[0], s, t), f[1], f[2]]
    if effect.startswith("Unsharpen:"):
        s = int(effect[10:])
        return lambda f: [unsharpen(f[0], s), f[1], f[2]]
    if effect.startswith("Msharpen:"):
        s, t, hq = [int(x) for x in effect[9:].split(",")]
        return lambda f: [msharpen(f[0], s, t, hq), f[1], f[2]]
    if effect.startswith("Soften:"):
        s = int(effect[7:])
        return lambda f: [soften(f[0], s), f[1], f[2]]
    if effect.startswith("Denoise:"):
        d = TemporalDenoise(int(effect[8:]))
        return lambda f: [d(f[0]), f[1], f[2]]
    if effect.startswith("Warpsharp:"):
        depth, thr = [int(x) for x in effect[10:].split(",")]
        return lambda f: [warpsharp(f[0], depth, thr), f[1], f[2]]
    if effect == "MotionBlur":
        st = {"n": 0, "prev": None}
        def mbl(f):
            st["n"] += 1
            cur = [p.copy() for p in f]
            out = f
            if st["n"] > 10:
                out = [(128 * q + 127 * p) >> 8 for p, q in zip(f, st["prev"])]
            if st["n"] > 1: st["prev"] = cur
            return out
        return mbl
    if effect.startswith("Denoise3D:"):
        l, c, t, hq = [int(x) for x in effect[10:].split(",")]
        d = Denoise3D(l, c, t, hq)
        return lambda f: list(d(*f))
    raise SystemExit("unknown effect " + effect)

inp, ours = frames(src_path), frames(ours_path)
n = min(len(inp), len(ours))
if limit: n = min(n, limit)
fx = make(name)
worst, count = 0, 0
for i in range(n):
    want = fx(inp[i])
    for a, b in zip(want, ours[i]):
        d = np.abs(np.asarray(a, np.int64) - b)
        worst, count = max(worst, int(d.max())), count + int((d > 0).sum())
print(json.dumps({"frames": n, "max": worst, "count": count}))
