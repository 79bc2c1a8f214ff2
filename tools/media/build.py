#!/usr/bin/env python3
"""Renders the bundled adventure's media from their committed sources.

    media/<kind>/<group>/.../NAME.svg    -> content/media/<kind>/<group>/.../NAME.png   (rsvg-convert, pngquant)
    media/<kind>/<group>/.../NAME.sox    -> .wav or .ogg                                (sox)
    media/<kind>/<group>/.../NAME.score  -> .ogg or .wav                                (fluidsynth, sox)
    content/assets/<group>/...Lines.json -> content/media/voices/<group>/CLIP.ogg, CLIP@en.ogg
                                                                   (festival or espeak-ng, sox)

Each output is kept with the hash of what made it (its source, the speaker of
a line, this driver's recipe version) in content/media/.hashes.json, so a run
with nothing changed does nothing; outputs whose source is gone are removed.
Formats are in docs/media.md.

    tools/media/build.py [--force] [-j N] [--quiet]
"""
import argparse
import concurrent.futures
import fcntl
import hashlib
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import loudness  # noqa: E402
import score  # noqa: E402
import voices  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RECIPE = "9"  # bump when a rendering step changes in a way the settings below do not show
SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 22050
# Every sound is levelled to its category's integrated loudness (LUFS, BS.1770).
# Voices stand clearly above the music (7 LU), effects between, ambience under all.
TARGETS = {"voices": -16.0, "music": -23.0, "effects": -20.0, "ambience": -28.0}
TOLERANCE = 1.5  # LU either side of the target that a finished sound may miss by
PEAK_CEILING = -1.0  # dBFS: no sample of a finished sound above this
LIMIT_AT = -2.0  # dBFS: the limiter's threshold, under the ceiling for the codec's overshoot
# Bump when the levelling or the checks change what a sound render writes.
LEVELLING = "1"
# Vorbis quality (sox -C): speech needs less than music and effects.
OGG_QUALITY = {"music": "2", "sound": "2", "voice": "-1"}
# Speech keeps all it needs below 8 kHz.
VOICE_RATE = 16000
PNGQUANT = ["--quality", "70-100", "--speed", "1", "--strip"]
# Repeatable: sox seeds its noise and dither with a fixed number, so the same
# source gives the same file on every machine.
SOX = ["sox", "-R"]
TOOLS = {
    "svg": ["rsvg-convert", "pngquant"],
    "sox": ["sox"],
    "score": ["fluidsynth", "sox"],
    "line": ["sox"],
}


class MediaError(Exception):
    pass


def run(command, what):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        detail = (done.stderr or done.stdout).strip().splitlines()[-3:]
        raise MediaError(f"{what}: {shlex.join(command[:2])} failed: " + " / ".join(detail))
    # sox goes on when a step goes over full scale, and says so: that is clipping.
    clipped = [line for line in done.stderr.splitlines() if command[0] == "sox" and "clipped" in line]
    if clipped:
        raise MediaError(f"{what}: sox clipped: {clipped[0].strip()} (lower a 'gain' before that step)")
    return done


def publish(temporary, output):
    os.makedirs(os.path.dirname(output), exist_ok=True)
    os.replace(temporary, output)


# ---- the jobs: each is (output, hash, kind, source, extra)

def digest(*parts):
    h = hashlib.sha256(RECIPE.encode())
    for part in parts:
        h.update(b"\0")
        h.update(part if isinstance(part, bytes) else part.encode())
    return h.hexdigest()[:20]


def options_of(text, names):
    """The directive lines (`name value`, or a lone `loop`) of a recipe or score."""
    found = {}
    for raw in text.splitlines():
        words = score.strip_comment(raw).split()
        if len(words) == 2 and words[0] in names:
            found[words[0]] = words[1]
        elif words == ["loop"] and "loop" in names:
            found["loop"] = "yes"
    return found


def category_of(path, named):
    """`music` for media/music, `effects` for the rest of media/sounds, unless the source names one
    (`category ambience`); voices are the spoken lines' own."""
    if named is None:
        return "music" if os.sep + "music" + os.sep in path else "effects"
    if named not in TARGETS or named == "voices":
        raise MediaError(f"{path}: category '{named}' (music, effects or ambience expected)")
    return named


