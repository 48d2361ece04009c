#!/usr/bin/python3
"""Side-by-side benchmark: our whole search against the peer reader's bare lookups.

    compare.py --driver BUILD/bench/bench_search_driver --lcl lcl.chm --generated DIR

Our side runs in bench_search_driver, one process per query class (so that its peak
resident size is that class's), which times each Search call itself. The peer is
Debian's python3-chm, loaded into this process and timed around each Search call.
For every query the two run alternately, REPS times each after one untimed warm-up
(3 times when the warm-up took a second or more on either side, once when it took
ten), and each side's median counts. A class's figure is the median of its queries'
medians. The peer only looks up single words and prefixes in one file: a query of
several words costs it one lookup per word, a phrase likewise (it cannot match
phrases), stemming is the same whole-word lookup (it cannot stem), and a help set of
several files costs it one lookup per file (it does not follow merges).

Prints the comparison table and the scaling table as Markdown; --json keeps every
measurement.
"""

import argparse
import json
import os
import platform
import statistics
import subprocess
import sys
import time

from chm import chm

SEARCH_PREFIX_MATCH = 0x01
SEARCH_TITLES_ONLY = 0x02
SEARCH_STEMMING = 0x04

KINDS = [("words", "word", 0), ("prefixes", "prefix", SEARCH_PREFIX_MATCH),
         ("two_words", "two words", 0), ("phrases", "phrase", 0)]
SLOW_MS = 1000.0
SLOW_REPS = 3
VERY_SLOW_MS = 10000.0
VARIANTS = [("", 0), (" +stem", SEARCH_STEMMING), (" +titles", SEARCH_TITLES_ONLY)]


