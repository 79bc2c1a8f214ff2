"""The speakers of the spoken lines: for each, how Czech and English are voiced.

Czech goes through festival's Czech voices (krb and dita are women, ph a man),
English through festival's US voices (slt a woman, kal a man) or espeak-ng;
sox then shifts the pitch (cents, within +/-700 so that speech stays clear),
the tempo, and the colour (equalizer, shelves, band limits, a touch of
overdrive) so that each character keeps a voice of its own in both languages.
"""

FESTIVAL = "festival"
ESPEAK = "espeak-ng"

# Colours, as sox effects.
CHILD = ("highpass", "180", "equalizer", "3000", "1q", "+3")  # small and bright
NASAL = ("highpass", "350", "equalizer", "1100", "0.7q", "+8", "lowpass", "3800")  # a duck's bill
SQUAWK = ("highpass", "450", "overdrive", "2", "5", "equalizer", "2400", "0.8q", "+6", "lowpass", "6000")  # a parrot's
WARM = ("bass", "+3", "100", "treble", "-2")
BIG = ("bass", "+5", "120", "lowpass", "5000")
COO = ("lowpass", "3200", "bass", "+3", "300", "tremolo", "6", "12")  # soft, with a pigeon's warble
RADIO = ("highpass", "400", "lowpass", "3200", "overdrive", "3", "10")  # heard through a radio
LIVELY = ("highpass", "250", "treble", "+4")

# name: {language: (engine, engine voice, pitch in cents, tempo, colour)}
VOICES = {
    "hero": {"cs": (FESTIVAL, "czech_krb", 400, 1.05, CHILD),
             "en": (FESTIVAL, "cmu_us_slt_arctic_hts", 600, 1.05, CHILD)},
    "pebble": {"cs": (FESTIVAL, "czech_krb", 650, 1.12, LIVELY),
               "en": (FESTIVAL, "cmu_us_slt_arctic_hts", 700, 1.12, LIVELY)},
    "parrot": {"cs": (ESPEAK, "cs+f2", 300, 1.0, SQUAWK), "en": (ESPEAK, "en-us+f2", 300, 1.0, SQUAWK)},
    "duck": {"cs": (FESTIVAL, "czech_dita", 200, 1.06, NASAL),
             "en": (FESTIVAL, "cmu_us_slt_arctic_hts", 150, 1.06, NASAL)},
    "girl": {"cs": (FESTIVAL, "czech_dita", 400, 1.04, ()),
             "en": (FESTIVAL, "cmu_us_slt_arctic_hts", 450, 1.04, ("treble", "+3"))},
    "customer": {"cs": (FESTIVAL, "czech_dita", -100, 0.94, WARM),
                 "en": (FESTIVAL, "cmu_us_slt_arctic_hts", -150, 0.94, WARM)},
    "drummer": {"cs": (FESTIVAL, "czech_ph", -200, 0.92, BIG), "en": (FESTIVAL, "kal_diphone", -150, 0.92, BIG)},
    "pigeon": {"cs": (FESTIVAL, "czech_ph", 400, 0.97, COO), "en": (FESTIVAL, "kal_diphone", 450, 0.97, COO)},
    "tuner": {"cs": (FESTIVAL, "czech_ph", 100, 1.0, RADIO), "en": (FESTIVAL, "kal_diphone", 100, 1.0, RADIO)},
    "narrator": {"cs": (FESTIVAL, "czech_dita", 0, 0.95, ()),
                 "en": (FESTIVAL, "cmu_us_slt_arctic_hts", 0, 0.95, ())},
    "woman": {"cs": (FESTIVAL, "czech_dita", 100, 1.0, ()), "en": (FESTIVAL, "cmu_us_slt_arctic_hts", 100, 1.0, ())},
    "man": {"cs": (FESTIVAL, "czech_ph", 0, 1.0, ()), "en": (FESTIVAL, "kal_diphone", 0, 1.0, ())},
    "grandpa": {"cs": (FESTIVAL, "czech_ph", -250, 0.88, ()), "en": (FESTIVAL, "kal_diphone", -250, 0.88, ())},
    "robot": {"cs": (ESPEAK, "cs", -100, 0.95, ()), "en": (ESPEAK, "en", -100, 0.95, ())},
}

# Festival's Czech voices read ISO-8859-2; its US voices Latin-1.
ENCODING = {"cs": "iso-8859-2", "en": "latin-1"}


def speak_command(voice, language, text_file, wav):
    """The command that says the text of `text_file` into `wav`."""
    engine, name = VOICES[voice][language][:2]
    if engine == FESTIVAL:
        return ["text2wave", "-eval", f"(voice_{name})", text_file, "-o", wav]
    return [ESPEAK, "-v", name, "-f", text_file, "-w", wav]


def shape_effects(voice, language):
    """The sox effects that give the speaker its pitch, pace and colour."""
    _engine, _name, pitch, tempo, colour = VOICES[voice][language]
    effects = []
    if pitch:
        effects += ["pitch", str(pitch)]
    if tempo != 1.0:
        effects += ["tempo", "-s", str(tempo)]
    return effects + list(colour)
