#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<Target>/.

The encodings are made here with binascii and the checksums with the sum -r rule, so the seeds
reach the paths where sections join and checksum lines agree. Run it again after changing it;
the files it writes are committed.
"""
import binascii
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def sum_r(data, total=0):
    for b in data:
        total = ((total >> 1) | ((total & 1) << 15)) + b
        total &= 0xFFFF
    return total


def encode_lines(payload):
    return [binascii.b2a_uu(payload[i:i + 45]).rstrip(b"\n").replace(b" ", b"`")
            for i in range(0, len(payload), 45)]


def text_sum(lines):
    """sum -r and size of lines, each followed by a line feed."""
    data = b"".join(line + b"\n" for line in lines)
    return sum_r(data), len(data)


def single(name, payload, eol=b"\n"):
    lines = [b"begin 644 " + name] + encode_lines(payload) + [b"`", b"end"]
    return eol.join(lines) + eol


def multipart(name, payload, parts, order, filetime=None, table=False):
    data = encode_lines(payload)
    per = -(-len(data) // parts)
    chunks = [data[i * per:(i + 1) * per] for i in range(parts)]
    sections = []
    for number in range(1, parts + 1):
        out = [b"section %d of %d of file %s  < fuzz seed >" % (number, parts, name)]
        counted = []
        if number == 1:
            if filetime is not None:
                out.append(b"filetime %d" % filetime)
            if table:  # counted with the section, like the begin line after it
                counted += [b"table", b" !\"#$%&'()*+,-./0123456789:;<=>?", b"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"]
            counted.append(b"begin 644 " + name)
        counted += chunks[number - 1]
        if number == parts:
            counted += [b"`", b"end"]
        out += counted
        s, n = text_sum(counted)
        out.append(b"sum -r/size %d/%d section (from \"begin\" to \"end\")" % (s, n))
        if number == parts:
            out.append(b"sum -r/size %d/%d entire input file" % (sum_r(payload), len(payload)))
        sections.append(b"\n".join(out) + b"\n")
    return b"\n".join(sections[i - 1] for i in order)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    text = b"The quick brown fox jumps over the lazy dog.\n" * 3
    binary = bytes((i * 37 + 11) & 0xFF for i in range(500))

    write("FuzzRun", "single_lf", single(b"hello.txt", text))
    write("FuzzRun", "single_crlf", single(b"hello.txt", text, b"\r\n"))
    write("FuzzRun", "single_46_bytes", single(b"odd.bin", binary[:46]))
    write("FuzzRun", "unnamed", b"\n".join(encode_lines(text)) + b"\n`\n")
    write("FuzzRun", "two_files_mail",
          b"From: someone\nSubject: files\n\n" + single(b"a.txt", text[:50]) + b"\nprose\n"
          + single(b"dir/b.dat", binary[:120]) + b"\x1a")
    write("FuzzRun", "multipart_two", multipart(b"a.zip", binary[:300], 2, [1, 2], filetime=0x5810A000))
    write("FuzzRun", "multipart_three_reversed", multipart(b"pic.bin", binary, 3, [3, 1, 2], table=True))
    write("FuzzRun", "multipart_missing", multipart(b"gap.bin", binary[:300], 3, [1, 3]))
    write("FuzzRun", "multipart_duplicate", multipart(b"dup.bin", binary[:200], 2, [1, 1, 2, 2]))

    # The inputs of the end-to-end cases, where there are any, small enough for the fuzzer.
    cases = os.path.join(HERE, "..", "tests", "e2e", "cases")
    e2e = {}
    for case in sorted(os.listdir(cases)) if os.path.isdir(cases) else []:
        folder = os.path.join(cases, case, "input")
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            path = os.path.join(folder, name)
            if name.upper().endswith(".UUE") and os.path.isfile(path) and os.path.getsize(path) <= 16384:
                with open(path, "rb") as f:
                    e2e[case] = f.read()
    for case, data in e2e.items():
        write("FuzzRun", "e2e_" + case, data)
    examples = os.path.join(HERE, "..", "examples")
    for name in sorted(os.listdir(examples)) if os.path.isdir(examples) else []:
        if name.endswith(".uue"):
            with open(os.path.join(examples, name), "rb") as f:
                write("FuzzRun", "example_" + name[:-4], f.read())

    # FuzzRunFaults: a fault (kind, where) before the input.
    faults = [(0, 0), (1, 0), (1, 1), (2, 3), (2, 40), (3, 0), (3, 1), (4, 5), (0x84, 5), (5, 0), (5, 1),
              (6, 0), (6, 1), (7, 0), (7, 6), (8, 0)]
    inputs = {"single": single(b"hello.txt", text), "two": multipart(b"a.zip", binary[:300], 2, [1, 2]),
              "three": multipart(b"pic.bin", binary, 3, [3, 1, 2])}
    for name, data in inputs.items():
        for kind, where in faults:
            write("FuzzRunFaults", "%s_fault%02x_%d" % (name, kind, where), bytes([kind, where]) + data)
    for i, (case, data) in enumerate(e2e.items()):
        kind, where = faults[i % len(faults)]
        write("FuzzRunFaults", "e2e_%s_fault%02x_%d" % (case, kind, where), bytes([kind, where]) + data)

    for i, line in enumerate([
            b"\x00" + b"1 of 2 of file a.zip",
            b"\x00" + b"2 of file x.y",
            b"\x00" + b"3 of 3 [posted] file picture.bin  < by alice >",
            b"\x08" + b"0 of 65535 of file ../../etc/passwd",
            b"\x01" + b"644 hello.txt",
            b"\x05" + b"644 C:\\dos\\other.txt",
            b"\x02" + b"1478582272",
            b"\x02" + b"$5810A000",
            b"\x02" + b"-2147483648"]):
        write("FuzzHeaders", "line%d" % i, line)

    for i, line in enumerate([
            b"\x00\x10\x20" + b"10793/1448 section (from \"begin\" to \"end\")",
            b"\x01\x00\x00" + b"25221/3000 entire input file",
            b"\x00\x00\x00" + b"1/2 entire",
            b"\x02\x00\x00" + b"65535/$7FFFFFFF section"]):
        write("FuzzChecksumLine", "line%d" % i, line)

    lines = encode_lines(binary)
    for i, line in enumerate([b"\x00" + lines[0], b"\x00" + lines[-1], b"\x01" + encode_lines(b"x")[0],
                              b"\x00" + encode_lines(b"ab")[0], b"\x00`"]):
        write("FuzzDataLine", "line%d" % i, line)

    # Start value (two bytes), repeat count, bytes: encoded text, runs of 0xFF and of 0x00 from
    # both forms of zero.
    for i, seed in enumerate([b"\x00\x00\x03" + b"\n".join(lines) + b"\n", b"\xff\xff\x1f" + b"\xff" * 200,
                              b"\xff\xff\x1f" + b"\x00" * 300, b"\x00\x00\x00" + binary]):
        write("FuzzFold", "seed%d" % i, seed)


if __name__ == "__main__":
    main()