class Driver:
    """Our side: a bench_search_driver process holding one help set."""

    def __init__(self, executable, chm_path):
        self.process = subprocess.Popen([executable, chm_path], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        ready = json.loads(self.process.stdout.readline() or "{}")
        if not ready.get("ready"):
            sys.exit("bench_search_driver cannot search " + chm_path)
        self.baseline_kb = ready["maxrss_kb"]

    def search(self, query, flags, reps=1, floor=False):
        self.process.stdin.write(json.dumps({"query": query, "flags": flags, "reps": reps,
                                             "floor": floor}) + "\n")
        answer = json.loads(self.process.stdout.readline())
        if "error" in answer:
            sys.exit("bench_search_driver: " + answer["error"])
        return answer

    def close(self):
        self.process.stdin.close()
        self.process.wait()


class Peer:
    """The peer: python3-chm's lookups, one CHMFile per file of the help set."""

    def __init__(self, chm_paths):
        self.files = []
        for path in chm_paths:
            handle = chm.CHMFile()
            if not handle.LoadCHM(path):
                sys.exit("the peer cannot load " + path)
            self.files.append(handle)

    def search(self, query, flags):
        """Seconds for all lookups of the query, and the number of distinct topics."""
        words = [word.encode() for word in query.replace('"', " ").split()]
        whole_words = 0 if flags & SEARCH_PREFIX_MATCH else 1
        titles_only = 1 if flags & SEARCH_TITLES_ONLY else 0
        found = set()
        start = time.perf_counter()
        for number, handle in enumerate(self.files):
            for word in words:
                _, hits = handle.Search(word, whole_words, titles_only)
                found.update((number, url) for url in (hits or {}).values())
        return time.perf_counter() - start, len(found)


def median(values):
    return statistics.median(values) if values else float("nan")


def run_class(driver_path, root, peer, queries, flags, reps):
    driver = Driver(driver_path, root)
    rows = []
    for query in queries:
        warm_ours = driver.search(query, flags)["ms"][0]
        warm_theirs = peer.search(query, flags)[0] * 1000.0
        # Queries that take seconds on either side get fewer runs, so that a whole
        # benchmark stays within minutes; their medians are steady anyway.
        slowest = max(warm_ours, warm_theirs)
        runs = reps if slowest < SLOW_MS else min(reps, SLOW_REPS if slowest < VERY_SLOW_MS else 1)
        ours, theirs = [], []
        ours_hits = theirs_hits = 0
        for _ in range(runs):
            answer = driver.search(query, flags)
            ours.append(answer["ms"][0])
            ours_hits = answer["hits"]
            seconds, theirs_hits = peer.search(query, flags)
            theirs.append(seconds * 1000.0)
        rows.append({"query": query, "ours_ms": median(ours), "peer_ms": median(theirs),
                     "ours_hits": ours_hits, "peer_hits": theirs_hits,
                     "ours_all_ms": ours, "peer_all_ms": theirs})
    peak_kb = driver.search(queries[0], flags)["maxrss_kb"]
    # The page-read floor holds every hit's page record at once; it runs after the
    # class's peak memory has been taken.
    for row in rows:
        row["floor_ms"] = driver.search(row["query"], flags, floor=True).get("floor_ms")
    driver.close()
    return {"rows": rows, "peak_kb": peak_kb, "baseline_kb": driver.baseline_kb}


def per_topic(rows, side):
    return median([row[side + "_ms"] / row[side + "_hits"] for row in rows if row[side + "_hits"] > 0])


def summarise(name, measured):
    rows = measured["rows"]
    ours = median([row["ours_ms"] for row in rows])
    theirs = median([row["peer_ms"] for row in rows])
    ours_per_topic = per_topic(rows, "ours")
    theirs_per_topic = per_topic(rows, "peer")
    floors = [row["floor_ms"] for row in rows if row["floor_ms"] is not None]
    return {"class": name, "ours_ms": ours, "peer_ms": theirs, "ratio": ours / theirs if theirs else float("nan"),
            "ours_hits": median([row["ours_hits"] for row in rows]),
            "peer_hits": median([row["peer_hits"] for row in rows]),
            "ratio_per_topic": ours_per_topic / theirs_per_topic if theirs_per_topic else float("nan"),
            "floor_ms": median(floors), "peak_mb": measured["peak_kb"] / 1024.0,
            "baseline_mb": measured["baseline_kb"] / 1024.0}


def format_ms(value):
    if value != value:
        return "-"
    if value < 0.01:
        return "0"
    return "%.3g" % value if value < 10 else "%.0f" % value


def print_comparison(label, summaries):
    print("\n### %s\n" % label)
    print("| query class | ours (ms) | peer (ms) | ratio | hits ours / peer | ratio per topic "
          "| page-read floor (ms) | peak RSS (MB) |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for row in summaries:
        print("| %s | %s | %s | %.2f | %g / %g | %.2f | %s | %.1f |" % (
            row["class"], format_ms(row["ours_ms"]), format_ms(row["peer_ms"]), row["ratio"],
            row["ours_hits"], row["peer_hits"], row["ratio_per_topic"], format_ms(row["floor_ms"]),
            row["peak_mb"]))
    print("\nPeak RSS of the driver right after setting the help set: %.1f MB." % summaries[0]["baseline_mb"])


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
        driver = Driver(arguments.driver, root)
        peer = Peer([os.path.join(arguments.generated, "gen%d.chm" % number) for number in range(first, count + 1)])
        row = {"files": files}
        for key, queries, flags in (("words", words, 0), ("prefixes", prefixes, SEARCH_PREFIX_MATCH)):
            ours_total = theirs_total = 0.0
            hits = 0
            for query in queries:
                driver.search(query, flags)
                peer.search(query, flags)
                ours, theirs = [], []
                for _ in range(arguments.scaling_reps):
                    answer = driver.search(query, flags)
                    ours.append(answer["ms"][0])
                    theirs.append(peer.search(query, flags)[0] * 1000.0)
                ours_total += median(ours)
                theirs_total += median(theirs)
                hits += answer["hits"]
            row[key + "_ms"] = ours_total
            row[key + "_peer_ms"] = theirs_total
            row[key + "_hits"] = hits
        driver.close()
        rows.append(row)
    results["scaling"] = {"words": words, "prefixes": prefixes, "rows": rows}
    print("\n### Scaling over the generated help set\n")
    print("Sums of per-query medians (%d alternating runs after a warm-up) over %d words (%s) and %d "
          "prefixes (%s); the set of k files is gen(6-k).chm with the files it merges." % (
              arguments.scaling_reps, len(words), ", ".join(words), len(prefixes), ", ".join(prefixes)))
    print("\n| files | words: ours (ms) | peer (ms) | hits | ours µs per hit "
          "| prefixes: ours (ms) | peer (ms) | hits | ours µs per hit |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for row in rows:
        print("| %d | %s | %s | %d | %.0f | %s | %s | %d | %.0f |" % (
            row["files"], format_ms(row["words_ms"]), format_ms(row["words_peer_ms"]), row["words_hits"],
            1000.0 * row["words_ms"] / max(row["words_hits"], 1), format_ms(row["prefixes_ms"]),
            format_ms(row["prefixes_peer_ms"]), row["prefixes_hits"],
            1000.0 * row["prefixes_ms"] / max(row["prefixes_hits"], 1)))


def machine():
    model = "unknown CPU"
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return "%s, %d CPUs (nproc), %s, Python %s" % (model, os.cpu_count(), platform.platform(),
                                                  platform.python_version())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--driver", required=True)
    parser.add_argument("--lcl", help="lcl.chm")
    parser.add_argument("--generated", help="folder of gen1.chm ... genN.chm")
    parser.add_argument("--queries", default=os.path.join(os.path.dirname(__file__), "queries"))
    parser.add_argument("--reps", type=int, default=7)
    parser.add_argument("--scaling-reps", type=int, default=3)
    parser.add_argument("--compare-generated", action="store_true",
                        help="also the comparison table over the whole generated set (slow: its "
                             "broadest queries take tens of seconds on each side)")
    parser.add_argument("--json", help="write every measurement here")
    arguments = parser.parse_args()

    print("Machine: " + machine())
    print("Medians of %d alternating runs per query after one warm-up; a class is the median "
          "of its queries." % arguments.reps)
    results = {"machine": machine()}
    if arguments.lcl:
        with open(os.path.join(arguments.queries, "lcl.json")) as source:
            query_list = json.load(source)
        print_comparison("lcl.chm", compare_file("lcl.chm", arguments, arguments.lcl, [arguments.lcl],
                                                 query_list, results))
    if arguments.generated:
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
