"""Loudness, peaks, clipping and loop seams of rendered sounds.

Integrated loudness follows ITU-R BS.1770: the signal is K-weighted (a high
shelf of +4 dB above ~1.7 kHz and a high-pass at ~38 Hz, as two biquads that
sox applies), mean squares are taken over 400 ms blocks that overlap by 75 %,
blocks below -70 LUFS are dropped, then blocks more than 10 LU below the mean
of the rest. A full-scale 997 Hz sine reads -3.01 LUFS (one channel).

A clip shorter than one block (0.4 s) has no integrated loudness: its figure
is the K-weighted mean square over the whole clip (a momentary window the
length of the clip, ungated).

sox does the decoding and the filtering; Python only sums squares per 100 ms,
so measuring a few hundred files takes seconds.
"""
import array
import math
import operator
import subprocess
import sys

VERSION = "2"  # of the figures measure() gives: bump when they change
BLOCK = 0.4  # seconds
STEP = 0.1  # 75 % overlap
ABSOLUTE_GATE = -70.0  # LUFS
RELATIVE_GATE = -10.0  # LU
CLIP_LEVEL = 0.999  # |x| at or above this is a clipped sample
CLIP_RUN = 3  # this many in a row is clipping
# Headroom before the filters: the shelf lifts highs by 4 dB, and sox clips
# what goes over full scale between effects.
HEADROOM = 12.0
# The seam of a loop.
SEAM_STEP_WINDOW = 0.005  # seconds either side for the wave's sharpest turns
SEAM_STEP_RATIO = 2.0  # a turn across the seam this many times the sharpest near it is a click
SEAM_STEP_FLOOR = 0.001  # turns below -60 dBFS are inaudible, whatever the ratio
SEAM_STEP_LEVEL = 0.25  # nor is a turn under a quarter (-12 dB) of the RMS level around it
SEAM_RMS_WINDOW = 0.05  # seconds either side for the short-term level
SEAM_RMS_DB = 3.0  # a change of level across the seam beyond this is a jump
SEAM_RMS_FLOOR = -60.0  # dBFS: below this on both sides, there is nothing to hear


class MeasureError(Exception):
    pass


