"""Full-text search over Compiled HTML Help (CHM) files through libchmsearch's C
interface, with ctypes and nothing else from outside the standard library.

    from chmsearch import ChmSearch, Flags

    with ChmSearch() as search:
        help_set = search.open("/usr/share/doc/app/help.chm")
        for hit in search.search('"page setup" margins', Flags.PREFIX_MATCH):
            print(f"{hit.rank:.3f} {hit.topic_title}  {hit.url}")

The library is loaded from the path in the environment variable CHMSEARCH_LIBRARY,
else, for the copy of this module installed with the library, from the library's
installed folder, else as "libchmsearch.so.0" from the dynamic linker's usual places.
"""

from __future__ import annotations

import ctypes
import enum
import os
from dataclasses import dataclass

__all__ = ["ChmSearch", "ChmSearchError", "Flags", "HelpSet", "Hit", "Hits", "Status", "library_version"]


class Status(enum.IntEnum):
    """chmsearch_status: negative values are errors."""

    OK = 0
    NOTHING_FOUND = 1
    INVALID_ARGUMENT = -1
    NOT_CHM_FILE = -2
    NO_HELP_SET = -3
    OUT_OF_MEMORY = -4
    INTERNAL = -5
    NOT_SYNONYM_LIST = -6


class Flags(enum.IntFlag):
    """Search flags, the CHMSEARCH_* bits."""

    NONE = 0
    PREFIX_MATCH = 0x01
    TITLES_ONLY = 0x02
    STEMMING = 0x04
    SYNONYMS = 0x08
    STOP_WORDS = 0x10


class ChmSearchError(Exception):
    """A call into the library failed; `status` says why."""

    def __init__(self, status: int, message: str, detail: str = "") -> None:
        super().__init__(f"{detail}: {message}" if detail else message)
        try:
            self.status: Status | int = Status(status)
        except ValueError:
            self.status = status


@dataclass(frozen=True)
class HelpSet:
    """The chosen help set, described by its root (master) file."""

    folder: str
    chm_path: str
    title: str
    default_topic_url: str
    lcid: int
    supported_flags: Flags
    files: tuple[str, ...]  # every CHM file searched, the root first


@dataclass(frozen=True)
class Hit:
    """One search result."""

    rank: float
    topic_title: str
    chm_title: str
    url: str
    summary: str


class Hits(list[Hit]):
    """The hits of one search, best first; `total` counts every hit the search
    found, also those left out by `max_results`."""

    def __init__(self, hits: list[Hit], total: int) -> None:
        super().__init__(hits)
        self.total = total


class _HelpSetInfo(ctypes.Structure):
    _fields_ = [
        ("folder", ctypes.c_char_p),
        ("chm_path", ctypes.c_char_p),
        ("title", ctypes.c_char_p),
        ("default_topic_url", ctypes.c_char_p),
        ("lcid", ctypes.c_uint32),
        ("supported_flags", ctypes.c_uint32),
        ("file_count", ctypes.c_size_t),
        ("files", ctypes.POINTER(ctypes.c_char_p)),
    ]


class _Result(ctypes.Structure):
    _fields_ = [
        ("rank", ctypes.c_double),
        ("topic_title", ctypes.c_char_p),
        ("chm_title", ctypes.c_char_p),
        ("url", ctypes.c_char_p),
        ("summary", ctypes.c_char_p),
    ]


_Handle = ctypes.c_void_p
_ResultsList = ctypes.c_void_p


