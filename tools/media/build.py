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
import score  # noqa: E402
import voices  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RECIPE = "9"  # bump when a rendering step changes in a way the settings below do not show
SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 22050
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
    """The directive lines (`name value`) of a recipe or score."""
    found = {}
    for raw in text.splitlines():
        words = raw.split("#", 1)[0].split()
        if len(words) == 2 and words[0] in names:
            found[words[0]] = words[1]
    return found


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
                # What else shapes the output: the rate, the Vorbis quality, the sound font.
                settings = f"{RATE} {OGG_QUALITY[quality_of(path)]} {SOUND_FONT if kind == 'score' else ''}"
                jobs.append((os.path.join(out, f"{stem}.{fmt}"), digest(kind, settings, data), kind, path, fmt))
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
            profile = json.dumps(voices.VOICES[voice][language]) + f" {VOICE_RATE} {OGG_QUALITY['voice']}"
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
    elif kind == "sox":
        render_sox(source, temporary, extra, scratch)
    elif kind == "score":
        render_score(source, temporary, extra, scratch)
    else:
        render_line(source, temporary, extra, scratch)
    publish(temporary, output)


def level(source, wav, output, fmt, quality, norm="-1", effects=(), rate=RATE):
    """Writes `wav` as the mono output (Vorbis of `quality`, or 16-bit WAV), effects applied, at `norm` dB."""
    encoding = ["-C", str(quality)] if fmt == "ogg" else ["-b", "16"]
    run(SOX + [wav, "-r", str(rate), "-c", "1"] + encoding + [output] + list(effects) + ["norm", str(norm)], source)


def quality_of(source):
    return "music" if os.sep + "music" + os.sep in source else "sound"


def render_sox(source, output, fmt, scratch):
    text = open(source, encoding="utf-8").read()
    segments = []
    settings = {"rate": str(RATE), "norm": "-1", "quality": OGG_QUALITY[quality_of(source)]}
    settings.update(options_of(text, ("rate", "norm", "quality")))
    mix = any(raw.split("#", 1)[0].split() == ["mix"] for raw in text.splitlines())
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        try:
            words = shlex.split(line)
        except ValueError as e:
            raise MediaError(f"{source}:{number}: {e}") from None
        if words == ["mix"] or (words[0] in ("rate", "norm", "format", "quality") and len(words) == 2):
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
    level(source, joined, output, fmt, settings["quality"], settings["norm"], rate=settings["rate"])


def render_score(source, output, fmt, scratch):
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
    if "length" in options:
        seconds = float(options["length"])
        effects = ["pad", "0", str(seconds), "trim", "0", str(seconds)]
    else:
        seconds = score.end_seconds(tempo, tracks) + float(options.get("tail", "1"))
        effects = ["pad", "0", "2", "trim", "0", f"{seconds:.4f}", "fade", "t", "0", "0", "0.05"]
    quality = options.get("quality", OGG_QUALITY[quality_of(source)])
    level(source, wav, output, fmt, quality, options.get("norm", "-1"), effects)


def render_line(source, output, extra, scratch):
    voice, language, text = extra
    engine = voices.VOICES[voice][language][0]
    encoding = "utf-8" if engine == voices.ESPEAK else voices.ENCODING[language]
    base = os.path.join(scratch, os.path.basename(output))
    text_file = base + ".txt"
    with open(text_file, "wb") as f:
        f.write(text.strip().encode(encoding, "replace") + b"\n")
    said = base + ".said.wav"
    run(voices.speak_command(voice, language, text_file, said), f"{source}: '{text}'")
    if not os.path.exists(said) or os.path.getsize(said) <= 44:
        # festival says nothing and exits 0 when the voice's package is missing
        name = voices.VOICES[voice][language][1]
        raise MediaError(f"{source}: '{text}': the {engine} voice '{name}' (speaker '{voice}') made no sound; "
                         "is its package installed? (scripts/lib.sh MEDIA_PACKAGES)")
    # Trim the silence at both ends, leave a breath around the line.
    effects = voices.shape_effects(voice, language)
    effects += ["silence", "1", "0.02", "0.3%", "reverse", "silence", "1", "0.02", "0.3%", "reverse",
                "pad", "0.05", "0.15"]
    level(f"{source}: '{text}'", said, output, "ogg", OGG_QUALITY["voice"], "-1", effects, VOICE_RATE)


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
                render(job, scratch)
                return job, None
            except (MediaError, OSError, ValueError) as e:
                return job, str(e)

        with concurrent.futures.ThreadPoolExecutor(max(1, args.j)) as pool:
            for job, error in pool.map(one, todo):
                rel = os.path.relpath(job[0], out)
                if error:
                    failed.append(error)
                    stamps.pop(rel, None)
                else:
                    stamps[rel] = job[1]
                    if not args.quiet:
                        print(f"media: {rel}")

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

    for problem in problems + failed:
        print(f"media: error: {problem}", file=sys.stderr)
    print(f"media: {len(todo) - len(failed)} made, {len(jobs) - len(todo)} up to date"
          + (f", {len(problems) + len(failed)} problems" if problems or failed else ""))
    return 1 if problems or failed else 0


if __name__ == "__main__":
    sys.exit(main())
