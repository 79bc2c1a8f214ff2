"""The media pipeline's loudness measure and the checks it makes of every sound."""
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "media"))
import build  # noqa: E402
import loudness  # noqa: E402


class Fixture(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="loudness-")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def sox(self, name, *effects, rate=48000, bits=("-e", "floating-point", "-b", "32")):
        """A sound made by `sox -n` with these effects."""
        path = os.path.join(self.folder, name)
        subprocess.run(["sox", "-R", "-n", "-r", str(rate), "-c", "1", *bits, path, *effects], check=True)
        return path

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path


class Measure(Fixture):
    def test_sines_of_known_level(self):
        # BS.1770: a full-scale 997 Hz sine on one channel reads -3.01 LUFS; the K-weighting
        # leaves 1 kHz nearly as it is, lifts highs by about 4 dB and cuts the deep bass.
        cases = [("full scale 997 Hz, 48 kHz", 997, 0, 48000, -3.01),
                 ("-20 dBFS 1 kHz, 48 kHz", 1000, -20, 48000, -23.0),
                 ("-20 dBFS 1 kHz, 22050 Hz", 1000, -20, 22050, -23.0),
                 ("-20 dBFS 1 kHz, 16 kHz", 1000, -20, 16000, -23.0)]
        for name, frequency, gain, rate, expected in cases:
            with self.subTest(name):
                path = self.sox("sine.wav", "synth", "5", "sine", str(frequency), "gain", str(gain), rate=rate)
                found = loudness.measure(path)
                self.assertEqual(found["measure"], "integrated")
                self.assertAlmostEqual(found["loudness"], expected, delta=0.1)
                self.assertAlmostEqual(found["peak"], gain, delta=0.05)

    def test_the_weighting_lifts_highs_and_cuts_the_deep_bass(self):
        def reading(frequency):
            path = self.sox("sine.wav", "synth", "5", "sine", str(frequency), "gain", "-20", rate=22050)
            return loudness.measure(path)["loudness"]
        one_k = reading(1000)
        self.assertAlmostEqual(reading(8000) - one_k, 3.3, delta=0.4)  # the shelf: ~+4 dB, ~+0.7 at 1 kHz
        self.assertLess(reading(25) - one_k, -8)  # the high-pass at ~38 Hz

    def test_gates_leave_out_silence_and_quiet_parts(self):
        # 3 s of a -20 dBFS tone and 6 s of silence: the absolute gate drops the silence.
        tone = self.sox("tone.wav", "synth", "3", "sine", "1000", "gain", "-20", "pad", "0", "6")
        self.assertAlmostEqual(loudness.measure(tone)["loudness"], -23.0, delta=0.3)
        # 3 s at -20 and 3 s at -40 dBFS: the -40 part is more than 10 LU under, the relative gate drops it.
        loud = self.sox("loud.wav", "synth", "3", "sine", "1000", "gain", "-20")
        quiet = self.sox("quiet.wav", "synth", "3", "sine", "1000", "gain", "-40")
        both = os.path.join(self.folder, "both.wav")
        subprocess.run(["sox", loud, quiet, both], check=True)
        self.assertAlmostEqual(loudness.measure(both)["loudness"], -23.0, delta=0.5)

    def test_a_clip_shorter_than_a_block_is_measured_over_itself(self):
        path = self.sox("short.wav", "synth", "0.2", "sine", "1000", "gain", "-20")
        found = loudness.measure(path)
        self.assertEqual(found["measure"], "clip")
        self.assertAlmostEqual(found["loudness"], -23.0, delta=0.2)

    def test_three_full_scale_samples_in_a_row_are_a_clipped_run(self):
        cases = [([0.0, 0.5, 1.0, 1.0, 0.5], 2), ([0.2, -1.0, -0.9995, -1.0, 0.0], 3), ([0.9, 0.998, 0.998], 0),
                 ([1.0, 1.0, 0.0, 1.0, 1.0, 1.0, 1.0], 4)]
        for samples, run in cases:
            with self.subTest(samples=samples):
                self.assertEqual(loudness.clipped_run(samples)[0], run)

    def test_clipped_runs_are_found(self):
        cases = [("a sine driven into clipping", ("synth", "1", "sine", "200", "gain", "12"), True),
                 ("a clean sine just under full scale", ("synth", "1", "sine", "200", "gain", "-0.05"), False)]
        for name, effects, clipped in cases:
            with self.subTest(name):
                path = self.sox("c.wav", *effects, rate=22050, bits=("-b", "16"))
                found = loudness.measure(path)
                self.assertEqual(found["clipped"] >= loudness.CLIP_RUN, clipped, found["clipped"])
                problems = build.check(dict(found, loudness=-20.0), {"category": "effects", "loop": False})
                self.assertEqual(any("clipped samples in a row" in p for p in problems), clipped, problems)


