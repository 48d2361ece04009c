#!/usr/bin/env python3
"""How many of the pages holding a word a search finds, file by file.

For each CHM file: its topic pages are listed from the file's own topic tables
(#TOPICS, #URLTBL, #URLSTR; one page per path, as the tool indexes them) and read
through Debian's python3-chm (chmlib), a reader apart from ours. Each page's
visible text is taken from its HTML (tags separate words; head, title, scripts,
styles and comments left out; character references decoded), the page decoded
by its byte-order mark, else its <meta> charset, else as UTF-8 when well-formed,
else in the code page of the file's LCID (936 for 2052, 932 for 1041, 1251 for
1049, 1252 otherwise).

A seeded sample of words is drawn from random pages: runs of four or more
letters in Western and Cyrillic files; in Chinese and Japanese files a third
single CJK characters, a third pairs of adjacent ones (the tool splits such text
per character, so a pair is a query of two) and a third words of four or more
ASCII letters. A page holds a word when its visible text has it as a whole word
(lower case on both sides; a word ends at any character that is not a letter or
digit, and in Chinese and Japanese files at any character beyond ASCII; with
--underscore-joins "_" does not end it), a CJK character or pair as it stands.
For each word, every page holding it is looked for among the hits of
`TOOL search --all --format tsv --index WHICH FILE WORD`, hits compared by path
(case-insensitive, #fragment dropped) and only those of the file itself (a help
set's merged files are searched too).

Reported per file: the share of holding pages found, over all words and over
words held by at most a quarter of the pages (the ranking drops hits ranked
0.2 or less, which can cut pages of the most common words), and for Chinese
and Japanese files by kind of word. The tool's own indexes are cached in a
fresh temporary folder (XDG_CACHE_HOME) unless --keep-cache is given.

Usage: page_word_coverage.py [--index auto|own|built-in] [--words N] [--seed S]
                             [--underscore-joins] [--misses] [--json FILE]
                             TOOL FILE.chm...
Needs Python 3 with only its standard library, and python3-chm (Debian's
/usr/bin/python3 has it).
"""

import argparse
import html.parser
import json
import os
import random
import re
import struct
import subprocess
import sys
import tempfile

try:
    import chm.chm as chm_file
    import chm.chmlib as chmlib
except ImportError:  # python3-chm lives in Debian's own Python
    sys.path.append("/usr/lib/python3/dist-packages")
    import chm.chm as chm_file
    import chm.chmlib as chmlib

CODE_PAGES = {2052: "gbk", 1041: "cp932", 1049: "cp1251"}
CJK_LCIDS = {2052, 1041, 1028, 3076, 4100, 5124, 1042}
# Names that <meta> gives, read as the superset a compiler's code page is.
CHARSET_ALIASES = {
    "gb2312": "gbk", "gb_2312-80": "gbk", "x-gbk": "gbk", "cp936": "gbk",
    "shift_jis": "cp932", "shift-jis": "cp932", "sjis": "cp932", "x-sjis": "cp932", "ms_kanji": "cp932",
    "iso-8859-1": "cp1252", "latin1": "cp1252", "us-ascii": "cp1252", "ascii": "cp1252",
    "windows-1251": "cp1251", "windows-1252": "cp1252", "unicode": "utf-16",
}
CJK_CHAR = re.compile(r"[\u3040-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]")
CJK_PAIR = re.compile(r"(?=([\u3040-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]{2}))")
KIND_NAMES = {"cjk1": "one CJK character", "cjk2": "two CJK characters", "word": "word of letters"}
LETTERS = re.compile(r"[^\W\d_]{4,}")
# In Chinese and Japanese files every character beyond ASCII is a word of its own.
ASCII_LETTERS = re.compile(r"[a-z]{4,}")
META_CHARSET = re.compile(rb"<meta[^>]*charset\s*=\s*[\"']?\s*([A-Za-z0-9_:.-]+)", re.I)


