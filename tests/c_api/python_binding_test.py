"""The ctypes binding and its example program against the sample help set.

Run by CTest with CHMSEARCH_LIBRARY (the shared library), CHMSEARCH_SAMPLES_DIR (the
compiled sample help set) and CHMSEARCH_PYTHON_DIR (the binding's folder) set.
"""

import dataclasses
import os
import subprocess
import sys
import tempfile
import unittest

PYTHON_DIR = os.environ["CHMSEARCH_PYTHON_DIR"]
SAMPLES = os.environ["CHMSEARCH_SAMPLES_DIR"]
sys.dont_write_bytecode = True
sys.path.insert(0, PYTHON_DIR)

from chmsearch import ChmSearch, ChmSearchError, Flags, HelpSet, Hit, Status, library_version  # noqa: E402


def sample(name: str) -> str:
    return os.path.join(SAMPLES, name)


class BindingTest(unittest.TestCase):
    def test_open_describes_the_help_set(self) -> None:
        with ChmSearch() as search:
            help_set = search.open(sample("notes.chm"))
        self.assertEqual(
            help_set,
            HelpSet(
                folder=SAMPLES,
                chm_path=sample("notes.chm"),
                title="Lighthouse Notes Help",
                default_topic_url=f"mk:@MSITStore:{sample('notes.chm')}::/welcome.htm",
                lcid=1033,
                supported_flags=Flags.TITLES_ONLY | Flags.STEMMING | Flags.SYNONYMS | Flags.STOP_WORDS,
                files=tuple(sample(name) for name in ("notes.chm", "editing.chm", "sharing.chm", "printing.chm")),
            ),
        )

    def test_search_gives_hits_best_first(self) -> None:
        with ChmSearch() as search:
            search.open(sample("notes.chm"))
            hits = search.search("print")
            prefixed = search.search("pri", Flags.PREFIX_MATCH)
        self.assertEqual([hit.topic_title for hit in hits],
                         ["Keyboard shortcuts", "Printing a note", "Choosing a printer"])
        self.assertTrue(all(isinstance(hit, Hit) for hit in hits))
        self.assertEqual(hits[1].chm_title, "Printing Notes")
        self.assertEqual(hits[1].url, f"mk:@MSITStore:{sample('printing.chm')}::/print.htm")
        self.assertAlmostEqual(hits[0].rank, 3.0)
        self.assertTrue(hits[1].summary.startswith("You can print one page"))
        self.assertEqual([hit.rank for hit in prefixed], sorted((hit.rank for hit in prefixed), reverse=True))
        self.assertGreater(len(prefixed), len(hits))
        with self.assertRaises(dataclasses.FrozenInstanceError):
            hits[0].rank = 0.0  # type: ignore[misc]

    def test_max_results_keeps_the_best_and_counts_all(self) -> None:
        with ChmSearch() as search:
            search.open(sample("notes.chm"))
            everything = search.search("pri", Flags.PREFIX_MATCH)
            best = search.search("pri", Flags.PREFIX_MATCH, max_results=2)
            unlimited = search.search("pri", Flags.PREFIX_MATCH, max_results=0)
            with self.assertRaises(ValueError):
                search.search("pri", max_results=-1)
        self.assertEqual(everything.total, len(everything))
        self.assertEqual(best, everything[:2])
        self.assertEqual(best.total, len(everything))
        self.assertEqual(unlimited, everything)

    def test_nothing_found_is_an_empty_list(self) -> None:
        with ChmSearch() as search:
            search.open(sample("notes.chm"))
            self.assertEqual(search.search("zebra"), [])
            self.assertEqual(search.search("caf\u00e9"), [])

    def test_title_of_any_file(self) -> None:
        with ChmSearch() as search:
            self.assertEqual(search.title(sample("printing.chm")), "Printing Notes")

    def test_errors_raise_with_their_status(self) -> None:
        with tempfile.TemporaryDirectory() as folder:
            junk = os.path.join(folder, "junk.chm")
            with open(junk, "wb") as file:
                file.write(b"not a help file")
            cases = [
                (lambda search: search.search("print"), Status.NO_HELP_SET, "No help set"),
                (lambda search: search.open(junk), Status.NOT_CHM_FILE, "junk.chm"),
                (lambda search: search.open(sample("missing.chm")), Status.NOT_CHM_FILE, "missing.chm"),
                (lambda search: search.title(sample("notes")), Status.NOT_CHM_FILE, "not a usable CHM"),
                (lambda search: search.open(os.fsdecode(b"/tmp/\xff.chm")), Status.INVALID_ARGUMENT, "UTF-8"),
            ]
            with ChmSearch() as search:
                for call, status, text in cases:
                    with self.subTest(status=status, text=text):
                        with self.assertRaises(ChmSearchError) as raised:
                            call(search)
                        self.assertEqual(raised.exception.status, status)
                        self.assertIn(text, str(raised.exception))

    def test_a_named_synonym_list_serves_the_next_help_set(self) -> None:
        with tempfile.TemporaryDirectory() as folder:
            own = os.path.join(folder, "own.xml")
            with open(own, "wb") as out:
                out.write(b"\xef\xbb\xbf<?xml version='1.0'?><synonym-list><lcid>1033</lcid><list-data>"
                          b"<syn><word>zyzzyva</word><word>printer</word></syn></list-data></synonym-list>")
            not_a_list = os.path.join(folder, "text.xml")
            with open(not_a_list, "w") as out:
                out.write("printer, zyzzyva")
            with ChmSearch() as search:
                search.open(sample("notes.chm"), synonyms=own)
                titles = [hit.topic_title for hit in search.search("zyzzyva", Flags.SYNONYMS)]
                with self.assertRaises(ChmSearchError) as raised:
                    search.open(sample("notes.chm"), synonyms=not_a_list)
                search.open(sample("notes.chm"))
                again = search.search("zyzzyva", Flags.SYNONYMS)
        self.assertEqual(titles, ["Choosing a printer"])
        self.assertEqual(raised.exception.status, Status.NOT_SYNONYM_LIST)
        self.assertEqual(again, [])

    def test_closed_search_refuses_calls(self) -> None:
        search = ChmSearch()
        search.close()
        search.close()
        with self.assertRaises(ValueError):
            search.search("print")

    def test_library_version(self) -> None:
        self.assertRegex(library_version(), r"^\d+\.\d+\.\d+$")


