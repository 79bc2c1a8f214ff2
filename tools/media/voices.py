"""The speakers of the spoken lines: for each, how Czech and English are voiced.

Czech goes through festival's Czech voices (krb is a child, dita a woman, ph a
man), English through festival's US voices or espeak-ng; sox then shifts pitch
(cents) and tempo so that each character keeps its own voice in both languages.
"""

FESTIVAL = "festival"
ESPEAK = "espeak-ng"

# name: {language: (engine, engine voice, pitch in cents, tempo)}
VOICES = {
    "hero": {"cs": (FESTIVAL, "czech_krb", 150, 1.0), "en": (FESTIVAL, "cmu_us_slt_arctic_hts", 350, 1.0)},
    "pebble": {"cs": (FESTIVAL, "czech_krb", 450, 1.05), "en": (FESTIVAL, "cmu_us_slt_arctic_hts", 650, 1.05)},
    "narrator": {"cs": (FESTIVAL, "czech_dita", 0, 0.95), "en": (FESTIVAL, "cmu_us_slt_arctic_hts", 0, 0.95)},
    "woman": {"cs": (FESTIVAL, "czech_dita", 100, 1.0), "en": (FESTIVAL, "cmu_us_slt_arctic_hts", 100, 1.0)},
    "man": {"cs": (FESTIVAL, "czech_ph", 0, 1.0), "en": (FESTIVAL, "kal_diphone", 0, 1.0)},
    "grandpa": {"cs": (FESTIVAL, "czech_ph", -250, 0.88), "en": (FESTIVAL, "kal_diphone", -250, 0.88)},
    "robot": {"cs": (ESPEAK, "cs", -100, 0.95), "en": (ESPEAK, "en", -100, 0.95)},
}

# Festival's Czech voices read ISO-8859-2; its US voices Latin-1.
ENCODING = {"cs": "iso-8859-2", "en": "latin-1"}


def speak_command(voice, language, text_file, wav):
    """The command that says the text of `text_file` into `wav`."""
    engine, name, _pitch, _tempo = VOICES[voice][language]
    if engine == FESTIVAL:
        return ["text2wave", "-eval", f"(voice_{name})", text_file, "-o", wav]
    return [ESPEAK, "-v", name, "-f", text_file, "-w", wav]


def shape_effects(voice, language):
    """The sox effects that give the speaker its pitch and pace."""
    _engine, _name, pitch, tempo = VOICES[voice][language]
    effects = []
    if pitch:
        effects += ["pitch", str(pitch)]
    if tempo != 1.0:
        effects += ["tempo", "-s", str(tempo)]
    return effects