def discover(src, content, out):
    jobs = []
    problems = []
    for folder, _dirs, files in os.walk(src):
        for file in sorted(files):
            path = os.path.join(folder, file)
            rel = os.path.relpath(path, src)
            stem, ext = os.path.splitext(rel)
            data = open(path, "rb").read()
            if ext == ".svg":
                jobs.append((os.path.join(out, stem + ".png"), digest("svg", " ".join(PNGQUANT), data),
                             "svg", path, None))
            elif ext in (".sox", ".score"):
                text = data.decode("utf-8", "replace")
                fmt = options_of(text, ("format",)).get("format", "ogg" if ext == ".score" else "wav")
                if fmt not in ("ogg", "wav"):
                    problems.append(f"{path}: format '{fmt}' (ogg or wav expected)")
                    continue
                kind = ext[1:]
                options = options_of(text, ("category", "loop"))
                try:
                    category = category_of(path, options.get("category"))
                except MediaError as e:
                    problems.append(str(e))
                    continue
                sound = {"format": fmt, "category": category, "loop": "loop" in options}
                # What else shapes the output: the rate, the Vorbis quality, the sound font, the levelling.
                settings = (f"{RATE} {OGG_QUALITY[quality_of(path)]} {SOUND_FONT if kind == 'score' else ''}"
                            f" {LEVELLING} {TARGETS[category]} {LIMIT_AT}")
                jobs.append((os.path.join(out, f"{stem}.{fmt}"), digest(kind, settings, data), kind, path, sound))
            elif file.lower() != "readme.md":
                problems.append(f"{path}: not a media source (.svg, .sox or .score expected)")
    assets = os.path.join(content, "assets")
    for folder, _dirs, files in os.walk(assets):
        for file in sorted(files):
            if not file.endswith(".json"):
                continue
            path = os.path.join(folder, file)
            try:
                table = json.load(open(path, encoding="utf-8"))
            except (OSError, ValueError) as e:
                problems.append(f"{path}: not readable JSON ({e})")
                continue
            if not isinstance(table, dict) or table.get("type") != "Lines":
                continue
            group = os.path.relpath(folder, assets).split(os.sep)[0]
            jobs += line_jobs(path, table, os.path.join(out, "voices", group), problems)
    return jobs, problems


def line_jobs(path, table, folder, problems):
    jobs = []
    default = table.get("voice", "narrator")
    lines = table.get("lines")
    if not isinstance(lines, list):
        problems.append(f"{path}: 'lines' must be a list")
        return jobs
    for i, line in enumerate(lines):
        where = f"{path}: lines[{i}]"
        if not isinstance(line, dict) or not isinstance(line.get("clip"), str) or not line.get("clip"):
            problems.append(f"{where}: a line needs a 'clip' name")
            continue
        voice = line.get("voice", default)
        if voice not in voices.VOICES:
            problems.append(f"{where}: unknown voice '{voice}' (one of {', '.join(voices.VOICES)})")
            continue
        for language, suffix in (("cs", ""), ("en", "@en")):
            text = line.get(language)
            if not isinstance(text, str) or not text.strip():
                if language == "cs":
                    problems.append(f"{where}: the line '{line['clip']}' has no Czech text ('cs')")
                continue
            profile = (json.dumps(voices.VOICES[voice][language]) + f" {VOICE_RATE} {OGG_QUALITY['voice']}"
                       + f" {LEVELLING} {TARGETS['voices']} {LIMIT_AT}")
            output = os.path.join(folder, line["clip"] + suffix + ".ogg")
            jobs.append((output, digest("line", language, profile, text), "line", path, (voice, language, text)))
    return jobs


# ---- rendering