class Seams(Fixture):
    def seam_of(self, path, steady):
        found = loudness.measure(path, loop=True)
        return loudness.seam_problem(found["seam"], steady)

    def test_loops_that_join_pass_and_loops_that_jump_fail(self):
        # (name, sox effects at 22050 Hz, steady, what the problem says or None)
        cases = [
            ("whole periods of a sine", ("synth", "1", "sine", "441", "gain", "-6"), False, None),
            ("whole periods of harmonics and a shimmer",
             ("synth", "3", "sine", "262", "tremolo", "5", "15", "trim", "1", "1"), False, None),
            ("a filtered square wave in its settled second",
             ("synth", "2", "square", "90", "gain", "-6", "lowpass", "420", "trim", "1", "1"), False, None),
            ("a sine cut in the middle of a period", ("synth", "1.0013", "sine", "441", "gain", "-6"), False,
             "the seam jumps"),
            ("a tone cut off at the end", ("synth", "0.5", "sine", "441", "gain", "-6", "pad", "0.5", "0"), False,
             "the level across the seam changes"),
            ("a bed faded out and in at its seam", ("synth", "4", "sine", "441", "fade", "h", "0.6", "4", "0.6"),
             True, "the level dips at the seam"),
            ("a noise bed that starts louder than it ends",
             ("synth", "4", "brownnoise", "lowpass", "400", "gain", "-12", "fade", "t", "0", "4", "3.5"), True,
             "the level across the seam changes"),
        ]
        for name, effects, steady, problem in cases:
            with self.subTest(name):
                path = self.sox("loop.wav", *effects, rate=22050, bits=("-b", "16"))
                found = self.seam_of(path, steady)
                if problem is None:
                    self.assertIsNone(found)
                else:
                    self.assertIsNotNone(found)
                    self.assertIn(problem, found)

    def test_music_may_start_its_bar_louder(self):
        # a quiet end and a loud downbeat: heard as the bar beginning, not as a fault
        path = self.sox("bar.wav", "synth", "1", "sine", "441", "fade", "t", "0", "1", "0.9", rate=22050,
                        bits=("-b", "16"))
        s = loudness.measure(path, loop=True)["seam"]
        self.assertIsNone(loudness.seam_problem(s, steady=False))
        self.assertIn("changes", loudness.seam_problem(s, steady=True))