def k_weighting(rate):
    """The two K-weighting biquads for `rate`, as sox `biquad` arguments (b0 b1 b2 a0 a1 a2).

    Derived from the filters' analogue parameters, so that any rate gets the
    response BS.1770 gives for 48 kHz."""
    gain, f0, q = 3.999843853973347, 1681.974450955533, 0.7071752369554196
    k = math.tan(math.pi * min(f0, rate * 0.49) / rate)
    vh = 10 ** (gain / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    highpass = [1.0, -2.0, 1.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    return shelf, highpass


def _sox(args, what):
    done = subprocess.run(["sox", "-R"] + args, capture_output=True)
    if done.returncode != 0:
        raise MeasureError(f"{what}: sox failed: {done.stderr.decode('utf-8', 'replace').strip()[-200:]}")
    return done.stdout


def rate_of(path):
    done = subprocess.run(["sox", "--i", "-r", path], capture_output=True, text=True)
    try:
        return int(float(done.stdout.strip()))
    except ValueError:
        raise MeasureError(f"{path}: not a sound sox can read") from None


def decode(path, weighted=False):
    """(rate, samples as floats in -1..1, mono); K-weighted (and HEADROOM dB lower) when asked."""
    rate = rate_of(path)
    effects = []
    if weighted:
        shelf, highpass = k_weighting(rate)
        effects = ["gain", str(-HEADROOM), "biquad"] + [repr(c) for c in shelf] + ["biquad"] + [repr(c) for c in highpass]
    raw = _sox(["-D", path, "-t", "f32", "-c", "1", "-"] + effects, path)
    samples = array.array("f")
    samples.frombytes(raw[: len(raw) // 4 * 4])
    if sys.byteorder != "little":
        samples.byteswap()
    return rate, samples


def _energy(samples, start, end):
    part = samples[start:end]
    return sum(map(operator.mul, part, part))


def _lufs(mean_square):
    return -0.691 + 10 * math.log10(mean_square) if mean_square > 0 else -math.inf


def loudness_of(samples, rate, gain_db=0.0):
    """(figure in LUFS, how it was measured: 'integrated' or 'clip', momentary max in LUFS).

    `gain_db` is added to every figure (for samples measured with headroom)."""
    scale = 10 ** (gain_db / 10)
    step = max(1, round(STEP * rate))
    per_block = round(BLOCK / STEP)
    subs = [_energy(samples, i, i + step) * scale for i in range(0, len(samples) - step + 1, step)]
    if len(subs) < per_block:
        whole = _energy(samples, 0, len(samples)) * scale / max(1, len(samples))
        figure = _lufs(whole)
        return figure, "clip", figure
    size = step * per_block
    blocks = [sum(subs[i:i + per_block]) / size for i in range(len(subs) - per_block + 1)]
    momentary = _lufs(max(blocks))
    kept = [z for z in blocks if _lufs(z) > ABSOLUTE_GATE]
    if not kept:
        return -math.inf, "integrated", momentary
    gate = _lufs(sum(kept) / len(kept)) + RELATIVE_GATE
    kept = [z for z in kept if _lufs(z) > gate]
    return _lufs(sum(kept) / len(kept)), "integrated", momentary


def peak_db(samples):
    if not samples:
        return -math.inf
    peak = max(max(samples), -min(samples))
    return 20 * math.log10(peak) if peak > 0 else -math.inf


def clipped_run(samples):
    """(the longest run of samples at |x| >= CLIP_LEVEL, where it starts in seconds-free sample index)."""
    if not samples or max(max(samples), -min(samples)) < CLIP_LEVEL:
        return 0, None
    longest, where, run = 0, None, 0
    for i, x in enumerate(samples):
        if x >= CLIP_LEVEL or x <= -CLIP_LEVEL:
            run += 1
            if run > longest:
                longest, where = run, i - run + 1
        else:
            run = 0
    return longest, where


def _db(mean_square):
    return 10 * math.log10(mean_square) if mean_square > 0 else -math.inf


def seam(samples, rate):
    """How the end of a loop flows into its start.

    Each sample is foretold from the two before it (x[i-1] + (x[i-1] - x[i-2]));
    error: the largest miss of the two samples whose foretelling spans the seam;
    near: the largest miss within SEAM_STEP_WINDOW either side (not spanning it).
    A smooth wave, however steep, is foretold well, and a wave's own sharp turns
    (a filtered edge) have their like near them; a click stands out.
    before/after: the RMS level (dBFS) of SEAM_RMS_WINDOW before the end and
    after the start."""
    n = len(samples)
    w = max(3, round(SEAM_STEP_WINDOW * rate))
    if n < 2 * w + 2:
        raise MeasureError(f"a loop of {n} samples is too short to join")
    joined = list(samples[n - w:]) + list(samples[:w])  # the seam between joined[w-1] and joined[w]
    misses = [abs(joined[i] - 2 * joined[i - 1] + joined[i - 2]) for i in range(2, len(joined))]
    across = max(misses[w - 2], misses[w - 1])  # i = w and w + 1
    near = max(misses[:w - 2] + misses[w:])
    r = min(n // 2, max(1, round(SEAM_RMS_WINDOW * rate)))
    before = _db(_energy(samples, n - r, n) / r)
    after = _db(_energy(samples, 0, r) / r)
    levels = sorted(_energy(samples, i, i + r) / r for i in range(0, n - r + 1, r))
    local = math.sqrt((_energy(samples, n - r, n) + _energy(samples, 0, r)) / (2 * r))
    return {"step": abs(samples[0] - samples[-1]), "error": across, "near": near, "local": local,
            "before": before, "after": after, "median": _db(levels[len(levels) // 2])}


def seam_problem(s, steady):
    """Why the seam `s` (from seam()) is heard, or None.

    Every loop: the miss across the seam must not exceed SEAM_STEP_RATIO times
    the largest miss near it, unless it is below SEAM_STEP_FLOOR or below
    SEAM_STEP_LEVEL of the RMS level around the seam (where the sound itself
    covers it; a lossy codec's own small error at a file's ends), and the level must
    not fall by more than SEAM_RMS_DB (a sound cut off). A `steady` loop (a bed
    of ambience) must not rise by more either, nor dip at the seam more than that under
    its median level over SEAM_RMS_WINDOW (a bed faded out and in again); music may
    start its bar on a beat."""
    if (s["error"] > SEAM_STEP_FLOOR and s["error"] > SEAM_STEP_LEVEL * s["local"]
            and s["error"] > SEAM_STEP_RATIO * s["near"]):
        ratio = s["error"] / s["near"] if s["near"] > 0 else math.inf
        return (f"the seam jumps by {s['step']:.4f} ({ratio:.1f}x the wave's sharpest turn near it, "
                f"at most {SEAM_STEP_RATIO:g}x; {s['error'] / s['local']:.2f} of the level around it, "
                f"at most {SEAM_STEP_LEVEL:g})")
    if max(s["before"], s["after"]) > SEAM_RMS_FLOOR:
        change = s["after"] - s["before"]
        if change < -SEAM_RMS_DB or (steady and change > SEAM_RMS_DB):
            return (f"the level across the seam changes by {change:+.1f} dB "
                    f"({s['before']:.1f} to {s['after']:.1f} dBFS over {SEAM_RMS_WINDOW * 1000:.0f} ms; at most {SEAM_RMS_DB:g} dB)")
    if steady and s["median"] > SEAM_RMS_FLOOR and min(s["before"], s["after"]) < s["median"] - SEAM_RMS_DB:
        return (f"the level dips at the seam ({s['before']:.1f} and {s['after']:.1f} dBFS either side, "
                f"{s['median']:.1f} dBFS typical; at most {SEAM_RMS_DB:g} dB under)")
    return None


def measure(path, loop=False):
    """All figures of one sound file (a dict), for the checks and the report."""
    rate, weighted = decode(path, weighted=True)
    figure, how, momentary = loudness_of(weighted, rate, HEADROOM)
    _rate, plain = decode(path)
    longest, where = clipped_run(plain)
    found = {"loudness": figure, "measure": how, "momentary": momentary, "peak": peak_db(plain),
             "clipped": longest, "clipped_at": None if where is None else round(where / rate, 3),
             "seconds": len(plain) / rate}
    if loop:
        found["seam"] = seam(plain, rate)
    return found


if __name__ == "__main__":
    for name in sys.argv[1:]:
        m = measure(name, loop=True)
        print(f"{name}: {m['loudness']:.1f} LUFS ({m['measure']}), peak {m['peak']:.1f} dBFS, "
              f"clipped run {m['clipped']}, seam {m['seam']}")