def render(job, scratch):
    output, _hash, kind, source, extra = job
    # A folder of its own: outputs of two folders may share a file name.
    scratch = tempfile.mkdtemp(dir=scratch)
    temporary = os.path.join(scratch, os.path.basename(output))
    if kind == "svg":
        # A palette of up to 256 colours (with alpha) makes flat art a third of the size.
        full = temporary + ".full.png"
        run(["rsvg-convert", "-f", "png", "-o", full, source], source)
        done = subprocess.run(["pngquant"] + PNGQUANT + ["--force", "-o", temporary, full], capture_output=True)
        if done.returncode != 0:  # 99: the palette would spoil it; keep every colour
            os.replace(full, temporary)
        figures = None
    elif kind == "sox":
        figures = render_sox(source, temporary, extra, scratch)
    elif kind == "score":
        figures = render_score(source, temporary, extra, scratch)
    else:
        figures = render_line(source, temporary, extra, scratch)
    publish(temporary, output)
    return figures


def sound_of(job):
    """The category and loop of a sound job ({format, category, loop}), or None for a picture."""
    _output, _hash, kind, _source, extra = job
    if kind in ("sox", "score"):
        return extra
    if kind == "line":
        return {"format": "ogg", "category": "voices", "loop": False}
    return None


def quality_of(source):
    return "music" if os.sep + "music" + os.sep in source else "sound"


def samples_of(path, what):
    try:
        return int(run(["sox", "--i", "-s", path], what).stdout.strip())
    except ValueError:
        raise MediaError(f"{what}: sox cannot count the samples of {path}") from None


def fold(what, pre, seconds, rate):
    """A loop `seconds` long: what sounds after that (a note's ring, a bed's fade-out) is mixed onto
    the start, so that the end flows into the start as the music would have gone on."""
    n = round(float(seconds) * int(rate))
    total = samples_of(pre, what)
    head, tail, joined = pre + ".head.wav", pre + ".tail.wav", pre + ".loop.wav"
    run(SOX + [pre, head, "pad", "0", f"{n}s", "trim", "0", f"{n}s"], what)
    if total <= n:
        return head
    # What would ring on past a second time round fades out before it.
    run(SOX + [pre, tail, "trim", f"{n}s", "trim", "0", f"{n}s", "fade", "t", "0", f"{min(n, total - n)}s",
               f"{max(1, min(n, total - n) // 4)}s"], what)
    run(SOX + ["-m", "-v", "1", head, "-v", "1", tail, joined, "norm", "-6"], what)
    return joined


def finish(what, raw, output, sound, quality, rate, effects=(), loop_length=None):
    """Makes the mono output of `raw` at `rate`: effects, the loop folded, levelled to the
    category's loudness and checked. Returns the output's figures (loudness.measure)."""
    pre = output + ".pre.wav"
    # Float and 6 dB under full scale: room for every later step.
    run(SOX + [raw, "-r", str(rate), "-c", "1", "-e", "floating-point", "-b", "32", pre] + list(effects)
        + ["norm", "-6"], what)
    if loop_length:
        pre = fold(what, pre, loop_length, rate)
    target = TARGETS[sound["category"]]
    rate_, weighted = loudness.decode(pre, weighted=True)
    figure, _how, _momentary = loudness.loudness_of(weighted, rate_, loudness.HEADROOM)
    if figure == float("-inf"):
        raise MediaError(f"{what}: the sound is silent")
    peak = loudness.peak_db(loudness.decode(pre)[1])
    gain, limit = target - figure, LIMIT_AT
    encoding = ["-C", str(quality)] if sound["format"] == "ogg" else ["-b", "16"]
    # The limiter's threshold and the gain are set from the measure and tried again once or
    # twice: limiting lowers the loudness a little, the codec may overshoot a little.
    for _attempt in range(5):
        steps = []
        if peak + gain > limit:
            steps = limiter(limit - gain)
        try:
            run(SOX + [pre, "-c", "1"] + encoding + [output] + steps + ["gain", f"{gain:.3f}"], what)
        except MediaError:
            if "clipped" not in str(sys.exc_info()[1]):
                raise
            # the checks below name it if the next try does not mend it
        found = loudness.measure(output, sound["loop"])
        miss = target - found["loudness"]
        over = found["peak"] - PEAK_CEILING
        if abs(miss) <= 0.25 and over <= 0:
            break
        gain += miss
        if over > 0:
            limit -= over + 0.5
    problems = check(found, sound)
    if problems:
        raise MediaError(f"{what}: " + "; ".join(problems))
    return found


