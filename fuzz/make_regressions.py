#!/usr/bin/python3
# Writes regression inputs of the whole-file targets (chm_file, chm_objects) and of
# lzx_frames: compiles small help files with chmcmd from pages made here and changes
# a few bytes of them, the way damaged or hostile files differ from sound ones:
#
# - reset-table-length-*: the directory entry of the compressed section's reset
#   table claims a length one byte past the end of the file, 2^32, or near 2^57;
#   the longer number runs on into the free space after the entry, the last of its
#   directory chunk.
# - damaged-stream-windows-per-reset: the LZX control data's windows per reset go
#   from 1 to 2, so that the stream is decoded on through the frames where the
#   compiler started it afresh.
# - lzx_frames/frame-longer-than-any-sound-frame*: inputs of the lzx_frames target
#   (see fuzz/lzx_frames.cpp) in which frames of the compiled stream are joined into
#   one longer than any sound frame, as the first frame or after a sound one.
#
# Needs chmcmd (Debian fp-utils). Run once from anywhere: fuzz/make_regressions.py;
# it rewrites only the files named here.
import os
import random
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_lzx_seeds  # noqa: E402  (the lzx_frames input format)

REGRESSIONS = os.path.join(HERE, "regressions")
FRAME = 0x8000
# Frames longer than this are refused by the section reader, as by chmlib.
MAX_COMPRESSED_FRAME = FRAME + 6144

CONTROL_DATA = b"::DataSpace/Storage/MSCompressed/ControlData"
RESET_TABLE = (b"::DataSpace/Storage/MSCompressed/Transform/"
               b"{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable")
CONTENT = b"::DataSpace/Storage/MSCompressed/Content"

WORDS = ("lantern harbour beacon tide keeper signal channel reef buoy chart "
         "compass anchor vessel pilot current shoal").split()


def page(number, rows, rng):
    # One varied word a line: the stream compresses well, yet has real trees and
    # matches at many distances.
    lines = [f"<p>The keeper of log {number} noted the {rng.choice(WORDS)} at dusk.</p>" for _ in range(rows)]
    return (f"<html><head><title>Log {number}</title></head><body><h1>Log {number}</h1>\n"
            + "\n".join(lines) + "\n</body></html>\n")


def code_page(number, rows, rng):
    # After a first page of words, lines of random codes: frames of a third of their
    # size or more, so that a few joined are longer than any sound frame.
    if number == 0:
        return page(number, rows, rng)
    letters = "abcdefghijklmnopqrstuvwxyz0123456789"
    lines = [f"<p>Code {''.join(rng.choice(letters) for _ in range(24))}</p>" for _ in range(rows)]
    return (f"<html><head><title>Codes {number}</title></head><body>\n" + "\n".join(lines)
            + "\n</body></html>\n")


def compile_help(folder, pages, rows, seed, make_page=page):
    """A help file with a contents file and a full-text index: `pages` pages of
    `rows` lines each."""
    rng = random.Random(seed)
    names = [f"log{i}.htm" for i in range(pages)]
    for i, name in enumerate(names):
        with open(os.path.join(folder, name), "w") as f:
            f.write(make_page(i, rows, rng))
    with open(os.path.join(folder, "toc.hhc"), "w") as f:
        f.write("<html><body><ul>\n")
        for i, name in enumerate(names):
            f.write(f'<li><object type="text/sitemap"><param name="Name" value="Log {i}">'
                    f'<param name="Local" value="{name}"></object>\n')
        f.write("</ul></body></html>\n")
    with open(os.path.join(folder, "logs.hhp"), "w") as f:
        f.write("[OPTIONS]\nCompiled file=logs.chm\nContents file=toc.hhc\nDefault topic=log0.htm\n"
                "Full-text search=Yes\nLanguage=0x409\nTitle=Harbour Logs\n\n[FILES]\n"
                + "\n".join(names) + "\n")
    subprocess.run(["/usr/bin/chmcmd", "--no-html-scan", "logs.hhp"], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(folder, "logs.chm"), "rb") as f:
        return f.read()


def read_encint(data, at):
    value = 0
    while True:
        byte = data[at]
        at += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, at


def encint(value):
    groups = [value & 0x7F]
    value >>= 7
    while value:
        groups.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(groups))


