#!/usr/bin/env python3
"""Measures how the dictionary-guided conversion (tavrolin-convert -D) treats each token of a
real letter: Latin tokens among Russian words (kept as written?), the Russian words around them,
and Russian typed with the US keyboard layout on.
    tools/token-accuracy.py [BUILD_DIR]

Texts: sentences of the Russian Debian FAQ (debian-faq-ru) and the Russian Developer's Reference
(developers-reference-ru), which the letter statistics of tools/make-latin-letters.py are not
built from (they come from fortunes-ru alone). Three sets:
  - mixed: sentences that hold Latin tokens as the documents have them (package names, commands,
    addresses, English words); only their Russian words are written in Latin letters;
  - items: Russian sentences with one or two of the names and items a letter often holds
    (Firefox, www.example.org, C:\\Program Files, Ctrl+Alt+Del, ...) put in, in every scheme;
  - layout: Russian sentences typed with the US layout on, whole, and alternating sentence by
    sentence with web translit.
Each set is written in the five schemes (the program's table via -d rl, and tools/write-latin.py's
passport, translit, BGN/PCGN, chat), converted back with -d lr -t -D, and compared token by
token: a Latin token must come back exactly, a Russian word case-insensitively.
"""
import gzip
import glob
import importlib.util
import os
import random
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build")
CONVERT = [os.path.join(BUILD, "bin", "tavrolin-convert"), "-t"]
SCHEMES = ["standard", "passport", "translit", "bgn", "chat"]
ITEMS = ["Firefox", "LibreOffice", "GIMP", "www.example.org", "https://example.org/search?q=word&page=2",
         "user@example.com", "C:\\Program Files", "/usr/share/doc", "v2.10", "README.txt", "Ctrl+Alt+Del",
         "Python 3.11", "Wi-Fi", "USB", "e-mail", "Windows", "Linux", "--help", "IPv6", "Google"]
RU = re.compile("[а-яё]", re.I)
LAT = re.compile("[a-z]", re.I)
STRIP = ".,;:!?()[]«»\"'`-—…"

found = importlib.util.spec_from_file_location("write_latin", os.path.join(HERE, "write-latin.py"))
latin = importlib.util.module_from_spec(found)
found.loader.exec_module(latin)

US = "`qwertyuiop[]asdfghjkl;'zxcvbnm,./~QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?@#$^&|"
RUS = "ёйцукенгшщзхъфывапролджэячсмитьбю.ЁЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ,\"№;:?/"
TO_US = {r: u for u, r in zip(US, RUS)}


def on_us_layout(text):
    return "".join(TO_US.get(c, c) for c in text)


def documents():
    with gzip.open("/usr/share/doc/debian/FAQ/debian-faq.ru.txt.gz", "rt", encoding="utf-8") as f:
        yield f.read()
    for path in sorted(glob.glob("/usr/share/developers-reference/ru/_sources/*.rst.txt")):
        with open(path, encoding="utf-8") as f:
            yield f.read()


def sentences():
    for text in documents():
        # reStructuredText markup off: roles, literals, link targets.
        text = re.sub(r":[a-z]+:`([^`<]*)(<[^>]*>)?`", r"\1", text)
        text = re.sub(r"``([^`]*)``", r"\1", text)
        text = re.sub(r"`([^`<]*)(<[^>]*>)?`_*", r"\1", text)
        for para in re.split(r"\n\s*\n", text):
            para = " ".join(para.split())
            for s in re.split(r"(?<=[.!?])\s+(?=[А-ЯЁA-Z])", para):
                words = s.split()
                if len([w for w in words if RU.search(w)]) < 3 or len(words) > 50:
                    continue
                if any(RU.search(w) and LAT.search(w) for w in words) or re.search(r"[=*|#<>{}]{2}|^\W", s):
                    continue
                yield s


def write(lines, scheme, work):
    path = os.path.join(work, "ru")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    if scheme == "standard":
        out = subprocess.run(CONVERT + ["-d", "rl", path], capture_output=True, text=True, check=True).stdout
        return out.rstrip("\n").split("\n")
    return [latin.write(line, scheme) for line in lines]


def convert(lines, work, extra=()):
    path = os.path.join(work, "latin")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    out = subprocess.run(CONVERT + ["-D", *extra, path], capture_output=True, text=True, check=True).stdout
    return out.rstrip("\n").split("\n")


