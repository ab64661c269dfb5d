#!/usr/bin/env python3
"""Writes pipeline/bluray/IsoLanguageTable.inc from Debian's iso-codes ISO 639-2 list.

One row per code and name: bibliographic and terminology codes both get rows, and a language
stored under several names also gets a row under its second name put first ("Castilian;
Spanish" beside "Spanish; Castilian"). Rows are ordered by name. The Windows primary language
identifier goes on the row under the stored name, for the bibliographic (or only) code, and for
the terminology codes listed in BOTH_CODES.

Usage: make_iso_language_table.py [/usr/share/iso-codes/json/iso_639-2.json]
"""
import json
import sys

# Windows primary language identifiers (LANG_* of the platform headers) by ISO 639-2 code.
LANG_IDS = {
    "ara": 1, "bul": 2, "cat": 3, "chi": 4, "cze": 5, "dan": 6, "ger": 7, "gre": 8, "eng": 9, "spa": 10,
    "fin": 11, "fre": 12, "heb": 13, "hun": 14, "ice": 15, "ita": 16, "jpn": 17, "kor": 18, "dut": 19,
    "nor": 20, "nob": 20, "nno": 20, "pol": 21, "por": 22, "roh": 23, "rum": 24, "rus": 25, "hrv": 26,
    "srp": 26, "bos": 26, "slo": 27, "alb": 28, "swe": 29, "tha": 30, "tur": 31, "urd": 32, "ind": 33,
    "ukr": 34, "bel": 35, "slv": 36, "est": 37, "lav": 38, "lit": 39, "tgk": 40, "per": 41, "vie": 42,
    "arm": 43, "aze": 44, "baq": 45, "hsb": 46, "dsb": 46, "mac": 47, "tsn": 50, "xho": 52, "zul": 53,
    "afr": 54, "geo": 55, "fao": 56, "hin": 57, "mlt": 58, "sme": 59, "smi": 59, "gle": 60, "may": 62,
    "kaz": 63, "kir": 64, "swa": 65, "tuk": 66, "uzb": 67, "tat": 68, "ben": 69, "pan": 70, "guj": 71,
    "ori": 72, "tam": 73, "tel": 74, "kan": 75, "mal": 76, "asm": 77, "mar": 78, "san": 79, "mon": 80,
    "tib": 81, "wel": 82, "khm": 83, "lao": 84, "glg": 86, "kok": 87, "mni": 88, "snd": 89, "syr": 90,
    "sin": 91, "iku": 93, "amh": 94, "kas": 96, "nep": 97, "fry": 98, "pus": 99, "fil": 100,
    "div": 101, "hau": 104, "yor": 106, "que": 107, "sot": 108, "nso": 108, "bak": 109, "ltz": 110,
    "kal": 111, "ibo": 112, "tir": 115, "iii": 120, "arn": 122, "moh": 124, "bre": 126, "uig": 128,
    "mao": 129, "oci": 130, "cos": 131, "gsw": 132, "sah": 133, "kin": 135, "wol": 136,
}
# Terminology codes that carry the identifier as well.
BOTH_CODES = {"deu": 7, "fra": 12}


def rows(entries):
    out = []
    for e in entries:
        names = [n.strip() for n in e["name"].split(";")]
        codes = [e["bibliographic"], e["alpha_3"]] if "bibliographic" in e else [e["alpha_3"]]
        forms = [e["name"]]
        if len(names) > 1:
            forms.append("; ".join([names[1], names[0]] + names[2:]))
        for i, form in enumerate(forms):
            for j, code in enumerate(codes):
                ident = 0
                if i == 0:
                    ident = LANG_IDS.get(code, 0) if j == 0 else BOTH_CODES.get(code, 0)
                out.append((form, code, ident))
    out.sort(key=lambda r: (r[0].lower(), r[0]))
    return out


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/iso-codes/json/iso_639-2.json"
    entries = json.load(open(path, encoding="utf-8"))["639-2"]
    table = rows(entries)
    lines = ["// Made by scripts/make_iso_language_table.py from the ISO 639-2 list; do not edit.",
             "// code, English name, Windows primary language identifier (0: none)"]
    for name, code, ident in table:
        text = name.replace("\\", "\\\\").replace('"', '\\"')
        lines.append(f'{{"{code}", u"{text}", {ident}}},')
    out = "pipeline/bluray/IsoLanguageTable.inc"
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{out}: {len(table)} rows, {sum(1 for r in table if r[2])} with an identifier")


if __name__ == "__main__":
    main()
