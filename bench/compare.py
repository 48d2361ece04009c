#!/usr/bin/python3
"""Side-by-side benchmark: our searches against the peer reader's bare cold lookups.

    compare.py --driver BUILD/bench/bench_search_driver --tool BUILD/bin/chmsearch \\
               --lcl lcl.chm --generated DIR

Our side runs in bench_search_driver processes, which time each search themselves,
in three ways: the best 20 hits with their summaries (what the tool on a terminal
and the viewer ask for), every hit summarised (CCHMSearch::Search), and the best 20
without summaries (lookups, ranking and result assembly only). Each way has a
driver process of its own, so that its peak resident size is its own.

The peer is Debian's python3-chm, loaded into this process. Like our search it opens
each file afresh for every search, and it is given the block cache our engine gives
chmlib (128 blocks, set on its handle); it is timed from the open to the close. It
only looks up single words and prefixes in one file: a query of several words costs
it one lookup per word, a phrase likewise (it cannot match phrases), stemming is the
same whole-word lookup (it cannot stem), and a help set of several files costs it
one lookup per file (it does not follow merges).

For every query the sides run alternately, REPS times each after one untimed warm-up
(3 times when the warm-up took a second or more on either side, once when it took
ten), and each side's median counts. A class's figure is the median of its queries'
medians.

Prints the targets, the comparison table and the scaling table as Markdown; --json
keeps every measurement.
"""

import argparse
import json
import math
import os
import platform
import statistics
import subprocess
import sys
import time

from chm import chm

GNU_TIME = "/usr/bin/time"
SEARCH_PREFIX_MATCH = 0x01
SEARCH_TITLES_ONLY = 0x02
SEARCH_STEMMING = 0x04

# chmlib's CHM_PARAM_MAX_BLOCKS_CACHED and the value our engine sets. The wrapper's
# own chm_set_param drops the handle, so the extension's function is called.
BLOCKS_CACHED_PARAM = 0
BLOCKS_CACHED = 128

KINDS = [("words", "word", 0), ("prefixes", "prefix", SEARCH_PREFIX_MATCH),
         ("two_words", "two words", 0), ("phrases", "phrase", 0)]
VARIANTS = [("", 0), (" +stem", SEARCH_STEMMING), (" +titles", SEARCH_TITLES_ONLY)]
SHOWN = 20
MODES = [("top", "best %d" % SHOWN), ("all", "every hit"), ("none", "best %d, no summaries" % SHOWN)]
SLOW_MS = 1000.0
SLOW_REPS = 3
VERY_SLOW_MS = 10000.0

# The queries of the targets: where both sides list about the same topics.
TARGET_QUERIES = [("butt", SEARCH_PREFIX_MATCH), ("canv", SEARCH_PREFIX_MATCH), ("dial", SEARCH_PREFIX_MATCH),
                  ("over", SEARCH_PREFIX_MATCH), ("method", 0), ("create", SEARCH_TITLES_ONLY),
                  ("color", SEARCH_TITLES_ONLY)]
EVERY_HIT_QUERY = ("over", SEARCH_PREFIX_MATCH)
EVERY_HIT_FLOOR_FACTOR = 1.5
SUMMARISED_SHARE = 0.9
TYPING_P95_MS = 15.0
MEMORY_QUERY = ("a", SEARCH_PREFIX_MATCH)
MEMORY_LIMIT_MB = 64.0


