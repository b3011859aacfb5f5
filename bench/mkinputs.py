#!/usr/bin/env python3
"""Makes the benchmark inputs of compare.sh, reproducibly, from a seed.

    mkinputs.py single DIR NAME MIB SEED [lf]      NAME.bin, NAME-lf.uue, NAME-crlf.uue
    mkinputs.py multi DIR MIB SEED SECTIONS SUMCHAINS   multi.uue (payload: that of single)
    mkinputs.py many DIR FILES SEED                many.uue, many-parts/, many-expect/

Payloads are the SHAKE-256 stream of a text made from the seed, so the bytes are the same on
every machine and every Python 3. Encoding is Python's binascii (grave accents, not blanks, for
zero values), independent of the program under test. Section checksums come from sumchains,
the C reference of the BSD "sum -r" chain, which is itself checked against coreutils "sum -r"
by compare.sh.
"""
import binascii
import hashlib
import os
import random
import subprocess
import sys

LINE_BYTES = 45
PAYLOAD_NAME = "PAYLOAD.BIN"


def payload(seed, tag, size):
    return hashlib.shake_256(f"uuvorn-bench/{seed}/{tag}".encode()).digest(size)


def data_lines(data):
    """The UU data lines of data, each with one LF, as one bytes object."""
    view = memoryview(data)
    b2a = binascii.b2a_uu
    return b"".join(b2a(view[at:at + LINE_BYTES], backtick=True)
                    for at in range(0, len(data), LINE_BYTES))


def single_part(name, data):
    return b"begin 644 " + name.encode() + b"\n" + data_lines(data) + b"`\nend\n"


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


def make_single(folder, name, mib, seed, lf_only):
    data = payload(seed, "single", mib << 20)
    write(os.path.join(folder, name + ".bin"), data)
    text = single_part(PAYLOAD_NAME, data)
    write(os.path.join(folder, name + "-lf.uue"), text)
    if not lf_only:
        write(os.path.join(folder, name + "-crlf.uue"), text.replace(b"\n", b"\r\n"))


def sum_and_size(sumchains, data):
    """BSD sum -r and size of data, from the C reference."""
    done = subprocess.run([sumchains, "-"], input=data, stdout=subprocess.PIPE, check=True)
    fields = done.stdout.split()
    return int(fields[0]), int(fields[1])


def make_multi(folder, mib, seed, sections, sumchains):
    """One file in SECTIONS sections, shuffled. The begin line only in section 1, the
    terminator and "end" only in the last; after each section its "sum -r/size" line over the
    lines from the one after the header to the one before the checksum line, each with one LF;
    after the last section's line the whole-file line."""
    # The same payload as the single-part inputs of this seed, so the figures compare.
    data = payload(seed, "single", mib << 20)
    lines = data_lines(data)
    line_count = (len(data) + LINE_BYTES - 1) // LINE_BYTES
    per_section = (line_count + sections - 1) // sections
    full_line = 1 + 60 + 1  # every line but the last carries 45 bytes
    if per_section * (sections - 1) >= line_count:
        sys.exit(f"mkinputs: {mib} MiB is too small for {sections} sections")
    entire_sum, entire_size = sum_and_size(sumchains, data)
    texts = {}
    for number in range(1, sections + 1):
        first = (number - 1) * per_section * full_line
        last = min(number * per_section * full_line, len(lines))
        body = lines[first:last]
        if number == 1:
            body = b"begin 644 " + PAYLOAD_NAME.encode() + b"\n" + body
        if number == sections:
            body += b"`\nend\n"
        section_sum, section_size = sum_and_size(sumchains, body)
        text = (f"section {number} of {sections} of file {PAYLOAD_NAME}\n".encode() + body
                + f"sum -r/size {section_sum}/{section_size} section\n".encode())
        if number == sections:
            text += f"sum -r/size {entire_sum}/{entire_size} entire\n".encode()
        texts[number] = text
    order = list(range(1, sections + 1))
    random.Random(seed).shuffle(order)
    with open(os.path.join(folder, "multi.uue"), "wb") as out:
        for number in order:
            out.write(texts[number])
    write(os.path.join(folder, "multi.order"), (" ".join(map(str, order)) + "\n").encode())


def make_many(folder, files, seed):
    """FILES single-part files of 1 to 20 KiB in one input; each also alone in many-parts/
    (for decoders that take one file per input) and its payload in many-expect/."""
    parts = os.path.join(folder, "many-parts")
    expect = os.path.join(folder, "many-expect")
    os.makedirs(parts, exist_ok=True)
    os.makedirs(expect, exist_ok=True)
    sizes_rng = random.Random(seed)
    sizes = [sizes_rng.randint(1024, 20 * 1024) for _ in range(files)]
    stream = payload(seed, "many", sum(sizes))
    at = 0
    with open(os.path.join(folder, "many.uue"), "wb") as whole:
        for index, size in enumerate(sizes, start=1):
            name = f"F{index:05d}.BIN"
            data = stream[at:at + size]
            at += size
            text = single_part(name, data)
            whole.write(text)
            write(os.path.join(parts, f"{index:05d}.uue"), text)
            write(os.path.join(expect, name), data)


def main(arguments):
    kind = arguments[0] if arguments else ""
    if kind == "single" and len(arguments) in (5, 6):
        make_single(arguments[1], arguments[2], int(arguments[3]), int(arguments[4]),
                    arguments[5:] == ["lf"])
    elif kind == "multi" and len(arguments) == 6:
        make_multi(arguments[1], int(arguments[2]), int(arguments[3]), int(arguments[4]),
                   arguments[5])
    elif kind == "many" and len(arguments) == 4:
        make_many(arguments[1], int(arguments[2]), int(arguments[3]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