class VisibleText(html.parser.HTMLParser):
    """The text a reader sees: tags become spaces, head, scripts and styles are skipped."""

    SKIPPED = {"head", "script", "style", "title"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []
        self.skipping = []

    def handle_starttag(self, tag, attrs):
        if tag == "body":
            self.skipping.clear()
        elif tag in self.SKIPPED:
            self.skipping.append(tag)
        self.parts.append(" ")

    def handle_startendtag(self, tag, attrs):
        self.parts.append(" ")

    def handle_endtag(self, tag):
        if tag in self.skipping:
            while self.skipping and self.skipping.pop() != tag:
                pass
        elif tag == "body" or tag == "html":
            self.skipping.clear()
        self.parts.append(" ")

    def handle_data(self, data):
        if not self.skipping:
            self.parts.append(data)

    def text(self):
        return "".join(self.parts)


def visible_text(markup):
    parser = VisibleText()
    try:
        parser.feed(markup)
        parser.close()
    except Exception:  # a page the parser gives up on keeps what it had read
        pass
    return parser.text()


def decode_page(data, lcid):
    if data.startswith(b"\xef\xbb\xbf"):
        return data[3:].decode("utf-8", "replace")
    if data.startswith((b"\xff\xfe", b"\xfe\xff")):
        return data.decode("utf-16", "replace")
    match = META_CHARSET.search(data[:4096])
    if match:
        name = match.group(1).decode("ascii", "replace").lower()
        name = CHARSET_ALIASES.get(name, name)
        try:
            return data.decode(name, "replace")
        except LookupError:
            pass
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode(CODE_PAGES.get(lcid, "cp1252"), "replace")


def retrieve(handle, unit, start=0, length=None):
    if length is None:
        length = unit.length - start
    out = []
    while length > 0:
        size, chunk = chmlib.chm_retrieve_object(handle, unit, start, length)
        if size <= 0:
            break
        out.append(chunk[:size])
        start += size
        length -= size
    return b"".join(out)


def resolve(handle, path):
    status, unit = chmlib.chm_resolve_object(handle, path)
    return unit if status == chmlib.CHM_RESOLVE_SUCCESS else None


def topic_pages(handle):
    """The units of the file's topic pages, each page once, in topic order."""
    units = [resolve(handle, name) for name in (b"/#TOPICS", b"/#URLTBL", b"/#URLSTR")]
    if None in units:
        return []
    topics, url_table, url_strings = (retrieve(handle, unit) for unit in units)
    pages, seen = [], set()
    for at in range(0, len(topics) - 15, 16):
        (url_entry,) = struct.unpack_from("<I", topics, at + 8)
        if url_entry + 12 > len(url_table):
            continue
        (string_at,) = struct.unpack_from("<I", url_table, url_entry + 8)
        raw = url_strings[string_at + 8:string_at + 8 + 1024].split(b"\0", 1)[0]
        path = raw.split(b"#", 1)[0]
        if not path or b":" in path:  # another file's page, or a web address
            continue
        if not path.startswith(b"/"):
            path = b"/" + path
        unit = resolve(handle, path)
        if unit is None or unit.path.endswith(b"/"):
            continue
        key = unit.path.lower()
        if key in seen:
            continue
        seen.add(key)
        pages.append(unit)
    return pages


def read_file(chm_path):
    reader = chm_file.CHMFile()
    if not reader.LoadCHM(chm_path):
        raise SystemExit(f"python3-chm cannot open {chm_path}")
    lcid = reader.lcid or 0
    pages = []
    for unit in topic_pages(reader.file):
        text = visible_text(decode_page(retrieve(reader.file, unit), lcid)).lower()
        pages.append((unit.path.decode("utf-8", "replace").lower(), text))
    reader.CloseCHM()
    return lcid, pages


def sample_words(pages, lcid, count, rng):
    """Seeded (word, kind) pairs drawn from random pages' visible text."""
    kinds = [("word", count)]
    if lcid in CJK_LCIDS:
        third = count // 3
        kinds = [("cjk1", third), ("cjk2", third), ("word", count - 2 * third)]
    chosen, taken = [], set()
    for kind, wanted in kinds:
        got = 0
        for _ in range(wanted * 200):
            if got == wanted or not pages:
                break
            text = rng.choice(pages)[1]
            if kind == "word":
                candidates = (ASCII_LETTERS if lcid in CJK_LCIDS else LETTERS).findall(text)
            elif kind == "cjk1":
                candidates = CJK_CHAR.findall(text)
            else:
                candidates = CJK_PAIR.findall(text)
            candidates = [c for c in candidates if c not in taken]
            if not candidates:
                continue
            word = rng.choice(candidates)
            taken.add(word)
            chosen.append((word, kind))
            got += 1
    return chosen


def holding_pages(pages, word, kind, underscore_joins, lcid):
    if kind == "word":
        if lcid in CJK_LCIDS:
            inside = r"[A-Za-z0-9_]" if underscore_joins else r"[A-Za-z0-9]"
        else:
            inside = r"\w" if underscore_joins else r"[^\W_]"
        pattern = re.compile(r"(?<!" + inside + ")" + re.escape(word) + r"(?!" + inside + ")")
        return {path for path, text in pages if word in text and pattern.search(text)}
    return {path for path, text in pages if word in text}


def search_hits(tool, chm_path, word, index, env):
    command = [tool, "search", "--all", "--format", "tsv", "--index", index, chm_path, word]
    run = subprocess.run(command, capture_output=True, env=env, timeout=600)
    if run.returncode not in (0, 1):
        raise SystemExit(f"{' '.join(command)} failed ({run.returncode}): {run.stderr.decode(errors='replace')}")
    own = os.path.realpath(chm_path)
    hits = set()
    for line in run.stdout.decode("utf-8", "replace").splitlines():
        for field in line.split("\t"):
            if not field.startswith("mk:@MSITStore:"):
                continue
            file_part, _, page = field[len("mk:@MSITStore:"):].partition("::")
            if os.path.realpath(file_part) == own:
                hits.add(page.split("#", 1)[0].lower())
            break
    return hits


def measure(tool, chm_path, args, env, rng):
    lcid, pages = read_file(chm_path)
    words = sample_words(pages, lcid, args.words, rng)
    rows = []
    for word, kind in words:
        holding = holding_pages(pages, word, kind, args.underscore_joins, lcid)
        hits = search_hits(tool, chm_path, word, args.index, env)
        found = holding & hits
        rows.append({"word": word, "kind": kind, "holding": len(holding), "found": len(found),
                     "missed": sorted(holding - hits)})
    return {"file": chm_path, "lcid": lcid, "pages": len(pages), "words": rows}


def share(rows):
    holding = sum(r["holding"] for r in rows)
    found = sum(r["found"] for r in rows)
    return found, holding, (f"{100.0 * found / holding:.1f}" if holding else "-")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("tool")
    parser.add_argument("files", nargs="+")
    parser.add_argument("--index", default="auto", choices=["auto", "own", "built-in"])
    parser.add_argument("--words", type=int, default=30, help="words sampled per file (default 30)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--rare", type=float, default=0.25, help="share of pages up to which a word counts as rare")
    parser.add_argument("--underscore-joins", action="store_true",
                        help="count '_' as a word character (a word inside «a_b» is then not held by the page)")
    parser.add_argument("--misses", action="store_true", help="list every word with pages not found")
    parser.add_argument("--keep-cache", action="store_true", help="use the caller's XDG_CACHE_HOME")
    parser.add_argument("--json", help="write every measurement to this file")
    args = parser.parse_args()

    env = dict(os.environ)
    cache = None
    if not args.keep_cache:
        cache = tempfile.TemporaryDirectory(prefix="page-word-coverage-")
        env["XDG_CACHE_HOME"] = cache.name
    results = []
    print(f"index: {args.index}, {args.words} words per file, seed {args.seed}"
          f"{', underscore joins words' if args.underscore_joins else ''}")
    print("| file | LCID | pages | words | found / holding | found % | rare words | rare found / holding | rare found % |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    all_rows, all_rare = [], []
    for chm_path in args.files:
        # One generator per file, so that a file's sample does not depend on the others.
        result = measure(args.tool, chm_path, args, env, random.Random(f"{args.seed}:{os.path.basename(chm_path)}"))
        results.append(result)
        rows = [r for r in result["words"] if r["holding"]]
        rare = [r for r in rows if r["holding"] <= args.rare * result["pages"]]
        all_rows += rows
        all_rare += rare
        f, h, p = share(rows)
        rf, rh, rp = share(rare)
        print(f"| {os.path.basename(chm_path)} | {result['lcid']} | {result['pages']} | {len(rows)} | {f} / {h} | "
              f"{p} | {len(rare)} | {rf} / {rh} | {rp} |", flush=True)
    f, h, p = share(all_rows)
    rf, rh, rp = share(all_rare)
    print(f"| all files | | | {len(all_rows)} | {f} / {h} | {p} | {len(all_rare)} | {rf} / {rh} | {rp} |")
    kinds = [(r, k) for r in results for k in ("cjk1", "cjk2", "word")
             if len({w["kind"] for w in r["words"]}) > 1 and any(w["kind"] == k for w in r["words"])]
    if kinds:
        print()
        print("| file | kind | words | found / holding | found % |")
        print("|---|---|---:|---:|---:|")
        for result, kind in kinds:
            rows = [w for w in result["words"] if w["kind"] == kind and w["holding"]]
            f, h, p = share(rows)
            print(f"| {os.path.basename(result['file'])} | {KIND_NAMES[kind]} | {len(rows)} | {f} / {h} | {p} |")
    if args.misses:
        print()
        print("| file | word | kind | holding | found | pages not found (first 5) |")
        print("|---|---|---|---:|---:|---|")
        for result in results:
            for r in result["words"]:
                if r["found"] < r["holding"]:
                    print(f"| {os.path.basename(result['file'])} | {r['word']} | {r['kind']} | {r['holding']} | "
                          f"{r['found']} | {' '.join(r['missed'][:5])} |")
    if args.json:
        with open(args.json, "w", encoding="utf-8") as out:
            json.dump({"index": args.index, "seed": args.seed, "files": results}, out, ensure_ascii=False, indent=1)
    if cache is not None:
        cache.cleanup()


if __name__ == "__main__":
    main()
