#!/usr/bin/python3
"""Picks the benchmark's queries for one CHM file from the file itself.

    pick_queries.py HELP.chm CHMSEARCH OUT.json
    pick_queries.py --typing HELP.chm CHMSEARCH OUT.json

Reads a deterministic sample of the file's pages through chmlib, counts in how many
pages each word and each pair of adjacent words occurs, and picks words of every
frequency band: 20 whole words, 10 prefixes (the widest matching thousands of
topics), 5 two-word queries and 5 quoted phrases. The index's own topic count of
every word and prefix comes from `chmsearch lookup --json` and is kept in the list.

With --typing it picks what a host sees while someone types into its search box:
100 whole words and 100 prefixes of 3 to 6 letters, each finding 1 to 200 topics in
the index, 20 of each kind in every band of 1-2, 3-6, 7-20, 21-60 and 61-200 topics.
Candidates are drawn from the sampled words with a fixed seed, so a run gives the
same list.

This is run once per file and its output committed, so that every benchmark run
uses the same queries; bench/run does not call it.
"""

import html
import json
import math
import random
import re
import subprocess
import sys
from collections import Counter

from chm import chmlib

SAMPLE_PAGES = 4000
TAG = re.compile(r"<[^>]*>", re.S)
HIDDEN = re.compile(r"<(script|style|head)\b.*?</\1>", re.S | re.I)
WORD = re.compile(r"[a-z]+")


def page_paths(handle):
    paths = []

    def collect(_file, unit, _context):
        if unit.path.lower().endswith((b".htm", b".html")):
            paths.append(unit.path)
        return chmlib.CHM_ENUMERATOR_CONTINUE

    chmlib.chm_enumerate(handle, chmlib.CHM_ENUMERATE_NORMAL | chmlib.CHM_ENUMERATE_FILES, collect, None)
    return sorted(paths)


def page_words(handle, path):
    result, unit = chmlib.chm_resolve_object(handle, path)
    if result != chmlib.CHM_RESOLVE_SUCCESS:
        return []
    _size, data = chmlib.chm_retrieve_object(handle, unit, 0, unit.length)
    text = html.unescape(TAG.sub(" ", HIDDEN.sub(" ", data.decode("utf-8", "replace"))))
    return WORD.findall(text.lower())


def sample_counts(chm_path):
    handle = chmlib.chm_open(chm_path.encode())
    if not handle:
        sys.exit("cannot open " + chm_path)
    paths = page_paths(handle)
    step = max(1, len(paths) // SAMPLE_PAGES)
    words = Counter()
    pairs = Counter()
    for path in paths[::step]:
        tokens = page_words(handle, path)
        words.update(set(tokens))
        pairs.update(set(zip(tokens, tokens[1:])))
    chmlib.chm_close(handle)
    return words, pairs


def index_topics(chmsearch, chm_path, word, prefix=False):
    command = [chmsearch, "lookup", "--json"] + (["--prefix"] if prefix else []) + [chm_path, word]
    output = subprocess.run(command, capture_output=True, text=True).stdout
    return len(json.loads(output)["topics"]) if output.strip() else 0


def spread(items, count, value):
    """`count` of `items` whose `value`s lie nearest to geometrically spaced targets
    between the largest and the smallest value, each item picked once."""
    items = sorted(items, key=value, reverse=True)
    if len(items) <= count:
        return items
    top, bottom = max(value(items[0]), 1), max(value(items[-1]), 1)
    picked = []
    for i in range(count):
        target = top * (bottom / top) ** (i / (count - 1))
        left = [item for item in items if item not in picked]
        picked.append(min(left, key=lambda item: abs(math.log(max(value(item), 1) / target))))
    return picked


TYPING_BANDS = [(1, 2), (3, 6), (7, 20), (21, 60), (61, 200)]
TYPING_PER_BAND = 20
TYPING_SEED = 13


def typing_kind(candidates, chmsearch, chm_path, prefix):
    """TYPING_PER_BAND queries of each band, drawn in a seeded order from `candidates`."""
    order = list(candidates)
    random.Random(TYPING_SEED).shuffle(order)
    bands = {band: [] for band in TYPING_BANDS}
    for query in order:
        if all(len(picked) >= TYPING_PER_BAND for picked in bands.values()):
            break
        topics = index_topics(chmsearch, chm_path, query, prefix=prefix)
        for band, picked in bands.items():
            if band[0] <= topics <= band[1] and len(picked) < TYPING_PER_BAND:
                picked.append({"query": query, "index_topics": topics})
    return [entry for band in TYPING_BANDS for entry in bands[band]]


def pick_typing(chm_path, chmsearch, output):
    words, _pairs = sample_counts(chm_path)
    # A word seen in a tenth of the sample or more finds far more than 200 topics.
    rare = sorted(word for word, count in words.items() if len(word) >= 3 and count <= SAMPLE_PAGES // 10)
    prefixes = sorted({word[:length] for word in rare for length in (3, 4, 5, 6) if len(word) > length})
    picked = {"file": chm_path.rsplit("/", 1)[-1],
              "words": typing_kind(rare, chmsearch, chm_path, False),
              "prefixes": typing_kind(prefixes, chmsearch, chm_path, True)}
    with open(output, "w", encoding="utf-8") as out:
        json.dump(picked, out, indent=1)
        out.write("\n")


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--typing":
        pick_typing(*sys.argv[2:])
        return
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    chm_path, chmsearch, output = sys.argv[1:]
    words, pairs = sample_counts(chm_path)
    # Words of 4 letters or more that occur in at least 2 sampled pages, so each is
    # a real word of the file and not a stray token.
    candidates = [word for word, count in words.most_common() if len(word) >= 4 and count >= 2]

    whole = [{"query": word, "index_topics": index_topics(chmsearch, chm_path, word)}
             for word in spread(candidates, 20, words.get)]

    prefixes = []
    seen = set()
    for length in (3, 4, 5):
        stems = Counter()
        for word in candidates:
            if len(word) > length:
                stems[word[:length]] += words[word]
        for stem in spread(list(stems), 12 if length == 3 else 8, stems.get):
            if stem not in seen:
                seen.add(stem)
                prefixes.append(stem)
    measured = sorted(((index_topics(chmsearch, chm_path, stem, prefix=True), stem) for stem in prefixes),
                      reverse=True)
    # Prefixes are for broad searches: none narrower than a few dozen topics.
    broad = [item for item in measured if item[0] >= 30]
    prefix_list = [{"query": stem, "index_topics": topics}
                   for topics, stem in spread(broad, 10, lambda item: item[0])]

    two_words = []
    frequent = candidates[: max(10, len(candidates) // 50)]
    middle = candidates[len(candidates) // 20: len(candidates) // 5]
    for first, second in zip(spread(frequent, 5, words.get), spread(middle, 5, words.get)):
        two_words.append({"query": first + " " + second})

    phrase_pairs = [pair for pair, count in pairs.most_common()
                    if count >= 3 and min(len(pair[0]), len(pair[1])) >= 3 and pair[0] != pair[1]]
    phrases = [{"query": '"%s %s"' % pair} for pair in spread(phrase_pairs, 5, pairs.get)]

    with open(output, "w", encoding="utf-8") as out:
        json.dump({"file": chm_path.rsplit("/", 1)[-1], "words": whole, "prefixes": prefix_list,
                   "two_words": two_words, "phrases": phrases}, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
