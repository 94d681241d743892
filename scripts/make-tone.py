#!/usr/bin/env python3
"""Writes data/MySine.wav: the warning tone before each stimulus, a 150 ms
1 kHz sine with 10 ms raised-cosine edges (no click), 44.1 kHz, 16-bit mono."""
import math
import struct
import sys
import wave
from pathlib import Path

out = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data" / "MySine.wav")
rate, freq, dur, edge, amp = 44100, 1000.0, 0.150, 0.010, 0.5
n, ne = int(rate * dur), int(rate * edge)
frames = bytearray()
for i in range(n):
    g = 1.0
    if i < ne:
        g = 0.5 - 0.5 * math.cos(math.pi * i / ne)
    elif i >= n - ne:
        g = 0.5 - 0.5 * math.cos(math.pi * (n - 1 - i) / ne)
    frames += struct.pack("<h", int(round(32767 * amp * g * math.sin(2 * math.pi * freq * i / rate))))
with wave.open(str(out), "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(bytes(frames))