def limiter(threshold):
    """sox effects that hold peaks at `threshold` dBFS: a compressor that acts at once (sox's
    compand with no attack follows each peak exactly) and lets go gently."""
    t = f"{threshold:.2f}"
    return ["compand", "0,0.1", f"-90,-90,{t},{t},0,{t}", "0", "-90"]


def check(found, sound):
    """What is wrong with a finished sound's figures (empty when nothing)."""
    problems = []
    category = sound["category"]
    target = TARGETS[category]
    how = "integrated" if found["measure"] == "integrated" else "over the whole clip (shorter than 0.4 s)"
    if not abs(found["loudness"] - target) <= TOLERANCE:
        problems.append(f"loudness {found['loudness']:.1f} LUFS {how}, the {category} target is "
                        f"{target:g} +/- {TOLERANCE:g}")
    if found["peak"] > PEAK_CEILING:
        problems.append(f"peak {found['peak']:.2f} dBFS (at most {PEAK_CEILING:g})")
    if found["clipped"] >= loudness.CLIP_RUN:
        problems.append(f"{found['clipped']} clipped samples in a row at {found['clipped_at']} s")
    if sound["loop"] and "seam" in found:
        seam = loudness.seam_problem(found["seam"], steady=category == "ambience")
        if seam:
            problems.append("loop: " + seam)
    return problems


def render_sox(source, output, sound, scratch):
    text = open(source, encoding="utf-8").read()
    segments = []
    settings = {"rate": str(RATE), "quality": OGG_QUALITY[quality_of(source)]}
    settings.update(options_of(text, ("rate", "quality", "length")))
    mix = any(score.strip_comment(raw).split() == ["mix"] for raw in text.splitlines())
    for number, raw in enumerate(text.splitlines(), 1):
        line = score.strip_comment(raw)
        if not line:
            continue
        try:
            words = shlex.split(line)
        except ValueError as e:
            raise MediaError(f"{source}:{number}: {e}") from None
        if words[0] == "norm" and len(words) == 2:
            raise MediaError(f"{source}:{number}: 'norm' is no longer read: every sound is levelled to its "
                             "category's loudness (docs/media.md)")
        if words in (["mix"], ["loop"]) or (words[0] in DIRECTIVES and len(words) == 2):
            continue
        segment = os.path.join(scratch, f"{os.path.basename(output)}.{number}.wav")
        run(SOX + ["-n", "-r", settings["rate"], "-b", "16", "-c", "1", segment] + words, f"{source}:{number}")
        segments.append(segment)
    if not segments:
        raise MediaError(f"{source}: no segment lines")
    joined = segments[0]
    if len(segments) > 1:
        joined = os.path.join(scratch, os.path.basename(output) + ".joined.wav")
        run(SOX + (["-m"] if mix else []) + segments + [joined], source)
    if "length" in settings and not sound["loop"]:
        raise MediaError(f"{source}: 'length' is for loops (with 'loop')")
    return finish(source, joined, output, sound, settings["quality"], settings["rate"],
                  loop_length=settings.get("length"))


DIRECTIVES = ("rate", "format", "quality", "category", "length")


def render_score(source, output, sound, scratch):
    text = open(source, encoding="utf-8").read()
    try:
        tempo, tracks, options = score.parse(text, source)
    except score.ScoreError as e:
        raise MediaError(str(e)) from None
    mid = os.path.join(scratch, os.path.basename(output) + ".mid")
    with open(mid, "wb") as f:
        f.write(score.midi(tempo, tracks))
    wav = os.path.join(scratch, os.path.basename(output) + ".synth.wav")
    run(["fluidsynth", "-ni", "-q", "-g", "0.6", "-r", str(RATE), "-T", "wav", "-F", wav, SOUND_FONT, mid], source)
    loop_length = None
    if sound["loop"]:
        if "length" not in options:
            raise MediaError(f"{source}: a loop needs its 'length' (the exact length of its bars)")
        loop_length = options["length"]
        effects = []
    elif "length" in options:
        seconds = float(options["length"])
        effects = ["pad", "0", str(seconds), "trim", "0", str(seconds)]
    else:
        seconds = score.end_seconds(tempo, tracks) + float(options.get("tail", "1"))
        effects = ["pad", "0", "2", "trim", "0", f"{seconds:.4f}", "fade", "t", "0", "0", "0.05"]
    quality = options.get("quality", OGG_QUALITY[quality_of(source)])
    return finish(source, wav, output, sound, quality, RATE, effects, loop_length)


