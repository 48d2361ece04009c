#!/usr/bin/python3
"""Inclusive and exclusive shares of the functions in `perf script` output.

    perf record --call-graph dwarf -o prof.data DRIVER HELP.chm < requests
    perf script -i prof.data | bench/fold_profile.py [--top N] [--under FUNCTION]

A function's inclusive share counts the samples with it anywhere on the stack (once
per sample), its exclusive share the samples it was running in. --under keeps only
samples with FUNCTION on the stack and also lists what FUNCTION's direct callees
take, which splits a stage into its parts.
"""

import argparse
import collections
import re
import sys

FRAME = re.compile(r"^\s+[0-9a-f]+\s+(.+?)\s+\((.*)\)$")


def stacks(lines):
    stack = []
    for line in lines:
        if not line.strip():
            if stack:
                yield stack
            stack = []
            continue
        match = FRAME.match(line)
        if match:
            name = re.sub(r"\+0x[0-9a-f]+$", "", match.group(1))
            name = re.sub(r"\[abi:cxx11\]", "", name)
            if name.startswith("[unknown]"):
                name = "[unknown in %s]" % match.group(2).rsplit("/", 1)[-1]
            stack.append(name)
    if stack:
        yield stack


def short(name):
    return re.sub(r"\(.*", "", name)[:90]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", type=int, default=25)
    parser.add_argument("--under")
    arguments = parser.parse_args()
    inclusive = collections.Counter()
    exclusive = collections.Counter()
    callees = collections.Counter()
    total = 0
    for stack in stacks(sys.stdin):  # innermost frame first
        names = [short(name) for name in stack]
        if arguments.under:
            if arguments.under not in names:
                continue
            position = len(names) - 1 - names[::-1].index(arguments.under)
            callees[names[position - 1] if position > 0 else "(self)"] += 1
        total += 1
        exclusive[names[0]] += 1
        inclusive.update(set(names))
    print("%d samples%s" % (total, " under " + arguments.under if arguments.under else ""))
    print("\ninclusive  exclusive  function")
    for name, count in inclusive.most_common(arguments.top):
        print("%8.1f%%  %8.1f%%  %s" % (100.0 * count / total, 100.0 * exclusive[name] / total, name))
    if arguments.under:
        print("\ndirect callees of %s" % arguments.under)
        for name, count in callees.most_common(arguments.top):
            print("%8.1f%%  %s" % (100.0 * count / total, name))


if __name__ == "__main__":
    main()
