#!/usr/bin/env python3
"""Plain reference parsers for the text-reader benchmark: FORMAT FILE -> "entries seconds".
Each reads the file the simple way a script would (whole text, regular expressions), and
times only the parse."""
import re
import sys
import time


def asx(text):
    out = []
    for entry in re.findall(r'<entry>(.*?)</entry>', text, re.S | re.I):
        title = re.search(r'<title>(.*?)</title>', entry, re.S | re.I)
        for href in re.findall(r'<ref\s+href\s*=\s*"([^"]*)"', entry, re.I):
            out.append((href, title.group(1) if title else ''))
    return out


def pls(text):
    files, titles = {}, {}
    for line in text.splitlines():
        key, _, value = line.partition('=')
        m = re.fullmatch(r'(File|Title)(\d+)', key.strip(), re.I)
        if m:
            (files if m.group(1).lower() == 'file' else titles)[int(m.group(2))] = value.strip()
    return [(files[n], titles.get(n, '')) for n in sorted(files)]


def m3u(text):
    out, title = [], ''
    for line in text.splitlines():
        line = line.strip()
        if line.startswith('#EXTINF'):
            title = line.partition(',')[2]
        elif line and not line.startswith('#'):
            out.append((line, title))
            title = ''
    return out


def srt(text):
    out = []
    for block in re.split(r'\n\s*\n', text):
        m = re.search(r'(\d+):(\d+):(\d+),(\d+)\s*-->\s*(\d+):(\d+):(\d+),(\d+)\n(.*)', block, re.S)
        if m:
            g = [int(x) for x in m.groups()[:8]]
            out.append(((g[0] * 3600 + g[1] * 60 + g[2]) * 1000 + g[3], (g[4] * 3600 + g[5] * 60 + g[6]) * 1000 + g[7], m.group(9)))
    return out


def microdvd(text):
    return [(int(a) * 40, int(b) * 40, t) for a, b, t in re.findall(r'^\{(\d+)\}\{(\d+)\}(.*)$', text, re.M)]


def lrc(text):
    out = []
    for line in text.splitlines():
        tags = re.findall(r'\[(\d+):(\d+(?:\.\d+)?)\]', line)
        words = re.sub(r'\[\d+:\d+(?:\.\d+)?\]', '', line)
        out.extend(((int(m) * 60 + float(s)) * 1000, words) for m, s in tags)
    return out


def sami(text):
    return re.findall(r'<SYNC Start=(\d+)><P Class=(\w+)>([^<\n]*)', text, re.I)


PARSERS = {'asx': asx, 'pls': pls, 'm3u': m3u, 'srt': srt, 'microdvd': microdvd, 'lrc': lrc, 'sami': sami}

if __name__ == '__main__':
    with open(sys.argv[2], encoding='utf-8') as f:
        text = f.read()
    start = time.perf_counter()
    entries = PARSERS[sys.argv[1]](text)
    print(len(entries), time.perf_counter() - start)
