#!/usr/bin/env python3
"""Writes a shader source as the zlib-compressed byte list the presenters inflate.

Usage: scripts/pack-shader.py video/presenters/shaders/Resizers.hlsl > video/presenters/shaders/Resizers.inc
"""
import sys
import zlib

data = zlib.compress(open(sys.argv[1], 'rb').read(), 9)
print('// The resizer shaders (Resizers.hlsl), zlib-compressed; made with scripts/pack-shader.py.')
for i in range(0, len(data), 20):
    print('    ' + ', '.join('0x%02X' % b for b in data[i:i + 20]) + ',')
