#!/usr/bin/env python3
"""Load test of `chmsearch serve`: typing-style searches from one and eight
clients, the answers that need no search meanwhile, memory over many mixed
requests, and idle and slow connections beside a client that wants an answer.

    bench/viewer_load.py --chmsearch build/chmsearch --chm bench-data/lcl.chm

Starts the server itself (`serve --port 0 --no-browser`), takes the address with
its token from the first line it prints, and prints one table of figures.
Standard library only.
"""

import argparse
import http.client
import json
import random
import re
import socket
import statistics
import subprocess
import threading
import time
import urllib.parse

# Words a person types in a class reference, each typed letter by letter from its
# second letter on: "bu", "but", ... "button".
TYPED_WORDS = [
    "button", "canvas", "dialog", "form", "color", "brush", "font", "image", "menu", "panel",
    "label", "list", "edit", "memo", "timer", "bitmap", "pen", "grid", "tree", "control",
    "window", "event", "string", "create", "destroy", "paint", "screen", "mouse", "key", "scroll",
    "align", "anchor", "border", "caption", "cursor", "hint", "style", "text",
]


def typed_queries(count):
    queries = []
    for word in TYPED_WORDS:
        for end in range(2, len(word) + 1):
            queries.append(word[:end])
    return queries[:count]


def percentile(values, fraction):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    index = min(len(ordered) - 1, max(0, int(round(fraction * (len(ordered) - 1)))))
    return ordered[index]


class Viewer:
    """A running `chmsearch serve` and the cookie its printed address hands out."""

    def __init__(self, chmsearch, chm):
        self.process = subprocess.Popen(
            [chmsearch, "serve", "--port", "0", "--no-browser", chm],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+)", line)
        if not match:
            raise SystemExit("no address in: " + line + self.process.stderr.read())
        self.port = int(match.group(1))
        self.token = match.group(2)
        connection = self.connect()
        connection.request("GET", "/?token=" + self.token)
        response = connection.getresponse()
        response.read()
        cookie = response.getheader("Set-Cookie", "")
        self.cookie = cookie.split(";")[0]
        connection.close()

    def connect(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        connection.connect()
        return connection

    def get(self, connection, path):
        """Status, body and milliseconds of one GET on a kept-alive connection."""
        start = time.perf_counter()
        connection.request("GET", path, headers={"Cookie": self.cookie})
        response = connection.getresponse()
        body = response.read()
        return response.status, body, (time.perf_counter() - start) * 1000.0

    def rss_kib(self, field="VmRSS"):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)


def search_path(query):
    return "/api/search?q=" + urllib.parse.quote(query) + "&prefix=1"


def topic_paths(viewer, count):
    connection = viewer.connect()
    status, body, _ = viewer.get(connection, "/api/contents")
    urls = []

    def walk(nodes):
        for node in nodes:
            if node.get("url"):
                urls.append(node["url"])
            walk(node.get("children", []))

    walk(json.loads(body))
    connection.close()
    random.Random(7).shuffle(urls)
    return urls[:count]


