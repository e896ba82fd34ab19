#!/usr/bin/env python3
"""Synthesises the table's background music, a gentle 48-second loop in F major, and encodes it.

    python3 assets/music/make_bg1.py [OUT.mp3]

Writes OUT.mp3 (default: bg1.mp3 beside this script) through `lame`. Only the standard library is
used. Every voice is rendered into one circular buffer, so notes and echoes that ring past the end
fold back onto the start and the loop has no seam.
"""
import array
import math
import os
import subprocess
import sys
import tempfile
import wave

RATE = 32000
BPM = 80
BEAT = 60.0 / BPM
BAR = 4 * BEAT

# One chord per bar: pad voicing (MIDI numbers) and bass root.
CHORDS = [
    ((57, 60, 65), 41), ((57, 62, 65), 38), ((58, 62, 65), 34), ((55, 60, 64), 36),
    ((57, 60, 65), 41), ((57, 60, 64), 33), ((58, 62, 65), 34), ((55, 60, 64), 36),
    ((57, 62, 65), 38), ((58, 62, 65), 34), ((57, 60, 65), 41), ((55, 60, 64), 36),
    ((57, 62, 65), 38), ((58, 62, 65), 34), ((55, 58, 62), 31), ((55, 60, 64), 36),
]

# The tune: per bar, (start beat, length in beats, MIDI note).
A4, BB4, C5, D5, E5, F5, G5, A5, F4, G4 = 69, 70, 72, 74, 76, 77, 79, 81, 65, 67
MELODY = [
    [(0, 1, A4), (1, 1, C5), (2, 1.5, F5), (3.5, 0.5, E5)],
    [(0, 2, D5), (2, 1, C5), (3, 1, A4)],
    [(0, 1, BB4), (1, 1, D5), (2, 1, F5), (3, 1, D5)],
    [(0, 1.5, C5), (1.5, 0.5, BB4), (2, 1, A4), (3, 1, G4)],
    [(0, 1, A4), (1, 1, C5), (2, 1, F5), (3, 1, G5)],
    [(0, 2, E5), (2, 1, C5), (3, 1, E5)],
    [(0, 1.5, D5), (1.5, 0.5, C5), (2, 1, BB4), (3, 1, D5)],
    [(0, 3, C5)],
    [(0, 1, F5), (1, 1, E5), (2, 1, D5), (3, 1, A4)],
    [(0, 1.5, BB4), (1.5, 0.5, C5), (2, 2, D5)],
    [(0, 1, C5), (1, 1, A4), (2, 1, F4), (3, 1, A4)],
    [(0, 2, G4), (2, 1, E5), (3, 1, C5)],
    [(0, 1, D5), (1, 1, F5), (2, 1.5, A5), (3.5, 0.5, G5)],
    [(0, 1, F5), (1, 1, D5), (2, 2, BB4)],
    [(0, 1, G4), (1, 1, BB4), (2, 1, D5), (3, 1, C5)],
    [(0, 2, C5), (2, 1, E5), (3, 1, G4)],
]

TABLE_SIZE = 4096


def wavetable(partials):
    table = [sum(a * math.sin(2 * math.pi * k * i / TABLE_SIZE) for k, a in partials) for i in range(TABLE_SIZE)]
    peak = max(abs(v) for v in table)
    return [v / peak for v in table]


PAD = wavetable([(1, 1.0), (2, 0.35), (3, 0.12), (4, 0.05)])
PLUCK = wavetable([(1, 1.0), (2, 0.25), (3, 0.06)])
BASS = wavetable([(1, 1.0), (2, 0.3)])


def freq(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


def add_note(buf, table, note, start, length, gain, attack, release, decay=0.0, detune=1.0):
    """Adds one note to the circular buffer: attack, optional exponential decay, release tail."""
    n = len(buf)
    first = int(start * RATE)
    total = int((length + release) * RATE)
    step = freq(note) * detune * TABLE_SIZE / RATE
    a = max(1, int(attack * RATE))
    held = int(length * RATE)
    r = max(1, int(release * RATE))
    k = -decay / RATE
    phase = 0.0
    for i in range(total):
        if i < a:
            env = i / a
        elif i < held:
            env = 1.0
        else:
            env = max(0.0, 1.0 - (i - held) / r)
        if decay:
            env *= math.exp(k * i)
        buf[(first + i) % n] += gain * env * table[int(phase) & (TABLE_SIZE - 1)]
        phase += step


def echo(buf, delay, feedback, passes=2):
    """A soft circular echo; two passes around the loop let the feedback settle across the seam."""
    n = len(buf)
    d = int(delay * RATE)
    wet = array.array("d", bytes(8 * n))
    for _ in range(passes):
        for i in range(n):
            wet[i] = buf[i - d] * feedback + wet[i - d] * feedback
    for i in range(n):
        buf[i] += wet[i]


def render():
    n = int(len(CHORDS) * BAR * RATE)
    buf = array.array("d", bytes(8 * n))
    for bar, ((p1, p2, p3), root) in enumerate(CHORDS):
        t0 = bar * BAR
        for note in (p1, p2, p3):
            add_note(buf, PAD, note, t0, BAR, 0.07, 0.8, 1.2, detune=1.0015)
            add_note(buf, PAD, note, t0, BAR, 0.07, 0.8, 1.2, detune=0.9985)
        for beat in (0, 2):
            add_note(buf, BASS, root, t0 + beat * BEAT, 1.8 * BEAT, 0.22, 0.02, 0.3, decay=1.2)
        arp = (p1 + 12, p2 + 12, p3 + 12, p2 + 12)
        for k in range(8):
            add_note(buf, PLUCK, arp[k % 4], t0 + k * BEAT / 2, BEAT / 2, 0.045, 0.005, 0.4, decay=4.0)
        for beat, length, note in MELODY[bar]:
            add_note(buf, PLUCK, note, t0 + beat * BEAT, length * BEAT, 0.2, 0.01, 0.6, decay=1.6)
    echo(buf, BEAT * 0.75, 0.28)
    peak = max(abs(v) for v in buf)
    return [v * 0.8 / peak for v in buf]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "bg1.mp3")
    samples = render()
    with tempfile.TemporaryDirectory() as tmp:
        wav_path = os.path.join(tmp, "bg1.wav")
        with wave.open(wav_path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(array.array("h", (int(v * 32767) for v in samples)).tobytes())
        subprocess.run(["lame", "--quiet", "-V", "5", "-m", "m", wav_path, out], check=True)
    print(f"{out}: {len(samples) / RATE:.1f} s")


if __name__ == "__main__":
    main()
