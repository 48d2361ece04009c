#!/usr/bin/python3
"""Generates the benchmark's help set: FILES merged CHM files of TOPICS topics each.

The words follow a Zipf distribution over a fixed vocabulary (real English function
and technical words at the top ranks, pronounceable made-up words below them), so
the index has a few words in every topic and a long tail of rare ones, as real help
files do. Titles are a few words, pages 100 to 400 words in paragraphs.

The files form a chain: gen1.chm merges gen2.chm, gen2.chm merges gen3.chm, and so
on. Naming genK.chm as the help set therefore searches the last FILES-K+1 files,
which gives the scaling runs sets of 1 to FILES files without compiling any file
twice; gen1.chm is the master of the whole set.

Everything is drawn from seeded generators: the same arguments give the same files.
"""

import argparse
import json
import multiprocessing
import os
import random
import shutil
import subprocess
import sys
import time

COMMON_WORDS = (
    "the of and to a in is for that on with as by this be are from or it an can "
    "which if not when you at value returns property method set used default "
    "control file list item text name type data object event window form "
    "string number example see also function procedure class field index "
    "option page help search topic result display color font size position "
    "width height border style mode state record array table column row key"
).split()

ONSETS = ["b", "c", "d", "f", "g", "h", "j", "k", "l", "m", "n", "p", "r", "s", "t",
          "v", "w", "z", "br", "cr", "dr", "fl", "gr", "pl", "pr", "sl", "st", "tr",
          "ch", "sh", "th", "qu", "sp", "sc"]
NUCLEI = ["a", "e", "i", "o", "u", "ai", "ea", "ie", "ou", "oo", "y"]
CODAS = ["", "", "", "n", "r", "s", "t", "l", "m", "nd", "st", "ck", "ng", "x", "rt"]
SUFFIXES = ["", "", "", "", "ing", "ed", "er", "s", "ion", "able", "ment", "ness", "ly"]


def vocabulary(size, seed):
    """The words by rank: the common words first, then made-up words."""
    rng = random.Random(seed)
    words = list(dict.fromkeys(COMMON_WORDS))
    seen = set(words)
    while len(words) < size:
        syllables = rng.choice((1, 2, 2, 2, 2, 3, 3))
        word = "".join(rng.choice(ONSETS) + rng.choice(NUCLEI) + rng.choice(CODAS)
                       for _ in range(syllables)) + rng.choice(SUFFIXES)
        if 3 <= len(word) <= 12 and word not in seen:
            seen.add(word)
            words.append(word)
    return words


def zipf_weights(size, exponent):
    # Zipf-Mandelbrot: the shift flattens the very top, as in natural text.
    return [1.0 / ((rank + 2.7) ** exponent) for rank in range(size)]


class PageWriter:
    def __init__(self, words, weights, seed):
        self.words = words
        self.rng = random.Random(seed)
        total = 0.0
        self.cumulative = []
        for weight in weights:
            total += weight
            self.cumulative.append(total)
        # Titles draw from below the function words, as headings rarely hold them.
        self.title_words = words[len(COMMON_WORDS):len(COMMON_WORDS) + 8000]

    def draw(self, count):
        return self.rng.choices(self.words, cum_weights=self.cumulative, k=count)

    def title(self):
        count = self.rng.randint(2, 5)
        picked = self.rng.choices(self.title_words, k=count)
        return " ".join(word.capitalize() if i == 0 else word for i, word in enumerate(picked))

    def page(self, title):
        remaining = self.rng.randint(100, 400)
        paragraphs = []
        while remaining > 0:
            length = min(remaining, self.rng.randint(20, 60))
            words = self.draw(length)
            words[0] = words[0].capitalize()
            paragraphs.append("<p>" + " ".join(words) + ".</p>")
            remaining -= length
        return ("<html><head><title>%s</title></head><body>\n<h1>%s</h1>\n%s\n</body></html>\n"
                % (title, title, "\n".join(paragraphs)))