class Pipeline(Fixture):
    def render(self, name, text, kind="sox"):
        path = self.write(os.path.join("media", "sounds", "group", name), text)
        options = build.options_of(text, ("category", "loop"))
        sound = {"format": build.options_of(text, ("format",)).get("format", "wav"),
                 "category": build.category_of(path, options.get("category")), "loop": "loop" in options}
        output = os.path.join(self.folder, "out." + sound["format"])
        renderer = build.render_sox if kind == "sox" else build.render_score
        return sound, renderer(path, output, sound, self.folder), output

    def test_categories_resolve_as_documented(self):
        cases = [(os.path.join("media", "music", "home", "tune.score"), None, "music"),
                 (os.path.join("media", "sounds", "shell", "click.sox"), None, "effects"),
                 (os.path.join("media", "sounds", "level1", "pond.sox"), "ambience", "ambience"),
                 (os.path.join("media", "music", "startup", "sting.score"), "effects", "effects")]
        for path, named, category in cases:
            with self.subTest(path):
                self.assertEqual(build.category_of(path, named), category)
        for named in ("voices", "speech"):
            with self.subTest(named):
                with self.assertRaises(build.MediaError):
                    build.category_of("media/sounds/x.sox", named)
        self.assertEqual(build.options_of("category ambience\nloop   # it loops\nmix\n", ("category", "loop")),
                         {"category": "ambience", "loop": "yes"})

    def test_each_render_meets_its_category(self):
        cases = [("a quiet click", "synth 0.03 sine 2000 fade q 0.001 0.03 0.02 gain -30\n"),
                 ("a loud beep", "synth 0.6 sine 880 gain -1\n"),
                 ("a bed of ambience", "category ambience\nloop\nlength 4\nformat ogg\n"
                                       "synth 4.4 pinknoise lowpass 900 fade q 0.4 4.4 0.4\n")]
        for name, text in cases:
            with self.subTest(name):
                sound, found, output = self.render("s.sox", text)
                self.assertAlmostEqual(found["loudness"], build.TARGETS[sound["category"]], delta=0.5)
                self.assertLessEqual(found["peak"], build.PEAK_CEILING)
                self.assertEqual(build.check(loudness.measure(output, sound["loop"]), sound), [])

    def test_a_loop_that_jumps_fails_its_render(self):
        with self.assertRaises(build.MediaError) as caught:
            self.render("jump.sox", "loop\nsynth 1.0013 sine 441\n")
        self.assertIn("loop: the seam jumps", str(caught.exception))
        # the same bed crossfaded at its seam by the fold passes; faded at both ends it dips
        self.render("bed.sox", "category ambience\nloop\nlength 3\nsynth 3.5 brownnoise lowpass 300 "
                               "fade q 0.5 3.5 0.5\n")
        with self.assertRaises(build.MediaError) as caught:
            self.render("dip.sox", "category ambience\nloop\nsynth 3 brownnoise lowpass 300 fade h 0.5 3 0.5\n")
        self.assertIn("the level dips at the seam", str(caught.exception))

    def test_a_score_loop_rings_on_into_its_start(self):
        score = "tempo 120\nloop\nformat wav\nlength 2\ntrack piano 0\n  C4/1 E4/1 G4/1 C5/1\n"
        sound, found, output = self.render("bar.score", score, kind="score")
        self.assertIsNone(loudness.seam_problem(found["seam"], steady=False))
        self.assertEqual(loudness.rate_of(output) * 2, round(found["seconds"] * loudness.rate_of(output)))

    def test_a_step_that_clips_fails_its_render(self):
        with self.assertRaises(build.MediaError) as caught:
            self.render("hot.sox", "synth 0.5 sine 200 gain 6\n")
        self.assertIn("sox clipped", str(caught.exception))

    def test_norm_is_gone(self):
        with self.assertRaises(build.MediaError) as caught:
            self.render("old.sox", "norm -3\nsynth 0.5 sine 440\n")
        self.assertIn("'norm' is no longer read", str(caught.exception))

    def test_failures_name_the_figure(self):
        sound = {"category": "music", "loop": False}
        found = {"loudness": -30.0, "measure": "integrated", "peak": -0.5, "clipped": 4, "clipped_at": 1.25}
        self.assertEqual(build.check(found, sound), [
            "loudness -30.0 LUFS integrated, the music target is -23 +/- 1.5",
            "peak -0.50 dBFS (at most -1)",
            "4 clipped samples in a row at 1.25 s"])

    def test_the_content_says_which_sounds_loop(self):
        content = os.path.join(self.folder, "content")
        self.write(os.path.join("content", "assets", "level1", "Pond.json"),
                   '{"type": "Screen", "soundAmbience": "pond", "soundMusic": "tune"}')
        self.write(os.path.join("content", "scenes", "0 Home.json"),
                   '{"objects": [{"components": [{"type": "AudioSource", "clip": "home", "loop": true}]}]}')
        jobs = [(os.path.join(self.folder, "out", name + ".ogg"), "h", "sox", f"media/{name}.sox",
                 {"format": "ogg", "category": category, "loop": loop})
                for name, category, loop in (("pond", "effects", False), ("tune", "music", True),
                                             ("home", "music", False))]
        self.assertEqual(sorted(build.loops_played(content, jobs)), [
            "media/home.sox: scenes/0 Home.json plays 'home' as a loop, but its source has no 'loop'",
            "media/pond.sox: assets/level1/Pond.json plays 'pond' as a loop, but its source has no 'loop'",
            "media/pond.sox: assets/level1/Pond.json plays 'pond' as ambience, but its source has no "
            "'category ambience'"])


class Speed(Fixture):
    def test_the_measure_reads_a_minute_of_sound_quickly_enough_for_every_build(self):
        # not a timing assertion: the work is bounded by the number of 100 ms sums, not per sample
        path = self.sox("long.wav", "synth", "60", "pinknoise", "gain", "-20", rate=22050, bits=("-b", "16"))
        found = loudness.measure(path, loop=True)
        self.assertTrue(math.isfinite(found["loudness"]))
        self.assertAlmostEqual(found["seconds"], 60.0, delta=0.01)


if __name__ == "__main__":
    unittest.main()