def render_line(source, output, extra, scratch):
    voice, language, text = extra
    engine = voices.VOICES[voice][language][0]
    encoding = "utf-8" if engine == voices.ESPEAK else voices.ENCODING[language]
    base = os.path.join(scratch, os.path.basename(output))
    text_file = base + ".txt"
    with open(text_file, "wb") as f:
        f.write(text.strip().encode(encoding, "replace") + b"\n")
    said = base + ".said.wav"
    what = f"{source}: '{text}'"
    run(voices.speak_command(voice, language, text_file, said), what)
    if not os.path.exists(said) or os.path.getsize(said) <= 44:
        # festival says nothing and exits 0 when the voice's package is missing
        name = voices.VOICES[voice][language][1]
        raise MediaError(f"{source}: '{text}': the {engine} voice '{name}' (speaker '{voice}') made no sound; "
                         "is its package installed? (scripts/lib.sh MEDIA_PACKAGES)")
    # Room first: the speaker's pitch and colour may lift peaks over full scale.
    effects = ["gain", "-n", "-9"] + voices.shape_effects(voice, language)
    # Trim the silence at both ends, leave a breath around the line.
    effects += ["silence", "1", "0.02", "0.3%", "reverse", "silence", "1", "0.02", "0.3%", "reverse",
                "pad", "0.05", "0.15"]
    sound = {"format": "ogg", "category": "voices", "loop": False}
    return finish(what, said, output, sound, OGG_QUALITY["voice"], VOICE_RATE, effects)


# ---- the checks over every sound

def figure_key(job):
    """What the kept figures of a sound were measured from: its render and the measure."""
    return f"{job[1]} {loudness.VERSION}"


def check_all(jobs, out, stamps, figures, workers):
    """Checks every finished sound (measuring those without figures of their present render)."""
    sounds = [(os.path.relpath(j[0], out), j) for j in jobs if sound_of(j) is not None]
    sounds = [(rel, j) for rel, j in sounds if stamps.get(rel) == j[1] and os.path.exists(j[0])]
    stale = [(rel, j) for rel, j in sounds if figures.get(rel, {}).get("hash") != figure_key(j)]

    def one(item):
        rel, job = item
        try:
            return rel, dict(loudness.measure(job[0], sound_of(job)["loop"]), hash=figure_key(job)), None
        except loudness.MeasureError as e:
            return rel, None, str(e)

    problems = []
    with concurrent.futures.ThreadPoolExecutor(max(1, workers)) as pool:
        for rel, found, error in pool.map(one, stale):
            if error:
                problems.append(error)
                figures.pop(rel, None)
            else:
                figures[rel] = found
    for rel, job in sounds:
        if rel in figures:
            problems += [f"{rel}: {p}" for p in check(figures[rel], sound_of(job))]
    for rel, job in sounds:
        figures.get(rel, {})["category"] = sound_of(job)["category"]
        figures.get(rel, {})["loop"] = sound_of(job)["loop"]
    return problems