def write_file(folder, number, files, topics, writer):
    name = "gen%d" % number
    source = os.path.join(folder, name + "-src")
    shutil.rmtree(source, ignore_errors=True)
    os.makedirs(os.path.join(source, "pages"))
    contents = ['<HTML><BODY><OBJECT type="text/site properties"></OBJECT><UL>']
    listing = []
    for topic in range(topics):
        title = writer.title()
        page = "pages/t%05d.htm" % topic
        with open(os.path.join(source, page), "w", encoding="ascii") as out:
            out.write(writer.page(title))
        listing.append(page)
        contents.append('<LI> <OBJECT type="text/sitemap"><param name="Name" value="%s">'
                        '<param name="Local" value="%s"></OBJECT>' % (title, page))
    if number < files:
        contents.append('<LI> <OBJECT type="text/sitemap"><param name="Merge" value="gen%d.chm::/gen%d.hhc">'
                        '</OBJECT>' % (number + 1, number + 1))
    contents.append("</UL></BODY></HTML>")
    with open(os.path.join(source, name + ".hhc"), "w", encoding="ascii") as out:
        out.write("\n".join(contents) + "\n")
    with open(os.path.join(source, name + ".hhp"), "w", encoding="ascii") as out:
        out.write("[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=%s.chm\nContents file=%s.hhc\n"
                  "Default topic=%s\nFull-text search=Yes\nLanguage=0x409\nTitle=Generated Help %d\n\n"
                  "[FILES]\n%s\n" % (name, name, listing[0], number, "\n".join(listing)))
    with open(os.path.join(source, "chmcmd.log"), "w") as log:
        result = subprocess.run(["chmcmd", "--no-html-scan", name + ".hhp"], cwd=source,
                                stdout=log, stderr=subprocess.STDOUT)
    compiled = os.path.join(source, name + ".chm")
    if result.returncode != 0 or not os.path.exists(compiled):
        sys.exit("chmcmd failed; see %s" % os.path.join(source, "chmcmd.log"))
    os.replace(compiled, os.path.join(folder, name + ".chm"))
    shutil.rmtree(source)


def compile_file(job):
    folder, number, files, topics, words, weights = job
    started = time.monotonic()
    write_file(folder, number, files, topics, PageWriter(words, weights, seed=1000 + number))
    return "gen%d.chm: %d topics in %.0f s" % (number, topics, time.monotonic() - started)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", help="where genN.chm are written")
    parser.add_argument("--files", type=int, default=5)
    parser.add_argument("--topics", type=int, default=20000)
    parser.add_argument("--vocabulary", type=int, default=40000)
    parser.add_argument("--exponent", type=float, default=1.05)
    arguments = parser.parse_args()

    # Files made with other parameters are stale; files made with these are kept, so
    # an interrupted preparation resumes where it stopped.
    os.makedirs(arguments.folder, exist_ok=True)
    stamp_path = os.path.join(arguments.folder, "parameters.json")
    stamp = json.dumps({key: value for key, value in vars(arguments).items() if key != "folder"},
                       sort_keys=True)
    if not os.path.exists(stamp_path) or open(stamp_path).read() != stamp:
        for name in os.listdir(arguments.folder):
            if name.endswith(".chm"):
                os.remove(os.path.join(arguments.folder, name))
        with open(stamp_path, "w") as out:
            out.write(stamp)
    words = vocabulary(arguments.vocabulary, seed=7)
    weights = zipf_weights(len(words), arguments.exponent)
    jobs = [(arguments.folder, number, arguments.files, arguments.topics, words, weights)
            for number in range(1, arguments.files + 1)
            if not os.path.exists(os.path.join(arguments.folder, "gen%d.chm" % number))]
    # chmcmd runs on one core for minutes per file; the files are independent.
    with multiprocessing.Pool(min(len(jobs), os.cpu_count() or 1) or 1) as pool:
        for message in pool.imap_unordered(compile_file, jobs):
            print(message, flush=True)


if __name__ == "__main__":
    main()