class Chm:
    """The listing chunks of a help file's directory and its uncompressed section,
    as far as chmcmd's files need: version-3 header, listing chunks in order."""

    def __init__(self, data):
        self.data = bytearray(data)
        if data[:4] != b"ITSF" or struct.unpack_from("<I", data, 4)[0] != 3:
            sys.exit("not a version-3 help file")
        directory = struct.unpack_from("<Q", data, 0x48)[0]
        self.section0 = struct.unpack_from("<Q", data, 0x58)[0]
        header_length, _, chunk_size = struct.unpack_from("<III", data, directory + 8)
        chunk_count = struct.unpack_from("<I", data, directory + 0x2C)[0]
        self.entries = {}
        for chunk in range(chunk_count):
            base = directory + header_length + chunk * chunk_size
            if data[base:base + 4] != b"PMGL":
                continue
            free = struct.unpack_from("<I", data, base + 4)[0]
            at, end = base + 0x14, base + chunk_size - free
            while at < end:
                length, at = read_encint(data, at)
                name = bytes(data[at:at + length])
                at += length
                space, at = read_encint(data, at)
                offset, at = read_encint(data, at)
                length_at = at
                length, at = read_encint(data, at)
                # Where the entry's length is, and where the entries of its chunk end.
                self.entries[name] = (space, offset, length, length_at, at, end)

    def object(self, name):
        space, offset, length = self.entries[name][:3]
        if space != 0:
            sys.exit(f"{name!r} is not in the uncompressed section")
        start = self.section0 + offset
        return bytes(self.data[start:start + length])

    def with_length(self, name, new_length):
        """The file with the directory entry `name` claiming `new_length` bytes. The
        entry must be its chunk's last, followed by free space."""
        _, _, _, length_at, after, end = self.entries[name]
        if after != end:
            sys.exit(f"{name!r} is not the last entry of its directory chunk")
        encoded = encint(new_length)
        # A shorter number keeps the entry's size with leading zero groups.
        encoded = b"\x80" * (after - length_at - len(encoded)) + encoded
        if any(self.data[after:length_at + len(encoded)]):
            sys.exit(f"no free space after {name!r}")
        changed = bytearray(self.data)
        changed[length_at:length_at + len(encoded)] = encoded
        return bytes(changed)

    def object_offset(self, name):
        return self.section0 + self.entries[name][1]


def stream_frames(chm):
    """The window bits, frames per reset and frames (uncompressed length, compressed
    bytes) of the compiled file's compressed section."""
    return make_lzx_seeds.stream_frames_of(chm.object(CONTROL_DATA), chm.object(RESET_TABLE), chm.object(CONTENT))


def joined_past_sound_length(frames):
    """Frames joined from the first on until the join is longer than any sound frame:
    the decoder reads the first frame's bytes from its start and leaves the rest."""
    joined = b""
    for _, data in frames:
        joined += data
        if len(joined) > MAX_COMPRESSED_FRAME:
            return joined
    sys.exit("the stream is too short to join frames past the longest sound frame")


def whole_file_inputs(folder):
    data = compile_help(folder, pages=6, rows=520, seed=7)
    chm = Chm(data)
    past_end = len(data) - chm.object_offset(RESET_TABLE) + 1
    inputs = {
        "reset-table-length-past-file.chm": chm.with_length(RESET_TABLE, past_end),
        "reset-table-length-4g.chm": chm.with_length(RESET_TABLE, 1 << 32),
        "reset-table-length-2e57.chm": chm.with_length(RESET_TABLE, (1 << 57) - 128),
    }
    # The control data: "LZXC", version, reset interval, window size, windows per reset.
    at = chm.object_offset(CONTROL_DATA)
    if bytes(data[at + 4:at + 8]) != b"LZXC" or struct.unpack_from("<I", data, at + 20)[0] != 1:
        sys.exit("unexpected control data")
    _, per_reset, frames = stream_frames(chm)
    if len(frames) < per_reset + 1:
        sys.exit("the stream has a single reset point")
    damaged = bytearray(data)
    struct.pack_into("<I", damaged, at + 20, 2)
    inputs["damaged-stream-windows-per-reset.chm"] = bytes(damaged)
    return inputs


def lzx_inputs(folder):
    window_bits, per_reset, frames = stream_frames(Chm(compile_help(folder, pages=3, rows=700, seed=11, make_page=code_page)))
    per_reset = min(per_reset, 4)
    if per_reset < 2:
        sys.exit("the stream resets at every frame")
    first = joined_past_sound_length(frames)
    second = joined_past_sound_length(frames[1:])
    return {
        "frame-longer-than-any-sound-frame":
            make_lzx_seeds.seed(window_bits, per_reset, [(FRAME, first)], section_reader=True),
        "frame-longer-than-any-sound-frame-second":
            make_lzx_seeds.seed(window_bits, per_reset, [frames[0], (FRAME, second)], section_reader=True,
                                plan=5),
    }


def write(folder, inputs):
    os.makedirs(folder, exist_ok=True)
    for name, data in inputs.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        print(f"{os.path.relpath(os.path.join(folder, name), HERE)}: {len(data)} bytes")


def main():
    with tempfile.TemporaryDirectory() as folder:
        whole = whole_file_inputs(folder)
    with tempfile.TemporaryDirectory() as folder:
        frames = lzx_inputs(folder)
    for target in ("chm_file", "chm_objects"):
        write(os.path.join(REGRESSIONS, target), whole)
    write(os.path.join(REGRESSIONS, "lzx_frames"), frames)


if __name__ == "__main__":
    main()
