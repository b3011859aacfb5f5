#!/usr/bin/env python3
"""Makes the benchmark inputs of compare.sh, reproducibly, from a seed.

    mkinputs.py single DIR NAME MIB SEED [lf]      NAME.bin, NAME-lf.uue, NAME-crlf.uue
    mkinputs.py multi DIR MIB SEED SECTIONS SUMCHAINS   multi.uue (payload: that of single)
    mkinputs.py many DIR FILES SEED                many.uue, many-parts/, many-expect/
    mkinputs.py scale DIR SEED SUMCHAINS N...      scale-N.uue, scale-N.bin for each N
    mkinputs.py big DIR SEED SUMCHAINS             big.bin, big-single.uue, big-multi.uue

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
import shutil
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
    # Files of a run with more files would count as missing outputs and as extra parts.
    shutil.rmtree(parts, ignore_errors=True)
    shutil.rmtree(expect, ignore_errors=True)
    os.makedirs(parts)
    os.makedirs(expect)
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


def bsd_sum(data, start=0):
    """BSD sum -r of data, continuing the chain from start; for the many short sections of
    the scale inputs, where a process per section would cost more than the chain itself."""
    value = start
    for byte in data:
        value = (((value >> 1) | (value << 15)) + byte) & 0xFFFF
    return value


def make_scale(folder, seed, sumchains, count):
    """One file scale.bin in COUNT one-line sections, shuffled: section K holds the K-th
    45-byte data line, the begin line only in section 1, the terminator and "end" only in
    section COUNT, and each section its correct "sum -r/size" line."""
    data = payload(seed, f"scale/{count}", count * LINE_BYTES)
    view = memoryview(data)
    texts = []
    for number in range(1, count + 1):
        body = binascii.b2a_uu(view[(number - 1) * LINE_BYTES:number * LINE_BYTES], backtick=True)
        if number == 1:
            body = b"begin 644 scale.bin\n" + body
        if number == count:
            body += b"`\nend\n"
        texts.append(f"section {number} of {count} of file scale.bin\n".encode() + body
                     + f"sum -r/size {bsd_sum(body)}/{len(body)} section\n".encode())
    # The Python chain stands in for sumchains here: both must agree on a whole section.
    if sum_and_size(sumchains, texts[-1])[0] != bsd_sum(texts[-1]):
        sys.exit("mkinputs: the Python sum -r chain disagrees with sumchains")
    order = list(range(count))
    random.Random(seed).shuffle(order)
    with open(os.path.join(folder, f"scale-{count}.uue"), "wb") as out:
        out.writelines(texts[index] for index in order)
    write(os.path.join(folder, f"scale-{count}.bin"), data)


BIG_SIZE = 2_684_354_560  # 2.5 GiB: past both the signed and the unsigned 32-bit range
BIG_PIECE = LINE_BYTES << 22  # whole lines, so no line straddles two pieces
BIG_SECTIONS = 4


def sum_files(sumchains, paths):
    """BSD sum -r of each file, from the C reference."""
    done = subprocess.run([sumchains, *paths], stdout=subprocess.PIPE, check=True)
    return [int(line.split()[0]) for line in done.stdout.splitlines()]


def make_big(folder, seed, sumchains):
    """A payload of 2.5 GiB, as big.bin; the same as one single-part encoding
    (big-single.uue) and in 4 sections, shuffled, with section and whole-file checksum lines
    (big-multi.uue). Made piece by piece, so memory stays under a gigabyte: each piece is
    encoded once and its lines go both to the single-part file and to the body of their
    section, whose checksum sumchains then computes before the bodies are put together."""
    line_count = (BIG_SIZE + LINE_BYTES - 1) // LINE_BYTES
    per_section = (line_count + BIG_SECTIONS - 1) // BIG_SECTIONS
    b2a = binascii.b2a_uu
    bodies = [os.path.join(folder, f"big-body{number}.tmp") for number in range(1, BIG_SECTIONS + 1)]
    body_files = [open(path, "wb") for path in bodies]
    begin = b"begin 644 " + PAYLOAD_NAME.encode() + b"\n"
    with open(os.path.join(folder, "big.bin"), "wb") as raw, \
            open(os.path.join(folder, "big-single.uue"), "wb") as single:
        single.write(begin)
        body_files[0].write(begin)
        line = 0
        for index in range((BIG_SIZE + BIG_PIECE - 1) // BIG_PIECE):
            size = min(BIG_PIECE, BIG_SIZE - index * BIG_PIECE)
            piece = payload(seed, f"big/{index}", size)
            raw.write(piece)
            view = memoryview(piece)
            lines = [b2a(view[at:at + LINE_BYTES], backtick=True) for at in range(0, size, LINE_BYTES)]
            single.writelines(lines)
            at = 0
            while at < len(lines):
                section = line // per_section
                take = min(len(lines) - at, (section + 1) * per_section - line)
                body_files[section].writelines(lines[at:at + take])
                at += take
                line += take
            del lines, view, piece
        single.write(b"`\nend\n")
        body_files[-1].write(b"`\nend\n")
    for body in body_files:
        body.close()
    raw_path = os.path.join(folder, "big.bin")
    entire_sum, = sum_files(sumchains, [raw_path])
    section_sums = sum_files(sumchains, bodies)
    order = list(range(1, BIG_SECTIONS + 1))
    random.Random(seed).shuffle(order)
    with open(os.path.join(folder, "big-multi.uue"), "wb", buffering=0) as out:
        for number in order:
            path = bodies[number - 1]
            size = os.path.getsize(path)
            out.write(f"section {number} of {BIG_SECTIONS} of file {PAYLOAD_NAME}\n".encode())
            with open(path, "rb") as body:
                copied = 0
                while copied < size:
                    done = os.copy_file_range(body.fileno(), out.fileno(), size - copied)
                    if done == 0:
                        sys.exit(f"mkinputs: {path} ended early")
                    copied += done
            out.write(f"sum -r/size {section_sums[number - 1]}/{size} section\n".encode())
            if number == BIG_SECTIONS:
                out.write(f"sum -r/size {entire_sum}/{BIG_SIZE} entire\n".encode())
            os.remove(path)
    write(os.path.join(folder, "big-multi.order"), (" ".join(map(str, order)) + "\n").encode())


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
    elif kind == "scale" and len(arguments) >= 5:
        for count in arguments[4:]:
            make_scale(arguments[1], int(arguments[2]), arguments[3], int(count))
    elif kind == "big" and len(arguments) == 4:
        make_big(arguments[1], int(arguments[2]), arguments[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