class Driver:
    """Our side: a bench_search_driver process holding one help set."""

    def __init__(self, executable, chm_path, mode="all", keep_file_facts=False):
        self.mode = mode
        options = ["--keep-file-facts"] if keep_file_facts else []
        self.process = subprocess.Popen([executable] + options + [chm_path], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        ready = json.loads(self.process.stdout.readline() or "{}")
        if not ready.get("ready"):
            sys.exit("bench_search_driver cannot search " + chm_path)
        self.baseline_kb = ready["maxrss_kb"]
        self.peak_kb = self.baseline_kb

    def search(self, query, flags, reps=1, floor=False, mode=None, top=SHOWN):
        request = {"query": query, "flags": flags, "reps": reps, "floor": floor, "mode": mode or self.mode,
                   "top": top}
        self.process.stdin.write(json.dumps(request) + "\n")
        answer = json.loads(self.process.stdout.readline())
        if "error" in answer:
            sys.exit("bench_search_driver: " + answer["error"])
        if not floor:
            self.peak_kb = answer["maxrss_kb"]
        return answer

    def close(self):
        self.process.stdin.close()
        self.process.wait()


class Peer:
    """The peer: python3-chm's lookups, each file opened afresh for every search."""

    def __init__(self, chm_paths):
        self.paths = chm_paths
        for path in chm_paths:
            handle = chm.CHMFile()
            if not handle.LoadCHM(path):
                sys.exit("the peer cannot load " + path)
            handle.CloseCHM()

    def search(self, query, flags):
        """Milliseconds from opening the files to closing them, and the number of
        distinct topics found."""
        words = [word.encode() for word in query.replace('"', " ").split()]
        whole_words = 0 if flags & SEARCH_PREFIX_MATCH else 1
        titles_only = 1 if flags & SEARCH_TITLES_ONLY else 0
        found = set()
        start = time.perf_counter()
        for number, path in enumerate(self.paths):
            handle = chm.CHMFile()
            handle.LoadCHM(path)
            chm.chmlib._chmlib.chm_set_param(handle.file, BLOCKS_CACHED_PARAM, BLOCKS_CACHED)
            for word in words:
                _, hits = handle.Search(word, whole_words, titles_only)
                found.update((number, url) for url in (hits or {}).values())
            handle.CloseCHM()
        return (time.perf_counter() - start) * 1000.0, len(found)


def median(values):
    return statistics.median(values) if values else float("nan")


def percentile(values, share):
    """The nearest-rank percentile: the smallest value that `share` of them reach."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(share * len(ordered)) - 1)] if ordered else float("nan")


def runs_after_warmup(reps, slowest_ms):
    # Queries that take seconds on either side get fewer runs, so that a whole
    # benchmark stays within minutes; their medians are steady anyway.
    if slowest_ms < SLOW_MS:
        return reps
    return min(reps, SLOW_REPS if slowest_ms < VERY_SLOW_MS else 1)


def alternate(drivers, peer, query, flags, reps):
    """Each driver's and the peer's times for `query`, run in turn: one driver's
    search, then the peer's lookup, and so on. Returns the per-side medians and the
    last answers."""
    warm = [driver.search(query, flags)["ms"][0] for driver in drivers]
    warm.append(peer.search(query, flags)[0])
    runs = runs_after_warmup(reps, max(warm))
    ours = [[] for _ in drivers]
    theirs = []
    answers = [None] * len(drivers)
    peer_hits = 0
    for _ in range(runs):
        for number, driver in enumerate(drivers):
            answers[number] = driver.search(query, flags)
            ours[number].append(answers[number]["ms"][0])
            milliseconds, peer_hits = peer.search(query, flags)
            theirs.append(milliseconds)
    return {"ours_ms": [median(times) for times in ours], "ours_all_ms": ours, "peer_ms": median(theirs),
            "peer_all_ms": theirs, "peer_hits": peer_hits, "answers": answers}


def run_class(driver_path, root, peer, queries, flags, reps):
    drivers = [Driver(driver_path, root, mode) for mode, _ in MODES]
    rows = []
    for query in queries:
        measured = alternate(drivers, peer, query, flags, reps)
        answers = measured.pop("answers")
        row = {"query": query, "hits": answers[0]["hits"], "summarised_every_hit": answers[1]["summarised"]}
        row.update(measured)
        rows.append(row)
    peaks = [driver.peak_kb for driver in drivers]
    # The floors hold every hit's page record at once; they run after the peaks
    # have been taken. Every hit's floor comes from the driver that cuts no
    # summaries, asked for every hit, since it returns them at the least cost.
    best, _, none = drivers
    for row in rows:
        row["floor_top_ms"] = best.search(row["query"], flags, floor=True).get("floor_ms")
        row["floor_all_ms"] = none.search(row["query"], flags, floor=True, top=0).get("floor_ms")
    for driver in drivers:
        driver.close()
    return {"rows": rows, "peak_kb": peaks, "baseline_kb": drivers[0].baseline_kb}


def summarise(name, measured):
    rows = measured["rows"]
    theirs = median([row["peer_ms"] for row in rows])
    lines = []
    for number, (mode, label) in enumerate(MODES):
        ours = median([row["ours_ms"][number] for row in rows])
        floor_key = {"top": "floor_top_ms", "all": "floor_all_ms"}.get(mode)
        floors = [row[floor_key] for row in rows if floor_key and row[floor_key] is not None]
        lines.append({"class": name, "mode": label, "ours_ms": ours, "peer_ms": theirs,
                      "ratio": ours / theirs if theirs else float("nan"),
                      "ours_hits": median([row["hits"] for row in rows]),
                      "peer_hits": median([row["peer_hits"] for row in rows]),
                      "floor_ms": median(floors), "peak_mb": measured["peak_kb"][number] / 1024.0,
                      "baseline_mb": measured["baseline_kb"] / 1024.0})
    return lines


def format_ms(value):
    if value != value:
        return "-"
    if value < 0.01:
        return "0"
    return "%.3g" % value if value < 10 else "%.0f" % value


def print_comparison(label, summaries):
    print("\n### %s\n" % label)
    print("| query class | our search | ours (ms) | peer (ms) | ratio | hits ours / peer "
          "| page-read floor (ms) | peak RSS (MB) |")
    print("|---|---|---:|---:|---:|---:|---:|---:|")
    for lines in summaries:
        for row in lines:
            print("| %s | %s | %s | %s | %.2f | %g / %g | %s | %.1f |" % (
                row["class"], row["mode"], format_ms(row["ours_ms"]), format_ms(row["peer_ms"]), row["ratio"],
                row["ours_hits"], row["peer_hits"], format_ms(row["floor_ms"]), row["peak_mb"]))
    print("\nPeak RSS of a driver right after setting the help set: %.1f MB." % summaries[0][0]["baseline_mb"])


def compare_file(label, arguments, root, files, query_list, results):
    peer = Peer(files)
    summaries = []
    for key, kind, kind_flags in KINDS:
        queries = [entry["query"] for entry in query_list[key]]
        for suffix, variant_flags in VARIANTS:
            name = kind + suffix
            print("  %s: %s (%d queries)" % (label, name, len(queries)), file=sys.stderr, flush=True)
            measured = run_class(arguments.driver, root, peer, queries, kind_flags | variant_flags, arguments.reps)
            results.setdefault(label, {})[name] = measured
            summaries.append(summarise(name, measured))
    return summaries


def describe(query, flags):
    how = "prefix" if flags & SEARCH_PREFIX_MATCH else "word"
    return "%s `%s`%s" % (how, query, ", titles only" if flags & SEARCH_TITLES_ONLY else "")


def met(condition):
    return "yes" if condition else "**no**"


def target_best_hits(arguments, lcl, peer):
    drivers = [Driver(arguments.driver, lcl, "top"), Driver(arguments.driver, lcl, "none")]
    rows = []
    for query, flags in TARGET_QUERIES:
        measured = alternate(drivers, peer, query, flags, arguments.reps)
        rows.append({"query": query, "flags": flags, "hits": measured["answers"][0]["hits"],
                     "peer_hits": measured["peer_hits"], "ours_ms": measured["ours_ms"][0],
                     "ours_all_ms": measured["ours_all_ms"][0], "bare_ms": measured["ours_ms"][1],
                     "peer_ms": measured["peer_ms"], "peer_all_ms": measured["peer_all_ms"]})
    for driver in drivers:
        driver.close()
    print("\n**Best %d hits with summaries against the peer's bare cold lookup** (target: ours at most the "
          "peer's time)\n" % SHOWN)
    print("| query | topics ours / peer | ours, best %d (ms) | the same without summaries (ms) | peer (ms) | ratio "
          "| met |" % SHOWN)
    print("|---|---:|---:|---:|---:|---:|---|")
    for row in rows:
        ratio = row["ours_ms"] / row["peer_ms"]
        print("| %s | %d / %d | %s | %s | %s | %.2f | %s |" % (
            describe(row["query"], row["flags"]), row["hits"], row["peer_hits"], format_ms(row["ours_ms"]),
            format_ms(row["bare_ms"]), format_ms(row["peer_ms"]), ratio, met(ratio <= 1.0)))
    return rows


def target_every_hit(arguments, lcl, peer):
    """Every hit summarised against the page-read floor, alternating with it and the
    peer."""
    query, flags = EVERY_HIT_QUERY
    every = Driver(arguments.driver, lcl, "all")
    bare = Driver(arguments.driver, lcl, "none")
    every.search(query, flags)
    bare.search(query, flags, floor=True, top=0)
    peer.search(query, flags)
    ours, unsummarised, floors, theirs = [], [], [], []
    answer = None
    for _ in range(arguments.reps):
        answer = every.search(query, flags)
        ours.append(answer["ms"][0])
        without = bare.search(query, flags, floor=True, top=0)
        unsummarised.append(without["ms"][0])
        floors.append(without["floor_ms"])
        theirs.append(peer.search(query, flags)[0])
    every.close()
    bare.close()
    row = {"query": query, "flags": flags, "hits": answer["hits"], "summarised": answer["summarised"],
           "ours_ms": median(ours), "bare_ms": median(unsummarised), "floor_ms": median(floors),
           "peer_ms": median(theirs), "ours_all_ms": ours, "bare_all_ms": unsummarised, "floor_all_ms": floors,
           "peer_all_ms": theirs}
    ratio = row["ours_ms"] / row["floor_ms"]
    share = row["summarised"] / row["hits"] if row["hits"] else float("nan")
    print("\n**Every hit summarised** (%s; targets: at most %.1f × the page-read floor, at least %d %% of hits "
          "with a summary)\n" % (describe(query, flags), EVERY_HIT_FLOOR_FACTOR, round(100 * SUMMARISED_SHARE)))
    print("| hits | with a summary | ours, every hit (ms) | the same without summaries (ms) "
          "| page-read floor (ms) | ours / floor | peer (ms) | met |")
    print("|---:|---:|---:|---:|---:|---:|---:|---|")
    print("| %d | %d (%.1f %%) | %s | %s | %s | %.2f | %s | %s, %s |" % (
        row["hits"], row["summarised"], 100 * share, format_ms(row["ours_ms"]), format_ms(row["bare_ms"]),
        format_ms(row["floor_ms"]), ratio, format_ms(row["peer_ms"]), met(ratio <= EVERY_HIT_FLOOR_FACTOR),
        met(share >= SUMMARISED_SHARE)))
    return row


def target_typing(arguments, lcl, peer):
    with open(os.path.join(arguments.queries, "lcl_typing.json")) as source:
        typing = json.load(source)
    drivers = [Driver(arguments.driver, lcl, "top"), Driver(arguments.driver, lcl, "none")]
    # The viewer keeps file facts between searches: container verdicts, topic
    # counts, topic tables and the body text of pages it summarised. A host that
    # types sees each query once, so this driver times each query the one time it
    # meets it, in list order, in one process that has served the queries before it
    # (repeating a query would time what it kept of that very query).
    kept_driver = Driver(arguments.driver, lcl, "top", keep_file_facts=True)
    rows = []
    for key, flags in (("words", 0), ("prefixes", SEARCH_PREFIX_MATCH)):
        for entry in typing[key]:
            kept_ms = kept_driver.search(entry["query"], flags)["ms"][0]
            measured = alternate(drivers, peer, entry["query"], flags, arguments.typing_reps)
            rows.append({"query": entry["query"], "flags": flags, "hits": measured["answers"][0]["hits"],
                         "peer_hits": measured["peer_hits"], "ours_ms": measured["ours_ms"][0],
                         "bare_ms": measured["ours_ms"][1], "kept_ms": kept_ms,
                         "peer_ms": measured["peer_ms"]})
    for driver in drivers + [kept_driver]:
        driver.close()
    ours = [row["ours_ms"] for row in rows]
    bare = [row["bare_ms"] for row in rows]
    kept = [row["kept_ms"] for row in rows]
    theirs = [row["peer_ms"] for row in rows]
    hits = [row["hits"] for row in rows]
    summary = {"queries": len(rows), "p50_ms": median(ours), "p95_ms": percentile(ours, 0.95), "max_ms": max(ours),
               "bare_p50_ms": median(bare), "bare_p95_ms": percentile(bare, 0.95),
               "kept_p50_ms": median(kept), "kept_p95_ms": percentile(kept, 0.95),
               "peer_p50_ms": median(theirs), "peer_p95_ms": percentile(theirs, 0.95),
               "min_hits": min(hits), "max_hits": max(hits), "rows": rows}
    print("\n**A host typing queries** (%d words and prefixes of `queries/lcl_typing.json`, %d to %d hits each, "
          "best %d with summaries; medians of %d runs per query; target: p95 under %g ms)\n" % (
              len(rows), summary["min_hits"], summary["max_hits"], SHOWN, arguments.typing_reps, TYPING_P95_MS))
    print("| | p50 (ms) | p95 (ms) | max (ms) | met |")
    print("|---|---:|---:|---:|---|")
    print("| ours, best %d | %s | %s | %s | %s |" % (SHOWN, format_ms(summary["p50_ms"]), format_ms(summary["p95_ms"]),
                                                    format_ms(summary["max_ms"]), met(summary["p95_ms"] < TYPING_P95_MS)))
    print("| ours, best %d, file facts kept (the viewer), each query once | %s | %s | %s | %s |" % (
        SHOWN, format_ms(summary["kept_p50_ms"]), format_ms(summary["kept_p95_ms"]), format_ms(max(kept)),
        met(summary["kept_p95_ms"] < TYPING_P95_MS)))
    print("| ours, best %d without summaries | %s | %s | %s | |" % (SHOWN,
        format_ms(summary["bare_p50_ms"]), format_ms(summary["bare_p95_ms"]), format_ms(max(bare))))
    print("| peer, bare cold lookup | %s | %s | %s | |" % (
        format_ms(summary["peer_p50_ms"]), format_ms(summary["peer_p95_ms"]), format_ms(max(theirs))))
    return summary


def tool_peak_kb(tool, arguments):
    """Peak resident size of one run of the tool, its output thrown away.

    Linux carries a process's memory high-water mark into the program it execs, so
    the tool started from this Python process would report Python's size when that
    is larger; GNU time starts it from a small process of its own."""
    if os.path.exists(GNU_TIME):
        run = subprocess.run([GNU_TIME, "-f", "%M", tool] + arguments, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True)
        return int(run.stderr.strip().splitlines()[-1])
    process = subprocess.Popen([tool] + arguments, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(process.pid, 0)
    return usage.ru_maxrss


def target_memory(arguments, lcl):
    query, flags = MEMORY_QUERY
    rows = []
    for mode, label in MODES[:2]:
        driver = Driver(arguments.driver, lcl, mode)
        answer = driver.search(query, flags)
        driver.close()
        rows.append({"what": "a host, %s" % label, "hits": answer["hits"], "peak_kb": answer["maxrss_kb"]})
    if arguments.tool and os.path.exists(arguments.tool):
        for label, options in (("the tool, every hit to a pipe", []), ("the tool, `-n %d`" % SHOWN, ["-n", str(SHOWN)])):
            rows.append({"what": label, "hits": None,
                         "peak_kb": tool_peak_kb(arguments.tool, ["search", "--prefix", "--format", "tsv"] + options
                                                 + [os.path.abspath(lcl), query])})
    print("\n**Peak memory** (%s, one search in a fresh process; target: under %g MB)\n" % (
        describe(query, flags), MEMORY_LIMIT_MB))
    print("| process | hits | peak RSS (MB) | met |")
    print("|---|---:|---:|---|")
    for row in rows:
        megabytes = row["peak_kb"] / 1024.0
        print("| %s | %s | %.1f | %s |" % (row["what"], row["hits"] if row["hits"] is not None else "-", megabytes,
                                         met(megabytes < MEMORY_LIMIT_MB)))
    return rows


def targets(arguments, results):
    print("\n### Targets (lcl.chm)")
    peer = Peer([arguments.lcl])
    measured = {}
    print("  targets: best hits", file=sys.stderr, flush=True)
    measured["best_hits"] = target_best_hits(arguments, arguments.lcl, peer)
    print("  targets: every hit", file=sys.stderr, flush=True)
    measured["every_hit"] = target_every_hit(arguments, arguments.lcl, peer)
    print("  targets: typing", file=sys.stderr, flush=True)
    measured["typing"] = target_typing(arguments, arguments.lcl, peer)
    print("  targets: memory", file=sys.stderr, flush=True)
    measured["memory"] = target_memory(arguments, arguments.lcl)
    results["targets"] = measured


def scaling(arguments, query_list, results):
    """Search time over help sets of 1 to 5 generated files, ours and the peer's."""
    # Words and prefixes of moderate breadth (tens to a few thousand topics per
    # file), so that the largest set still answers in seconds; the same for every
    # set size.
    words = [entry["query"] for entry in query_list["words"] if 20 <= entry["index_topics"] <= 2500][::2]
    prefixes = [entry["query"] for entry in query_list["prefixes"]
                if 40 <= entry["index_topics"] <= 2500][::1]
    count = len([name for name in os.listdir(arguments.generated) if name.endswith(".chm")])
    rows = []
    for files in range(1, count + 1):
        first = count - files + 1
        root = os.path.join(arguments.generated, "gen%d.chm" % first)
        print("  scaling: %d files" % files, file=sys.stderr, flush=True)
        drivers = [Driver(arguments.driver, root, "top"), Driver(arguments.driver, root, "all")]
        peer = Peer([os.path.join(arguments.generated, "gen%d.chm" % number) for number in range(first, count + 1)])
        row = {"files": files}
        for key, queries, flags in (("words", words, 0), ("prefixes", prefixes, SEARCH_PREFIX_MATCH)):
            top_total = every_total = theirs_total = 0.0
            hits = 0
            for query in queries:
                measured = alternate(drivers, peer, query, flags, arguments.scaling_reps)
                top_total += measured["ours_ms"][0]
                every_total += measured["ours_ms"][1]
                theirs_total += measured["peer_ms"]
                hits += measured["answers"][1]["hits"]
            row[key + "_top_ms"] = top_total
            row[key + "_ms"] = every_total
            row[key + "_peer_ms"] = theirs_total
            row[key + "_hits"] = hits
        for driver in drivers:
            driver.close()
        rows.append(row)
    results["scaling"] = {"words": words, "prefixes": prefixes, "rows": rows}
    print("\n### Scaling over the generated help set\n")
    print("Sums of per-query medians (%d alternating runs after a warm-up) over %d words (%s) and %d "
          "prefixes (%s); the set of k files is gen(6-k).chm with the files it merges." % (
              arguments.scaling_reps, len(words), ", ".join(words), len(prefixes), ", ".join(prefixes)))
    print("\n| files | words: best %d (ms) | every hit (ms) | peer (ms) | hits | every hit, µs per hit "
          "| prefixes: best %d (ms) | every hit (ms) | peer (ms) | hits | every hit, µs per hit |" % (SHOWN, SHOWN))
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for row in rows:
        cells = [str(row["files"])]
        for key in ("words", "prefixes"):
            cells += [format_ms(row[key + "_top_ms"]), format_ms(row[key + "_ms"]), format_ms(row[key + "_peer_ms"]),
                      str(row[key + "_hits"]), "%.0f" % (1000.0 * row[key + "_ms"] / max(row[key + "_hits"], 1))]
        print("| " + " | ".join(cells) + " |")


def machine():
    model = "unknown CPU"
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return "%s, %d CPUs (nproc), %s, Python %s" % (model, os.cpu_count(), platform.platform(),
                                                  platform.python_version())


SECTIONS = ("targets", "lcl", "scaling")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--driver", required=True)
    parser.add_argument("--tool", help="the chmsearch tool, for its peak memory")
    parser.add_argument("--lcl", help="lcl.chm")
    parser.add_argument("--generated", help="folder of gen1.chm ... genN.chm")
    parser.add_argument("--queries", default=os.path.join(os.path.dirname(__file__), "queries"))
    parser.add_argument("--reps", type=int, default=7)
    parser.add_argument("--typing-reps", type=int, default=5)
    parser.add_argument("--scaling-reps", type=int, default=3)
    parser.add_argument("--sections", default=",".join(SECTIONS),
                        help="which of %s to run, comma-separated (default all)" % ", ".join(SECTIONS))
    parser.add_argument("--compare-generated", action="store_true",
                        help="also the comparison table over the whole generated set (slow: its "
                             "broadest queries take tens of seconds on each side)")
    parser.add_argument("--json", help="write every measurement here")
    arguments = parser.parse_args()
    sections = set(arguments.sections.split(","))
    if not sections <= set(SECTIONS):
        parser.error("--sections takes some of " + ", ".join(SECTIONS))

    print("Machine: " + machine())
    print("Medians of %d alternating runs per query after one warm-up; a class is the median "
          "of its queries." % arguments.reps)
    results = {"machine": machine()}
    if arguments.lcl and "targets" in sections:
        targets(arguments, results)
    if arguments.lcl and "lcl" in sections:
        with open(os.path.join(arguments.queries, "lcl.json")) as source:
            query_list = json.load(source)
        print_comparison("lcl.chm", compare_file("lcl.chm", arguments, arguments.lcl, [arguments.lcl],
                                                 query_list, results))
    if arguments.generated and "scaling" in sections:
        with open(os.path.join(arguments.queries, "generated.json")) as source:
            query_list = json.load(source)
        files = sorted(os.path.join(arguments.generated, name) for name in os.listdir(arguments.generated)
                       if name.endswith(".chm"))
        if arguments.compare_generated:
            print_comparison("generated help set (%d files)" % len(files),
                             compare_file("generated", arguments, os.path.join(arguments.generated, "gen1.chm"),
                                          files, query_list, results))
        scaling(arguments, query_list, results)
    if arguments.json:
        with open(arguments.json, "w") as out:
            json.dump(results, out, indent=1)


if __name__ == "__main__":
    main()
