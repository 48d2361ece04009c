#!/usr/bin/python3
# Writes the seed inputs of the lzx_frames fuzz target: compiles a small help file
# with chmcmd from pages made here, reads its LZX control data, reset table and
# content file through chmlib (Debian's python3-chm), and cuts the first frames of
# its compressed stream into inputs of the target's form (see fuzz/lzx_frames.cpp).
#
# Run once from anywhere: fuzz/make_lzx_seeds.py; it rewrites fuzz/corpus/lzx_frames/.
import os
import random
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "lzx_frames")
SEPARATOR = b"<<SPLIT>>"
FRAME = 0x8000

CONTROL_DATA = "::DataSpace/Storage/MSCompressed/ControlData"
RESET_TABLE = ("::DataSpace/Storage/MSCompressed/Transform/"
               "{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/InstanceData/ResetTable")
CONTENT = "::DataSpace/Storage/MSCompressed/Content"

WORDS = ("window printer setting option paper margin colour font border table "
         "column heading index search topic glossary network folder archive").split()


def page(number, rng):
    # Mostly repeated phrasing with enough varied words that the compressor makes
    # real trees, matches at many distances and literals, yet frames stay small.
    lines = []
    for row in range(120):
        words = " ".join(rng.choice(WORDS) for _ in range(1))
        lines.append(f"<p>Step {row} of topic {number}: set the {words} as shown.</p>")
    return (f"<html><head><title>Topic {number}</title></head><body><h1>Topic {number}</h1>\n"
            + "\n".join(lines) + "\n</body></html>\n")