def _declare(library: ctypes.CDLL) -> ctypes.CDLL:
    """Gives every entry point its C signature, so ctypes neither truncates pointers
    nor guesses argument types."""
    status = ctypes.c_int
    signatures = {
        "chmsearch_version": (ctypes.c_char_p, []),
        "chmsearch_status_message": (ctypes.c_char_p, [status]),
        "chmsearch_create": (status, [ctypes.POINTER(_Handle)]),
        "chmsearch_destroy": (None, [_Handle]),
        "chmsearch_set_help_set": (status, [_Handle, ctypes.c_char_p]),
        "chmsearch_set_synonyms_file": (status, [_Handle, ctypes.c_char_p]),
        "chmsearch_set_own_index": (status, [_Handle, ctypes.c_int]),
        "chmsearch_get_help_set_info": (status, [_Handle, ctypes.POINTER(ctypes.POINTER(_HelpSetInfo))]),
        "chmsearch_help_set_info_free": (None, [ctypes.POINTER(_HelpSetInfo)]),
        # The title comes back as a raw pointer: ctypes would copy a c_char_p result
        # and lose the address that chmsearch_string_free needs.
        "chmsearch_get_title": (status, [_Handle, ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p)]),
        "chmsearch_string_free": (None, [ctypes.c_void_p]),
        "chmsearch_search": (status, [_Handle, ctypes.c_char_p, ctypes.c_uint32, ctypes.POINTER(_ResultsList)]),
        "chmsearch_search_top": (
            status,
            [_Handle, ctypes.c_char_p, ctypes.c_uint32, ctypes.c_size_t, ctypes.POINTER(_ResultsList)],
        ),
        "chmsearch_results_count": (ctypes.c_size_t, [_ResultsList]),
        "chmsearch_results_total": (ctypes.c_size_t, [_ResultsList]),
        "chmsearch_results_get": (ctypes.POINTER(_Result), [_ResultsList, ctypes.c_size_t]),
        "chmsearch_results_free": (None, [_ResultsList]),
    }
    for name, (restype, argtypes) in signatures.items():
        function = getattr(library, name)
        function.restype = restype
        function.argtypes = argtypes
    return library


_library: ctypes.CDLL | None = None

# The install rules set this, in the installed copy, to the library's path relative
# to this file's folder.
_INSTALLED_LIBRARY = None


def _library_name() -> str:
    if os.environ.get("CHMSEARCH_LIBRARY"):
        return os.environ["CHMSEARCH_LIBRARY"]
    if _INSTALLED_LIBRARY is not None:
        installed = os.path.join(os.path.dirname(os.path.abspath(__file__)), _INSTALLED_LIBRARY)
        if os.path.exists(installed):
            return os.path.normpath(installed)
    return "libchmsearch.so.0"


def _load() -> ctypes.CDLL:
    global _library
    if _library is None:
        name = _library_name()
        try:
            _library = _declare(ctypes.CDLL(name))
        except OSError as error:
            raise OSError(f"cannot load {name} ({error}); set CHMSEARCH_LIBRARY to the library's path") from error
    return _library


def library_version() -> str:
    """The version of the loaded library, "MAJOR.MINOR.PATCH"."""
    return _load().chmsearch_version().decode("ascii")


def _text(value: bytes | None) -> str:
    # The library hands out well-formed UTF-8 only.
    return value.decode("utf-8") if value is not None else ""


def _path_bytes(path: str | os.PathLike[str] | bytes) -> bytes:
    # File names are bytes on Linux; os.fsencode gives back the very bytes of a name
    # that Python decoded, so the library sees what is on disk.
    return os.fsencode(path)


