"""What the make-russian-*.py generators share: the Russian prose of Debian's fortunes-ru,
debian-faq-ru and developers-reference-ru, with the documents held out of every statistic, and
the packing of the generated rows into lines.

HELD_OUT leaves documents out for measuring on prose the program has not learned from
(tools/dictionary-accuracy.sh held-out, through tools/make-russian-words.py --held-out).
"""
import glob
import gzip
import os
import re

WORD = re.compile("[абвгдеёжзийклмнопрстуфхцчшщъыьэюя]+")

# The fortunes of 2002 and two chapters of the Developer's Reference.
HELD_OUT = re.compile(r"/fortunes/ru/2002\.|/_sources/(resources|beyond-pkging)\.rst")


def texts(held_out=False):
    """The documents' texts: those learned from, or with held_out those left out."""
    for path in documents():
        if bool(HELD_OUT.search(path)) == held_out:
            with open(path, encoding="utf-8", errors="replace") as f:
                yield f.read()
    faq = "/usr/share/doc/debian/FAQ/debian-faq.ru.txt.gz"
    if os.path.exists(faq) and not held_out:
        with gzip.open(faq, "rt", encoding="utf-8", errors="replace") as f:
            yield f.read()


def documents():
    for path in sorted(glob.glob("/usr/share/games/fortunes/ru/*")):
        if path.endswith(".dat") or path.endswith(".u8") or os.path.islink(path):
            continue
        yield path
    yield from sorted(glob.glob("/usr/share/developers-reference/ru/_sources/*.txt"))


def print_items(items):
    """Prints the rows of a generated table, separated by spaces, in lines of at most 100."""
    line = ""
    for item in items:
        if len(line) + len(item) > 100:
            print(line.rstrip())
            line = ""
        line += item + " "
    if line:
        print(line.rstrip())