class StreamWriter:
    """Writes LZX blocks bit by bit, for block kinds a help compiler does not make.

    Main-tree codes are all 9 bits (window bits 16: 512 main symbols), aligned codes
    3 bits and there is no length tree, so matches are 2 to 8 bytes long."""

    def __init__(self):
        self.out = bytearray()
        self.word = 0
        self.used = 0
        self.previous = [0] * 512
        self.decoded = 0  # bytes the blocks written so far decode to

    def bits(self, value, count):
        for i in range(count - 1, -1, -1):
            self.word = ((self.word << 1) | ((value >> i) & 1)) & 0xFFFF
            self.used += 1
            if self.used == 16:
                self.out += struct.pack("<H", self.word)
                self.word = self.used = 0

    def block_header(self, kind, size):
        self.bits(kind, 3)
        self.bits(size >> 8, 16)
        self.bits(size & 0xFF, 8)

    def uncompressed(self, data, offsets=(1, 1, 1)):
        self.block_header(3, len(data))
        self.bits(0, 16 if self.used == 0 else 16 - self.used)
        self.out += struct.pack("<3I", *offsets) + data + (b"\0" if len(data) % 2 else b"")
        self.decoded += len(data)

    def lengths(self, first, last, length):
        # A pretree of two one-bit codes: "no change" and the change to `length`.
        change = (self.previous[first] + 17 - length) % 17
        for symbol in range(20):
            self.bits(1 if symbol == 0 or symbol == (change or 1) else 0, 4)
        for i in range(first, last):
            self.bits(1 if change else 0, 1)
            self.previous[i] = length

    def compressed_header(self, kind, size):
        self.block_header(kind, size)
        if kind == 2:
            for _ in range(8):
                self.bits(3, 3)
        self.lengths(0, 256, 9)
        self.lengths(256, 512, 9)
        for symbol in range(20):
            self.bits(1 if symbol < 2 else 0, 4)
        for _ in range(249):
            self.bits(0, 1)

    def literals(self, data):
        for byte in data:
            self.bits(byte, 9)
        self.decoded += len(data)

    @staticmethod
    def extra_bits(slot):
        return 0 if slot < 4 else min(slot // 2 - 1, 17)

    def match(self, length, offset, aligned=False):
        formatted = offset + 2
        bases = [0]
        for s in range(32):
            bases.append(bases[-1] + (1 << self.extra_bits(s)))
        slot = 3
        while slot + 1 < 32 and bases[slot + 1] <= formatted:
            slot += 1
        self.bits(256 + slot * 8 + length - 2, 9)
        extra = self.extra_bits(slot)
        value = formatted - bases[slot]
        if aligned and extra >= 3:
            self.bits(value >> 3, extra - 3)
            self.bits(value & 7, 3)
        else:
            self.bits(value, extra)
        self.decoded += length

    def repeated(self, length, slot):
        self.bits(256 + slot * 8 + length - 2, 9)
        self.decoded += length

    def end_frame(self):
        if self.used:
            self.bits(0, 16 - self.used)
        frame, self.out = bytes(self.out), bytearray()
        return frame


def written_blocks():
    """Two frames of uncompressed, aligned-offset and verbatim blocks, with matches
    at repeated and far offsets; the second frame goes on from the first's window."""
    writer = StreamWriter()
    writer.bits(0, 1)  # no x86 call translation
    writer.uncompressed(b"Raw bytes, odd count.", offsets=(3, 7, 11))
    text = b"aligned offsets repeat themselves; "
    writer.compressed_header(2, len(text) + 8 + 7 + 5 + 6)
    writer.literals(text)
    writer.match(8, 20, aligned=True)
    writer.match(7, 30, aligned=True)
    writer.repeated(5, 0)
    writer.match(6, 3)
    first_length = writer.decoded
    first = writer.end_frame()
    writer.decoded = 0
    more = b"verbatim literals "
    writer.compressed_header(1, len(more) + 8 + 4)
    writer.literals(more)
    writer.match(8, first_length + 10)
    writer.repeated(4, 1)
    return [(first_length, first), (writer.decoded, writer.end_frame())]


def compile_help(folder):
    rng = random.Random(2024)
    names = [f"t{i}.htm" for i in range(12)]
    for i, name in enumerate(names):
        with open(os.path.join(folder, name), "w") as f:
            f.write(page(i, rng))
    with open(os.path.join(folder, "toc.hhc"), "w") as f:
        f.write("<html><body><ul>\n")
        for i, name in enumerate(names):
            f.write(f'<li><object type="text/sitemap"><param name="Name" value="Topic {i}">'
                    f'<param name="Local" value="{name}"></object>\n')
        f.write("</ul></body></html>\n")
    with open(os.path.join(folder, "seed.hhp"), "w") as f:
        f.write("[OPTIONS]\nCompatibility=1.1 or later\nCompiled file=seed.chm\n"
                "Contents file=toc.hhc\nDisplay compile progress=No\nFull-text search=Yes\n"
                "Language=0x409\nTitle=Seed Help\n\n[FILES]\n" + "\n".join(names) + "\n")
    subprocess.run(["/usr/bin/chmcmd", "--no-html-scan", "seed.hhp"], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return os.path.join(folder, "seed.chm")


def read_object(chm_file, path):
    from chm import chmlib
    status, unit = chmlib.chm_resolve_object(chm_file, path.encode())
    if status != chmlib.CHM_RESOLVE_SUCCESS:
        sys.exit(f"no {path} in the compiled file")
    size, data = chmlib.chm_retrieve_object(chm_file, unit, 0, unit.length)
    return data[:size]


def stream_of(chm_path):
    from chm import chmlib
    chm_file = chmlib.chm_open(chm_path.encode())
    control = read_object(chm_file, CONTROL_DATA)
    table = read_object(chm_file, RESET_TABLE)
    content = read_object(chm_file, CONTENT)
    chmlib.chm_close(chm_file)
    return stream_frames_of(control, table, content)


def stream_frames_of(control, table, content):
    """The window bits, frames per reset and frames (uncompressed length, compressed
    bytes) of a compressed section, from its control data, reset table and content."""
    version, reset_interval, window_size, windows_per_reset = struct.unpack_from("<4I", control, 8)
    if version == 2:
        reset_interval *= FRAME
        window_size *= FRAME
    window_bits = window_size.bit_length() - 1
    frames_per_reset = reset_interval // (window_size // 2) * windows_per_reset
    count, _, table_offset = struct.unpack_from("<3I", table, 4)
    uncompressed, compressed = struct.unpack_from("<2Q", table, 0x10)
    starts = list(struct.unpack_from(f"<{count}Q", table, table_offset))
    # The table may end with an entry for the stream's end, which starts no frame.
    starts = [s for i, s in enumerate(starts) if i * FRAME < uncompressed]
    ends = starts[1:] + [compressed]
    frames = [content[s:e] for s, e in zip(starts, ends)]
    lengths = [min(FRAME, uncompressed - i * FRAME) for i in range(len(frames))]
    return window_bits, frames_per_reset, list(zip(lengths, frames))


def switches(window_bits, frames_per_reset, cut_last, section_reader):
    b = 0
    # The smallest byte whose fields say so: window bits 15 + b % 7, frames per reset
    # 1 + (b >> 3) % 4, 0x20 cut last frame, 0x40 section reader.
    for candidate in range(256):
        if (15 + candidate % 7 == window_bits and 1 + (candidate >> 3) % 4 == frames_per_reset
                and bool(candidate & 0x20) == cut_last and bool(candidate & 0x40) == section_reader):
            b = candidate
            break
    else:
        sys.exit(f"no switches byte for window bits {window_bits}, {frames_per_reset} frames per reset")
    return bytes([b])


def seed(window_bits, frames_per_reset, frames, cut_last=False, section_reader=False, plan=0):
    parts = [struct.pack("<H", length - 1) + data for length, data in frames]
    if any(SEPARATOR in part for part in parts):
        sys.exit("a frame holds the part marker")
    return switches(window_bits, frames_per_reset, cut_last, section_reader) + bytes([plan]) + SEPARATOR.join(parts)


def main():
    with tempfile.TemporaryDirectory() as folder:
        window_bits, per_reset, frames = stream_of(compile_help(folder))
    print(f"window bits {window_bits}, {per_reset} frames per reset, "
          f"{len(frames)} frames: {[len(d) for _, d in frames]}")
    per_reset = min(per_reset, 4)
    last_reset = (len(frames) - 1) // per_reset * per_reset
    seeds = {
        "first_frame": seed(window_bits, per_reset, frames[:1]),
        "first_frame_cut": seed(window_bits, per_reset, [(1000, frames[0][1])], cut_last=True),
        "two_frames": seed(window_bits, per_reset, frames[:2]),
        "three_frames_section": seed(window_bits, per_reset, frames[:3], section_reader=True, plan=7),
        "later_reset_point": seed(window_bits, per_reset, frames[per_reset:per_reset + 2], cut_last=True),
        "stream_end_section": seed(window_bits, per_reset, frames[last_reset:], section_reader=True, plan=42),
        "reset_every_frame": seed(window_bits, 1, frames[:3], section_reader=True, plan=3),
        "written_blocks": seed(16, 2, written_blocks(), cut_last=True),
    }
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        if not name.startswith("."):
            os.remove(os.path.join(OUT, name))
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