class ChmSearch:
    """One search engine with at most one chosen help set. Use it from one thread at
    a time; close it (or leave its `with` block) to free it."""

    def __init__(self) -> None:
        self._lib = _load()
        handle = _Handle()
        self._check(self._lib.chmsearch_create(ctypes.byref(handle)), "chmsearch_create")
        self._handle: _Handle | None = handle

    def __enter__(self) -> ChmSearch:
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    def __del__(self) -> None:
        # A search left unclosed still gives its engine back when collected.
        if getattr(self, "_handle", None) is not None:
            self.close()

    def close(self) -> None:
        """Frees the engine; later calls raise ValueError. Closing twice is harmless."""
        if self._handle is not None:
            self._lib.chmsearch_destroy(self._handle)
            self._handle = None

    def open(
        self,
        chm_path: str | os.PathLike[str] | bytes,
        synonyms: str | os.PathLike[str] | bytes | None = None,
    ) -> HelpSet:
        """Chooses the help set that `chm_path` belongs to and describes it. Its
        synonym and stop-word list is the file `synonyms` when given (a
        ChmSearchError with Status.NOT_SYNONYM_LIST when it is not one), else the
        library's default list."""
        handle = self._live()
        named = None if synonyms is None else _path_bytes(synonyms)
        self._check(self._lib.chmsearch_set_synonyms_file(handle, named),
                    os.fsdecode(synonyms) if synonyms is not None else "synonyms")
        self._check(self._lib.chmsearch_set_help_set(handle, _path_bytes(chm_path)), os.fsdecode(chm_path))
        return self.help_set()

    def set_own_index(self, enabled: bool) -> None:
        """Whether files whose built-in full-text index is missing, empty or garbled
        are searched through an index built from their pages (the default)."""
        self._check(self._lib.chmsearch_set_own_index(self._live(), 1 if enabled else 0), "own index")

    def help_set(self) -> HelpSet:
        """Describes the chosen help set."""
        info = ctypes.POINTER(_HelpSetInfo)()
        self._check(self._lib.chmsearch_get_help_set_info(self._live(), ctypes.byref(info)), "help set")
        try:
            record = info.contents
            return HelpSet(
                folder=_text(record.folder),
                chm_path=_text(record.chm_path),
                title=_text(record.title),
                default_topic_url=_text(record.default_topic_url),
                lcid=record.lcid,
                supported_flags=Flags(record.supported_flags),
                files=tuple(_text(record.files[i]) for i in range(record.file_count)),
            )
        finally:
            self._lib.chmsearch_help_set_info_free(info)

    def title(self, chm_path: str | os.PathLike[str] | bytes) -> str:
        """The title of any CHM file."""
        text = ctypes.c_void_p()
        self._check(
            self._lib.chmsearch_get_title(self._live(), _path_bytes(chm_path), ctypes.byref(text)),
            os.fsdecode(chm_path),
        )
        try:
            return _text(ctypes.string_at(text.value))
        finally:
            self._lib.chmsearch_string_free(text)

    def search(self, query: str, flags: Flags | int = Flags.NONE, max_results: int | None = None) -> Hits:
        """The hits for `query` (words, "quoted phrases") in descending rank order;
        an empty list when nothing matches. With `max_results`, only the best that
        many (0: all), and only those get summaries; the list's `total` counts all."""
        results = _ResultsList()
        encoded = query.encode("utf-8")
        if max_results is None:
            status = self._lib.chmsearch_search(self._live(), encoded, int(flags), ctypes.byref(results))
        else:
            if max_results < 0:
                raise ValueError("max_results must not be negative")
            status = self._lib.chmsearch_search_top(
                self._live(), encoded, int(flags), max_results, ctypes.byref(results)
            )
        self._check(status, "search")
        try:
            hits = []
            for index in range(self._lib.chmsearch_results_count(results)):
                record = self._lib.chmsearch_results_get(results, index).contents
                hits.append(
                    Hit(
                        rank=record.rank,
                        topic_title=_text(record.topic_title),
                        chm_title=_text(record.chm_title),
                        url=_text(record.url),
                        summary=_text(record.summary),
                    )
                )
            return Hits(hits, self._lib.chmsearch_results_total(results))
        finally:
            self._lib.chmsearch_results_free(results)

    def _live(self) -> _Handle:
        if self._handle is None:
            raise ValueError("the search is closed")
        return self._handle

    def _check(self, status: int, detail: str) -> None:
        if status < 0:
            raise ChmSearchError(status, self._lib.chmsearch_status_message(status).decode("ascii"), detail)
