#!/usr/bin/env python3
"""Writes Russian text (UTF-8, standard input) in Latin letters the way people do who have no
Russian keyboard, for measuring the dictionary-guided conversion (tools/dictionary-accuracy.sh):
    tools/write-latin.py passport|translit|bgn|chat < russian.txt > latin.txt
The program's own scheme, the standard table, is written by `tavrolin-convert -d rl -t`.

  passport  ICAO 9303 as in Russian passports: kh ts shch, ie for ъ, iu ia, й as i, ь dropped
  translit  the common e-mail translit: zh kh ts ch sh sch, y for ы and й, yu ya yo, ' for ь, " for ъ
  bgn       BGN/PCGN without diacritics: ye for е at a word's start and after vowels and signs,
            y for й and ы, kh ts shch, " for ъ, ' for ь
  chat      chat spelling: 4 for ч, 6 for ш, x for х, c for ц, j for й, soft and hard signs dropped
"""
import sys

COMMON = dict(zip("абвгдезиклмнопрстуф", "abvgdeziklmnoprstuf"))
WAYS = {
    "passport": dict(COMMON, ё="e", ж="zh", й="i", х="kh", ц="ts", ч="ch", ш="sh", щ="shch", ъ="ie",
                     ы="y", ь="", э="e", ю="iu", я="ia"),
    "translit": dict(COMMON, ё="yo", ж="zh", й="y", х="kh", ц="ts", ч="ch", ш="sh", щ="sch", ъ='"',
                     ы="y", ь="'", э="e", ю="yu", я="ya"),
    "bgn": dict(COMMON, ё="e", ж="zh", й="y", х="kh", ц="ts", ч="ch", ш="sh", щ="shch", ъ='"', ы="y",
                ь="'", э="e", ю="yu", я="ya"),
    "chat": dict(COMMON, ё="e", ж="zh", й="j", х="x", ц="c", ч="4", ш="6", щ="sch", ъ="", ы="y", ь="",
                 э="e", ю="yu", я="ya"),
}
VOWELS = set("аеёиоуыэюяъь")


def write(text, way):
    table = WAYS[way]
    out = []
    i = 0
    n = len(text)
    while i < n:
        if text[i].lower() not in table:
            out.append(text[i])
            i += 1
            continue
        j = i
        while j < n and text[j].lower() in table:
            j += 1
        word = text[i:j]
        caps = len(word) > 1 and word.isupper()
        prev = ""
        for c in word:
            low = c.lower()
            latin = table[low]
            if way == "bgn" and low in "её" and (prev == "" or prev in VOWELS):
                latin = "ye"
            if caps:
                latin = latin.upper()
            elif c != low:
                latin = latin[:1].upper() + latin[1:]
            out.append(latin)
            prev = low
        i = j
    return "".join(out)


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in WAYS:
        sys.exit("usage: write-latin.py " + "|".join(WAYS) + " < russian.txt")
    sys.stdout.write(write(sys.stdin.read(), sys.argv[1]))


if __name__ == "__main__":
    main()
