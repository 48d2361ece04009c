#!/usr/bin/env python3
"""Searches a help set and prints its hits, best first.

    python3 search.py [--prefix] [--titles-only] [--stem] HELP.chm QUERY...

Words of QUERY may come as several arguments; put a phrase in double quotes inside
one argument ('"page setup"'). Exit status: 0 hits found, 1 nothing found, 2 error.
"""

import argparse
import os
import sys

from chmsearch import ChmSearch, ChmSearchError, Flags


def parse_arguments(argv: list[str]) -> argparse.Namespace:
    parser = argparse.ArgumentParser(description="Full-text search over a CHM help set.")
    parser.add_argument("--prefix", action="store_const", const=Flags.PREFIX_MATCH, default=Flags.NONE,
                        help="words also match index words beginning with them")
    parser.add_argument("--titles-only", action="store_const", const=Flags.TITLES_ONLY, default=Flags.NONE,
                        help="search topic titles only")
    parser.add_argument("--stem", action="store_const", const=Flags.STEMMING, default=Flags.NONE,
                        help="words also match words with the same stem")
    parser.add_argument("help_file", metavar="HELP.chm")
    parser.add_argument("query", metavar="QUERY", nargs="+")
    return parser.parse_args(argv)


def main(argv: list[str]) -> int:
    arguments = parse_arguments(argv)
    flags = arguments.prefix | arguments.titles_only | arguments.stem
    query = " ".join(arguments.query)
    try:
        with ChmSearch() as search:
            # An absolute path makes the hits' URLs usable from any folder.
            help_set = search.open(os.path.abspath(arguments.help_file))
            print(f"{help_set.title} ({len(help_set.files)} files)")
            hits = search.search(query, flags)
    except BrokenPipeError:
        raise  # not the library's failure: see run
    except (ChmSearchError, OSError) as error:
        print(f"search.py: {error}", file=sys.stderr)
        return 2
    if not hits:
        print(f"nothing found for {query}")
        return 1
    for number, hit in enumerate(hits, start=1):
        print(f"{number}. {hit.rank:.3f}  {hit.topic_title}  [{hit.chm_title}]")
        print(f"   {hit.url}")
        if hit.summary:
            print(f"   {hit.summary}")
    return 0


def run(argv: list[str]) -> int:
    """main, quiet when the reader of the output goes away (`search.py ... | head`)."""
    try:
        status = main(argv)
        sys.stdout.flush()
        return status
    except BrokenPipeError:
        # Python would report the failed flush once more at exit: standard output
        # points at nothing from here on.
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, sys.stdout.fileno())
        return 0  # the search itself went well; only its reader left


if __name__ == "__main__":
    sys.exit(run(sys.argv[1:]))