class ExampleTest(unittest.TestCase):
    def run_example(self, *arguments: str) -> subprocess.CompletedProcess:
        return subprocess.run([sys.executable, os.path.join(PYTHON_DIR, "search.py"), *arguments],
                              capture_output=True, text=True, timeout=60, check=False)

    def test_prints_the_hits(self) -> None:
        result = self.run_example(sample("notes.chm"), '"page setup"')
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(
            result.stdout.splitlines(),
            [
                "Lighthouse Notes Help (4 files)",
                "1. 5.000  Page setup and margins  [Printing Notes]",
                f"   mk:@MSITStore:{sample('printing.chm')}::/page_setup.htm",
                "   Page setup sets the paper size, the orientation and the margins of printed pages...",
            ],
        )

    def test_words_may_come_as_several_arguments(self) -> None:
        result = self.run_example("--prefix", sample("notes.chm"), "pri", "note")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("1. ", result.stdout)

    def test_a_reader_that_stops_early_is_no_error(self) -> None:
        example = subprocess.Popen([sys.executable, os.path.join(PYTHON_DIR, "search.py"), "--prefix",
                                    sample("notes.chm"), "p"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        assert example.stdout is not None and example.stderr is not None
        example.stdout.close()  # as `head` does once it has read enough, here before the first line
        errors = example.stderr.read().decode()
        example.wait(timeout=60)
        self.assertEqual(errors, "")
        self.assertEqual(example.returncode, 0)

    def test_exit_status_tells_nothing_found_and_errors(self) -> None:
        nothing = self.run_example(sample("notes.chm"), "zebra")
        self.assertEqual((nothing.returncode, nothing.stdout.splitlines()[-1]), (1, "nothing found for zebra"))
        missing = self.run_example(sample("missing.chm"), "print")
        self.assertEqual(missing.returncode, 2)
        self.assertIn("missing.chm", missing.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