def report(jobs, out, figures):
    """The short block the run ends with: each category's loudness, the highest peak, the worst
    seam and every loop's."""
    lines = ["media: loudness (LUFS; min / median / max; clips under 0.4 s over the whole clip):"]
    measured = [(rel, f) for rel, f in sorted(figures.items()) if "loudness" in f and "category" in f]
    for category, target in TARGETS.items():
        values = sorted(f["loudness"] for _rel, f in measured if f["category"] == category)
        if values:
            lines.append(f"media:   {category:<9} {values[0]:6.1f} / {values[len(values) // 2]:6.1f} / "
                         f"{values[-1]:6.1f}   target {target:g} +/- {TOLERANCE:g}, {len(values)} sounds")
    if measured:
        rel, f = max(measured, key=lambda item: item[1]["peak"])
        lines.append(f"media:   highest peak {f['peak']:.2f} dBFS ({rel}); longest clipped run "
                     f"{max(f['clipped'] for _r, f in measured)} samples")
    seams = [(rel, f["seam"], f["category"] == "ambience") for rel, f in measured if f.get("loop") and "seam" in f]
    if seams:
        def closeness(z):  # how near the seam comes to failing its jump rule (1: fails)
            return min(z["error"] / max(z["near"], 1e-9) / loudness.SEAM_STEP_RATIO,
                       z["error"] / max(z["local"], 1e-9) / loudness.SEAM_STEP_LEVEL)
        rel, s, _steady = max(seams, key=lambda item: closeness(item[1]))
        level_rel, change = max(((r, seam_change(z, steady)) for r, z, steady in seams), key=lambda item: item[1])
        lines.append(f"media:   worst loop seam of {len(seams)}: {rel} turns {s['error'] / max(s['near'], 1e-9):.1f}x "
                     f"its sharpest near it, {s['error'] / max(s['local'], 1e-9):.2f} of its level (fails over "
                     f"{loudness.SEAM_STEP_RATIO:g}x and {loudness.SEAM_STEP_LEVEL:g}); "
                     f"{level_rel} changes {change:.1f} dB (at most {loudness.SEAM_RMS_DB:g})")
        # Every loop's seam, four to a line: the step across it against the sharpest near
        # it and against its level (a click fails both), and the change of level its rule counts.
        lines.append("media:   every seam (its step against the sharpest near it and against its level, "
                     "both over their limits fail; its change of level):")
        each = [f"{os.path.splitext(os.path.basename(r))[0]} {z['error'] / max(z['near'], 1e-9):.1f}x "
                f"{z['error'] / max(z['local'], 1e-9):.2f} {seam_change(z, steady):.1f} dB" for r, z, steady in seams]
        for i in range(0, len(each), 4):
            lines.append("media:     " + ", ".join(each[i:i + 4]))
    return "\n".join(lines)


# The fields of the content whose sounds the game plays as loops (besides `soundAmbience`).
LOOPED = ("soundMusic", "drumLoop", "soundTone", "soundArea", "soundEngineHorizontal", "soundEngineVertical")


def seam_change(s, steady):
    """The change of level across a seam that its rule counts (dB): a fall for every loop; for a
    steady one a rise too, and a dip under its median level."""
    change = s["before"] - s["after"]
    if steady:
        change = max(abs(change), s["median"] - min(s["before"], s["after"]))
    return max(0.0, change) if max(s["before"], s["after"]) > loudness.SEAM_RMS_FLOOR else 0.0


def loops_played(content, jobs):
    """Sounds the content plays as loops (a screen's `soundAmbience` and `soundMusic`, an AudioSource
    with `loop`, a micro game's loops: LOOPED) must say `loop` (and ambience `category ambience`)."""
    by_name = {}
    for job in jobs:
        if job[2] in ("sox", "score"):
            by_name[os.path.splitext(os.path.basename(job[0]))[0]] = job
    problems = {}  # one for each sound and what it lacks: the first place that plays it

    def want(name, ambience, where):
        job = by_name.get(name) if isinstance(name, str) else None
        if job is None:
            return
        sound = job[4]
        if not sound["loop"]:
            problems.setdefault((job[3], "loop"), f"{job[3]}: {where} plays '{name}' as a loop, "
                                "but its source has no 'loop'")
        if ambience and sound["category"] != "ambience":
            problems.setdefault((job[3], "ambience"), f"{job[3]}: {where} plays '{name}' as ambience, "
                                "but its source has no 'category ambience'")

    def walk(node, where):
        if isinstance(node, dict):
            if "soundAmbience" in node:
                want(node["soundAmbience"], True, where)
            for key in LOOPED:
                for name in node[key] if isinstance(node.get(key), list) else [node.get(key)]:
                    want(name, False, where)
            if node.get("type") == "AudioSource" and node.get("loop") is True:
                want(node.get("clip"), False, where)
            for value in node.values():
                walk(value, where)
        elif isinstance(node, list):
            for value in node:
                walk(value, where)

    for folder in ("assets", "scenes"):
        for path, _dirs, files in os.walk(os.path.join(content, folder)):
            for file in sorted(files):
                if file.endswith(".json"):
                    try:
                        with open(os.path.join(path, file), encoding="utf-8") as f:
                            walk(json.load(f), os.path.relpath(os.path.join(path, file), content))
                    except (OSError, ValueError):
                        pass  # the loader names what is wrong with it
    return list(problems.values())