def kind(token):
    core = token.strip(STRIP)
    if not LAT.search(core):
        return "russian" if RU.search(core) else None
    if re.search(r"[0-9]|://|^www\.|@|[\\/]|^-", core):
        return "pattern"
    return "latin"


class Score:
    def __init__(self):
        self.right = {}
        self.total = {}
        self.wrong = {}

    def add(self, reference, result):
        for ref, out in zip(reference, result):
            r, o = ref.split(), out.split()
            if len(r) != len(o):
                o = [""] * len(r)
            for a, b in zip(r, o):
                k = kind(a)
                if k is None:
                    continue
                ok = a.strip(STRIP) == b.strip(STRIP) if k != "russian" else \
                    a.strip(STRIP).lower() == b.strip(STRIP).lower()
                self.total[k] = self.total.get(k, 0) + 1
                self.right[k] = self.right.get(k, 0) + ok
                if not ok:
                    self.wrong.setdefault(k, []).append((a, b))

    def pct(self, k):
        return 100.0 * self.right.get(k, 0) / max(self.total.get(k, 0), 1)


def main():
    random.seed(32)
    all_sentences = list(dict.fromkeys(sentences()))
    mixed = [s for s in all_sentences if any(LAT.search(w) for w in s.split())]
    russian = [s for s in all_sentences if not LAT.search(s)]
    random.shuffle(mixed)
    random.shuffle(russian)
    mixed, russian = mixed[:2000], russian[:2000]
    items = []
    for i, s in enumerate(russian[:400]):
        words = s.split()
        for k in range(1 + i % 2):
            words.insert(random.randrange(1, len(words)), ITEMS[(2 * i + k) % len(ITEMS)])
        items.append(" ".join(words))
    print(f"sentences: mixed {len(mixed)}, items {len(items)}, russian {len(russian)}")
    misses = {}
    with tempfile.TemporaryDirectory() as work:
        os.environ["HOME"] = work
        os.environ["XDG_CONFIG_HOME"] = os.path.join(work, "config")
        os.environ["XDG_DATA_HOME"] = os.path.join(work, "data")
        print(f"{'scheme':<10} {'latin':>7} {'pattern':>8} {'russian':>8} | {'items':>7} {'russian':>8}")
        for scheme in SCHEMES:
            m, it = Score(), Score()
            m.add(mixed, convert(write(mixed, scheme, work), work))
            it.add(items, convert(write(items, scheme, work), work))
            print(f"{scheme:<10} {m.pct('latin'):7.1f} {m.pct('pattern'):8.1f} {m.pct('russian'):8.1f} | "
                  f"{(100.0 * (it.right.get('latin', 0) + it.right.get('pattern', 0)) / max(it.total.get('latin', 0) + it.total.get('pattern', 0), 1)):7.1f} "
                  f"{it.pct('russian'):8.1f}")
            if scheme == SCHEMES[0]:
                counts = {k: m.total.get(k, 0) for k in ("latin", "pattern", "russian")}
            for k in ("latin", "pattern"):
                for a, b in m.wrong.get(k, []) + it.wrong.get(k, []):
                    misses[(a, b)] = misses.get((a, b), 0) + 1
            if os.environ.get("VERBOSE") == scheme:
                for a, b in m.wrong.get("russian", []) + it.wrong.get("russian", []):
                    print(f"  russian {a} -> {b}")
        print(f"tokens of the mixed set: {counts['latin']} Latin words, {counts['pattern']} addresses, paths, "
              f"options and tokens with digits, {counts['russian']} Russian words")
        whole = [on_us_layout(s) for s in russian]
        s = Score()
        s.add(russian, convert(whole, work))
        translit = write(russian, "translit", work)
        alternating = [whole[i] if i % 2 else translit[i] for i in range(len(russian))]
        a = Score()
        a.add(russian, convert(alternating, work))
        print(f"layout: whole {s.pct('russian'):.1f} %, alternating with translit {a.pct('russian'):.1f} %")
        if os.environ.get("VERBOSE"):
            for (a_, b_), n in sorted(misses.items(), key=lambda x: -x[1])[:80]:
                print(f"  {n:4} {a_} -> {b_}")
            for a_, b_ in (s.wrong.get("russian", []) + a.wrong.get("russian", []))[:60]:
                print(f"  layout {a_} -> {b_}")


if __name__ == "__main__":
    main()
