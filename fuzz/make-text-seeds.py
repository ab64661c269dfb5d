#!/usr/bin/env python3
"""Seeds for the text-reader fuzz targets: the crafted inputs whose cost once grew faster than
their length (lists on one line, lists without titles, many times on one line, deep braces).
Usage: fuzz/make-text-seeds.py DIR  -> DIR/<target>/seed-N"""
import os
import sys


def seeds():
    n = 2000
    yield 'zuv_fuzz_playlist_asx', '<asx version="3.0">' + ''.join(
        f'<entry><title>t{i}</title><ref href="http://h/{i}.mp3"/></entry>' for i in range(n)) + '</asx>'
    yield 'zuv_fuzz_playlist_asx', '<ASX>\n<ENTRY>\n<TITLE>x</TITLE>\n<REF HREF=\n"clips/b.wmv"/>\n</ENTRY>\n</ASX>\n'
    yield 'zuv_fuzz_playlist_pls', '[playlist]\n' + ''.join(f'File{i + 1}={i}.mp3\n' for i in range(n)) + f'NumberOfEntries={n}\n'
    yield 'zuv_fuzz_playlist', 'GFILE "a.wav" WAVE\n' + ''.join(
        f'  TRACK {i + 1} AUDIO\n    INDEX 01 {i // 4500}:{i // 75 % 60}:{i % 75}\n' for i in range(n))
    yield 'zuv_fuzz_convertlrc', ''.join(f'[{i // 6000:02d}:{i // 100 % 60:02d}.{i % 100:02d}]' for i in range(n)) + 'x' * 5000 + '\n'
    yield 'zuv_fuzz_convertlrc', '[00:01.00]<00:01.00>a <00:02.50>b\n[00:03.00][00:04.00]c\n'
    yield 'zuv_fuzz_convertsubviewer', '[SUBTITLE]\n00:00:01.00,00:00:02.00\n' + ''.join(f'line {i}[br]\n' for i in range(n)) + '\n'
    yield 'zuv_fuzz_converttagblocks', '1\n00:00:01,000 --> 00:00:02,000\n' + '{' * 20000 + '}' * 20000 + '\n\n'
    # The URL probe: a flags byte (1 Content-Length sent, 2 information answer), the length of
    # the raw headers, the headers, the body.
    headers = 'Content-Type: audio/x-mpegurl\r\nicy-br: 128\r\n'
    yield 'zuv_fuzz_url_probe', '\x01' + chr(len(headers)) + headers + '#EXTINF:1,a\nhttp://h/a.mp3\n'
    yield 'zuv_fuzz_url_probe', '\x00\x00' + 'http://h/list.pls'
    yield 'zuv_fuzz_url_probe', '\x00\x00' + '[Reference]\r\nRef1=http://h/a.asf\r\n' + 'ICY 200 OK OggS ' * 500
    yield 'zuv_fuzz_url_probe', '\x02\x00' + 'status=ok&url_encoded_fmt_stream_map=url%3Dhttp%253A%252F%252Fh%252Fv.mp4%26type%3Dvideo%252Fmp4'
    yield 'zuv_fuzz_url_probe', '\x02\x00' + 'status=fail&reason=%ED%95%9C+x'
    yield 'zuv_fuzz_converttagblocks', '#d { font: x; }\na: d {\n time { start: 1s; stop: 2s; }\n @ { hello \\n world }\n}\n'


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    counts = {}
    for target, text in seeds():
        folder = os.path.join(sys.argv[1], target)
        os.makedirs(folder, exist_ok=True)
        counts[target] = counts.get(target, 0) + 1
        with open(os.path.join(folder, f'seed-{counts[target]}'), 'w') as f:
            f.write(text)


main()