# ---- the run

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[1])
    parser.add_argument("--src", default=os.path.join(ROOT, "media"))
    parser.add_argument("--content", default=os.path.join(ROOT, "content"))
    parser.add_argument("--out", default=None, help="default: CONTENT/media")
    parser.add_argument("-j", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--force", action="store_true", help="render everything again")
    parser.add_argument("--quiet", action="store_true", help="print only problems and a one-line summary")
    args = parser.parse_args()
    out = args.out or os.path.join(args.content, "media")

    # Several build directories may run this at once: one at a time renders.
    os.makedirs(out, exist_ok=True)
    lock = open(os.path.join(out, ".lock"), "w")
    fcntl.flock(lock, fcntl.LOCK_EX)

    jobs, problems = discover(args.src, args.content, out)
    seen = {}
    for job in jobs:
        if job[0] in seen:
            problems.append(f"{job[3]}: makes {os.path.relpath(job[0], out)}, as {seen[job[0]]} does")
        seen[job[0]] = job[3]

    stamp_path = os.path.join(out, ".hashes.json")
    try:
        stamps = json.load(open(stamp_path))
    except (OSError, ValueError):
        stamps = {}
    figures_path = os.path.join(out, ".loudness.json")
    try:
        figures = json.load(open(figures_path))
    except (OSError, ValueError):
        figures = {}
    problems += loops_played(args.content, jobs)
    todo = [j for j in jobs if args.force or stamps.get(os.path.relpath(j[0], out)) != j[1]
            or not os.path.exists(j[0])]

    missing = sorted({tool for j in todo for tool in TOOLS[j[2]] if not shutil.which(tool)})
    if any(j[2] == "line" for j in todo):
        missing += [t for t in ("text2wave", "espeak-ng") if not shutil.which(t)]
    if any(j[2] == "score" for j in todo) and not os.path.exists(SOUND_FONT):
        missing.append(SOUND_FONT)
    if missing:
        print("media: missing tools: " + ", ".join(missing) + " (scripts/lib.sh MEDIA_PACKAGES)", file=sys.stderr)
        return 1

    failed = []
    with tempfile.TemporaryDirectory(prefix="media-") as scratch:
        def one(job):
            try:
                return job, render(job, scratch), None
            except (MediaError, OSError, ValueError, loudness.MeasureError) as e:
                return job, None, str(e)

        with concurrent.futures.ThreadPoolExecutor(max(1, args.j)) as pool:
            for job, found, error in pool.map(one, todo):
                rel = os.path.relpath(job[0], out)
                if error:
                    failed.append(error)
                    stamps.pop(rel, None)
                    figures.pop(rel, None)
                else:
                    stamps[rel] = job[1]
                    if found is not None:
                        figures[rel] = dict(found, hash=figure_key(job))
                    if not args.quiet:
                        print(f"media: {rel}")
        failed += check_all(jobs, out, stamps, figures, args.j)

    # Outputs whose source went away go too (only those this driver made).
    wanted = {os.path.relpath(j[0], out) for j in jobs}
    for rel in sorted(set(stamps) - wanted):
        try:
            os.remove(os.path.join(out, rel))
        except FileNotFoundError:
            pass
        del stamps[rel]
    with open(stamp_path + ".tmp", "w") as f:
        json.dump(stamps, f, indent=0, sort_keys=True)
    os.replace(stamp_path + ".tmp", stamp_path)
    figures = {rel: f for rel, f in figures.items() if rel in wanted}
    with open(figures_path + ".tmp", "w") as f:
        json.dump(figures, f, indent=0, sort_keys=True)
    os.replace(figures_path + ".tmp", figures_path)
    print(report(jobs, out, figures))

    for problem in problems + failed:
        print(f"media: error: {problem}", file=sys.stderr)
    print(f"media: {len(todo) - len(failed)} made, {len(jobs) - len(todo)} up to date"
          + (f", {len(problems) + len(failed)} problems" if problems or failed else ""))
    return 1 if problems or failed else 0


if __name__ == "__main__":
    sys.exit(main())