def run_clients(clients, work):
    """Runs work(client_index, results) on `clients` threads; returns the results."""
    results = [[] for _ in range(clients)]
    threads = [threading.Thread(target=work, args=(i, results[i])) for i in range(clients)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return [value for part in results for value in part]


def typing(viewer, clients, queries):
    def work(index, times):
        connection = viewer.connect()
        ordered = queries[index * 7 % len(queries):] + queries[:index * 7 % len(queries)]
        for query in ordered:
            status, _, ms = viewer.get(connection, search_path(query))
            assert status == 200, status
            times.append(ms)
        connection.close()
    return run_clients(clients, work)


def browsing_during(viewer, pages, busy):
    """Contents, pages and assets, one after another, while `busy` runs."""
    times = {"contents": [], "page": [], "asset": [], "404": []}
    done = threading.Event()

    def browse():
        connection = viewer.connect()
        i = 0
        while not done.is_set():
            for kind, path in (("contents", "/api/contents"), ("page", pages[i % len(pages)]),
                               ("asset", "/viewer.js"), ("404", "/topic/0/no-such-page.htm")):
                _, _, ms = viewer.get(connection, path)
                times[kind].append(ms)
            i += 1
        connection.close()

    thread = threading.Thread(target=browse)
    thread.start()
    result = busy()
    done.set()
    thread.join()
    return result, times


def quick_answers(viewer, pages, rounds):
    connection = viewer.connect()
    times = []
    for i in range(rounds):
        for path in (pages[i % len(pages)], "/viewer.js", "/topic/0/no-such-page.htm", "/api/helpset"):
            _, _, ms = viewer.get(connection, path)
            times.append(ms)
    connection.close()
    return times


def mixed(viewer, clients, total, queries, pages):
    per_client = total // clients

    def work(index, statuses):
        rng = random.Random(index)
        connection = viewer.connect()
        for _ in range(per_client):
            pick = rng.random()
            if pick < 0.4:
                path = search_path(rng.choice(queries))
            elif pick < 0.8:
                path = rng.choice(pages)
            elif pick < 0.9:
                path = "/api/contents"
            else:
                path = rng.choice(["/", "/viewer.js", "/viewer.css", "/api/helpset", "/topic/0/missing.htm"])
            status, _, _ = viewer.get(connection, path)
            statuses.append(status)
        connection.close()
    return run_clients(clients, work)


def answered_beside(viewer, hold):
    """Milliseconds to answer one request while `hold()` keeps connections busy."""
    release = hold()
    try:
        time.sleep(0.5)
        connection = viewer.connect()
        _, _, ms = viewer.get(connection, "/api/helpset")
        connection.close()
        return ms
    finally:
        release()


def idle_connections(viewer, count):
    def hold():
        held = []
        for _ in range(count):
            connection = viewer.connect()
            viewer.get(connection, "/api/helpset")  # then left open, idle
            held.append(connection)
        return lambda: [c.close() for c in held]
    return hold


def slow_senders(viewer, count):
    def hold():
        stop = threading.Event()
        request = f"GET /api/helpset HTTP/1.1\r\nHost: 127.0.0.1:{viewer.port}\r\nX-Slow: " + "a" * 64

        def drip():
            with socket.create_connection(("127.0.0.1", viewer.port)) as sock:
                for byte in request.encode():
                    if stop.is_set():
                        return
                    try:
                        sock.send(bytes([byte]))
                    except OSError:
                        return
                    stop.wait(1.0)

        threads = [threading.Thread(target=drip) for _ in range(count)]
        for thread in threads:
            thread.start()

        def release():
            stop.set()
            for thread in threads:
                thread.join()
        return release
    return hold


def row(name, values):
    print(f"| {name} | {len(values)} | {percentile(values, 0.5):.1f} | {percentile(values, 0.95):.1f} | "
          f"{percentile(values, 0.99):.1f} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--chmsearch", required=True)
    parser.add_argument("--chm", required=True)
    parser.add_argument("--queries", type=int, default=200)
    parser.add_argument("--mixed", type=int, default=10000)
    arguments = parser.parse_args()

    viewer = Viewer(arguments.chmsearch, arguments.chm)
    try:
        queries = typed_queries(arguments.queries)
        pages = topic_paths(viewer, 500)
        rss_start = viewer.rss_kib()
        typing(viewer, 1, queries[:20])  # warm the engines and the page cache

        print("| what | requests | p50 ms | p95 ms | p99 ms |")
        print("|---|---:|---:|---:|---:|")
        row("typing, 1 client", typing(viewer, 1, queries))
        eight, browsing = browsing_during(viewer, pages, lambda: typing(viewer, 8, queries))
        row("typing, 8 clients at once", eight)
        for kind, times in browsing.items():
            row(f"{kind} during the 8 clients", times)
        row("page, asset, 404, helpset (no search)", quick_answers(viewer, pages, 250))

        statuses = mixed(viewer, 4, arguments.mixed, queries, pages)
        errors = sum(1 for status in statuses if status >= 500)
        print()
        print(f"RSS: {rss_start / 1024:.0f} MB at start, {viewer.rss_kib() / 1024:.0f} MB after "
              f"{len(statuses)} mixed requests from 4 clients (peak {viewer.rss_kib('VmHWM') / 1024:.0f} MB); "
              f"{errors} answers 5xx")
        print(f"A request beside 200 idle keep-alive connections: "
              f"{answered_beside(viewer, idle_connections(viewer, 200)):.1f} ms")
        print(f"A request beside 14 clients sending a byte a second: "
              f"{answered_beside(viewer, slow_senders(viewer, 14)):.1f} ms")
    finally:
        viewer.stop()


if __name__ == "__main__":
    main()
