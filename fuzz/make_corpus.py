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


def yenc_lines(payload, width):
    """yEnc lines of width characters (one more after an escape): each byte plus 42, with NUL,
    LF, CR and '=' escaped as '=' and the byte plus 64, and so TAB and SPACE at a line's ends."""
    lines, line = [], b""
    for i, b in enumerate(payload):
        c = (b + 42) & 0xFF
        edge = not line or len(line) + 1 >= width or i + 1 == len(payload)
        if c in (0, 10, 13, 61) or (edge and c in (9, 32)) or (not line and c == 46):
            line += bytes([61, (c + 64) & 0xFF])
        else:
            line += bytes([c])
        if len(line) >= width:
            lines.append(line)
            line = b""
    if line:
        lines.append(line)
    return lines


def xx_encode(payload):
    """xxencode lines of 45 bytes: a count character, then each group of three bytes (the last
    padded with zeros) as four characters of 6 bits, from "+-0-9A-Za-z"."""
    alphabet = b"+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    lines = []
    for i in range(0, len(payload), 45):
        chunk = payload[i:i + 45]
        line = bytes([alphabet[len(chunk)]])
        padded = chunk + bytes(-len(chunk) % 3)
        for j in range(0, len(padded), 3):
            group = int.from_bytes(padded[j:j + 3], "big")
            line += bytes(alphabet[(group >> s) & 63] for s in (18, 12, 6, 0))
        lines.append(line)
    return lines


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


def run_data(parts, standard=None, cap=0):
    """FuzzRun's data for a run on parts: the byte of choices (inputs less one, the one that is
    standard input, the read cap), a 16-bit split point for each part after the first, the
    bytes. A standard input of 7 is none."""
    assert 1 <= len(parts) <= 4 and 0 <= cap < 8
    choices = (len(parts) - 1) | ((7 if standard is None else standard) << 2) | (cap << 5)
    head = bytes([choices])
    at = 0
    for part in parts[:-1]:
        at += len(part)
        assert at < 65536
        head += bytes([at & 0xFF, at >> 8])
    return head + b"".join(parts)


def e2e_inputs(folder):
    """(bytes, is standard input) for the inputs a case's arguments name, at most four."""
    inputs = []
    args = os.path.join(folder, "args")
    names = []
    if os.path.isfile(args):
        with open(args, "rb") as f:
            names = f.read().decode("latin-1").split("\n")
    for name in names:
        if name == "-":
            for stdin in ("stdin.file", "stdin.pipe"):
                if os.path.isfile(os.path.join(folder, stdin)):
                    with open(os.path.join(folder, stdin), "rb") as f:
                        inputs.append((f.read(), True))
        elif name and not name.startswith("-") and os.path.isfile(os.path.join(folder, "input", name)):
            with open(os.path.join(folder, "input", name), "rb") as f:
                inputs.append((f.read(), False))
    if not inputs:
        # No arguments file: the run's one input is its .UUE file.
        folder = os.path.join(folder, "input")
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            path = os.path.join(folder, name)
            if name.upper().endswith(".UUE") and os.path.isfile(path):
                with open(path, "rb") as f:
                    inputs = [(f.read(), False)]
    return inputs[:4]


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def plain_fast_data(parts, cap=0, long_names=False, stdin=False):
    """FuzzPlainFast's data: the byte of choices (inputs less one, or 3 for one standard input;
    the read cap; -l), a 16-bit split point for each part after the first, the bytes."""
    assert 1 <= len(parts) <= 3 and 0 <= cap < 8
    choices = (3 if stdin else len(parts) - 1) | (cap << 2) | (0x20 if long_names else 0)
    head = bytes([choices])
    at = 0
    for part in parts[:-1]:
        at += len(part)
        head += bytes([at & 0xFF, at >> 8])
    return head + b"".join(parts)


def plain_fast_seeds(e2e, binary, text):
    """Inputs that sit on the edges of the fast paths: full lines one short and one long, lines
    of 61 and 62 characters, keyword lines after blanks and tabs, every line end at the edges of
    short reads, blank-style data, Ctrl-Z."""
    for case, inputs in e2e.items():
        data = [d for d, _ in inputs][:3]
        write("FuzzPlainFast", "e2e_" + case, plain_fast_data(data, cap=len(case) % 8))
    lines = encode_lines(binary)
    body = b"\n".join(lines)
    edges = {
        "m_short": b"begin 644 a.bin\n" + lines[0][:-1] + b"\n" + lines[1] + b"\n`\nend\n",
        "m_long": b"begin 644 a.bin\n" + lines[0] + b"!\n" + lines[1] + b"``\n`\nend\n",
        "m_62": b"begin 644 a.bin\n" + b"\n".join(l + b"M" for l in lines[:4]) + b"\n`\nend\n",
        "indented": b"  begin 644 a.txt\n\tbegin 644 b.txt\n" + body + b"\n `\n\t`\n  end\n`\nend\n",
        "indented_section": multipart(b"s.bin", binary, 2, [1, 2]).replace(b"\nsum -r", b"\n  sum -r", 1)
                            .replace(b"\nend", b"\n\tend").replace(b"section 2", b"  section 2"),
        "crlf_mix": single(b"m.bin", binary, b"\r\n").replace(b"\r\n", b"\r", 3).replace(b"\r\n", b"\n", 5),
        "blank_style": (b"begin 644 z.bin\n" + b"\n".join(l.replace(b"`", b" ") for l in encode_lines(bytes(200)))
                        + b"\n \nend\n"),
        "blank_stripped": (b"begin 644 z.bin\n" + b"\n".join(l.replace(b"`", b" ").rstrip(b" ")
                                                             for l in encode_lines(bytes(200))) + b"\n\nend\n"),
        "ctrl_z": single(b"c.txt", text)[:70] + b"\x1a" + single(b"d.txt", text),
        "prose_then_data": b"Subject: x\n\n" + b"some prose line\n" * 80 + single(b"p.bin", binary),
    }
    for name, data in edges.items():
        for cap in (0, 2, 5, 6):
            write("FuzzPlainFast", "%s_cap%d" % (name, cap), plain_fast_data([data], cap=cap))
    one = single(b"cut.bin", binary)
    write("FuzzPlainFast", "cut_inside_line", plain_fast_data([one[:100], one[100:]], cap=4))
    write("FuzzPlainFast", "cut_crlf", plain_fast_data([one.replace(b"\n", b"\r\n")[:79], one.replace(b"\n", b"\r\n")[79:]]))
    write("FuzzPlainFast", "stdin", plain_fast_data([one], cap=3, stdin=True))
    write("FuzzPlainFast", "sections_long_names", plain_fast_data([multipart(b"Long Name.Binary", binary, 3, [2, 3, 1])],
                                                                   long_names=True))


def main():
    text = b"The quick brown fox jumps over the lazy dog.\n" * 3
    binary = bytes((i * 37 + 11) & 0xFF for i in range(500))

    seeds = {
        "single_lf": single(b"hello.txt", text),
        "single_crlf": single(b"hello.txt", text, b"\r\n"),
        "single_46_bytes": single(b"odd.bin", binary[:46]),
        "unnamed": b"\n".join(encode_lines(text)) + b"\n`\n",
        "two_files_mail": b"From: someone\nSubject: files\n\n" + single(b"a.txt", text[:50]) + b"\nprose\n"
                          + single(b"dir/b.dat", binary[:120]) + b"\x1a",
        "multipart_two": multipart(b"a.zip", binary[:300], 2, [1, 2], filetime=0x5810A000),
        "multipart_three_reversed": multipart(b"pic.bin", binary, 3, [3, 1, 2], table=True),
        "multipart_missing": multipart(b"gap.bin", binary[:300], 3, [1, 3]),
        "multipart_duplicate": multipart(b"dup.bin", binary[:200], 2, [1, 1, 2, 2]),
    }
    for name, data in seeds.items():
        write("FuzzRun", name, run_data([data]))

    # Several inputs: sections one per input, an encoding cut at a line end and inside a line,
    # a Ctrl-Z ending only the first input, standard input among files, short reads.
    sections = multipart(b"pic.bin", binary, 3, [3, 1, 2]).split(b"\n\n")
    write("FuzzRun", "inputs_sections_312", run_data([s + b"\n" for s in sections]))
    write("FuzzRun", "inputs_sections_stdin_short_reads",
          run_data([s + b"\n" for s in sections], standard=1, cap=5))
    one = single(b"cut.bin", binary[:200])
    line_end = one.index(b"\n", 60) + 1
    write("FuzzRun", "inputs_cut_at_line_end", run_data([one[:line_end], one[line_end:]]))
    write("FuzzRun", "inputs_cut_inside_line", run_data([one[:line_end + 20], one[line_end + 20:]]))
    write("FuzzRun", "inputs_cut_crlf_between",
          run_data([single(b"crlf.txt", text, b"\r\n")[:-1], b"\n" + single(b"next.txt", text[:20])]))
    write("FuzzRun", "inputs_four_pieces_one_byte_reads",
          run_data([one[:7], one[7:100], one[100:101], one[101:]], cap=4))
    write("FuzzRun", "inputs_ctrl_z_ends_first",
          run_data([single(b"first.txt", text[:60]) + b"\x1a" + single(b"lost.txt", text), single(b"second.txt", text)]))
    write("FuzzRun", "inputs_ctrl_z_inside_line",
          run_data([one[:line_end + 20] + b"\x1ajunk\n", one[line_end + 20:]]))
    write("FuzzRun", "inputs_stdin_alone", run_data([single(b"piped.txt", text)], standard=0))

    # The inputs of the end-to-end cases, where there are any, small enough for the fuzzer: the
    # inputs the case's arguments name, in their order (standard input for "-"), or else its
    # one .UUE input.
    cases = os.path.join(HERE, "..", "tests", "e2e", "cases")
    e2e = {}
    for case in sorted(os.listdir(cases)) if os.path.isdir(cases) else []:
        inputs = e2e_inputs(os.path.join(cases, case))
        if inputs and sum(len(data) for data, _ in inputs) <= 16384:
            e2e[case] = inputs
    for case, inputs in e2e.items():
        standard = [i for i, (_, is_standard) in enumerate(inputs) if is_standard]
        write("FuzzRun", "e2e_" + case, run_data([data for data, _ in inputs], standard[0] if standard else None))
    examples = os.path.join(HERE, "..", "examples")
    for name in sorted(os.listdir(examples)) if os.path.isdir(examples) else []:
        if name.endswith(".uue"):
            with open(os.path.join(examples, name), "rb") as f:
                write("FuzzRun", "example_" + name[:-4], run_data([f.read()]))

    # FuzzRunFaults: a fault (kind, where) before the input.
    faults = [(0, 0), (1, 0), (1, 1), (2, 3), (2, 40), (3, 0), (3, 1), (4, 5), (0x84, 5), (5, 0), (5, 1),
              (6, 0), (6, 1), (7, 0), (7, 6), (8, 0)]
    inputs = {"single": single(b"hello.txt", text), "two": multipart(b"a.zip", binary[:300], 2, [1, 2]),
              "three": multipart(b"pic.bin", binary, 3, [3, 1, 2])}
    for name, data in inputs.items():
        for kind, where in faults:
            write("FuzzRunFaults", "%s_fault%02x_%d" % (name, kind, where), bytes([kind, where]) + data)
    for i, (case, inputs) in enumerate(e2e.items()):
        kind, where = faults[i % len(faults)]
        data = b"".join(data for data, _ in inputs)
        write("FuzzRunFaults", "e2e_%s_fault%02x_%d" % (case, kind, where), bytes([kind, where]) + data)

    # FuzzCommandLine: argument vectors, NUL between the arguments. Its platform holds A.UUE
    # (an encoding), B.UUE (none), the folder OUT, HELLO.TXT and OUT/HELLO.TXT, and standard input.
    vectors = [
        [b"A.UUE"], [b"-q", b"A.UUE", b"-"], [b"-dOUT", b"-nl", b"A.UUE", b"-", b"gone.uue"],
        [b"--directory=OUT", b"B.UUE", b"--no-clobber", b"A.UUE"], [b"--dir", b"OUT", b"--long", b"A.UUE"],
        [b"-n", b"A.UUE"], [b"-l", b"--", b"-x", b"-"], [b"-", b"-"], [b"-d", b"NOPE", b"A.UUE"],
        [b"-d", b"", b"A.UUE"], [b"A.UUE", b"-d"], [b"--no", b"--quiet=yes", b"A.UUE"], [b"--help"],
        [b"-V"], [b"-nqh", b"A.UUE"], [b"--frobnicate", b"A.UUE"], [b"-:"], [b"OUT", b"a.uue", b""],
        [b"-", b"PIPED.TEX"],  # an output of the run read as a later input
    ]
    for i, vector in enumerate(vectors):
        write("FuzzCommandLine", "args%02d" % i, b"\0".join(vector))
    cases = os.path.join(HERE, "..", "tests", "e2e", "cases")
    for case in sorted(os.listdir(cases)) if os.path.isdir(cases) else []:
        args = os.path.join(cases, case, "args")
        if os.path.isfile(args):
            with open(args, "rb") as f:
                write("FuzzCommandLine", "e2e_" + case, b"\0".join(f.read().rstrip(b"\n").split(b"\n")))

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

    plain_fast_seeds(e2e, binary, text)

    for i, subject in enumerate([b"holiday.zip (2/3)", b"\"my photos.zip\" [01/10]", b"Re: x.bin - part 3 of 4",
                                 b"meeting 10/12", b"(0/5) (6/5) (1/1)", b"a.b 2 of 3 (1/2)"]):
        write("FuzzSubject", "subject%d" % i, subject)

    for i, value in enumerate([
            b"multipart/mixed; boundary=\"simple boundary\"",
            b"message/partial; id=\"ABC@host.com\"; number=1; total=2",
            b"attachment; filename*0*=utf-8''%C3%9Cn%C3%AF; filename*1=\"c.txt\"; filename=\"x.txt\"",
            b"application/pdf; name=\"=?utf-8?b?bmHDr3ZlLnBkZg==?= =?iso-8859-1?q?=E9?=\"",
            b"inline (comment) ; filename*=iso-8859-1'en'Fu%DFball.txt",
            b"Content-Type: text/plain; charset=us-ascii (Plain text)",
            b"Now's the time =20=3d=3D =",
            b" quoted-printable ",
            # Past a name's capacity, in one and two bytes a character.
            b"attachment; filename=\"" + b"x" * 300 + b"\"",
            b"\xe9" * 200]):
        write("FuzzMimeHeader", "value%d" % i, value)

    # Start value (two bytes), repeat count, bytes: encoded text, runs of 0xFF and of 0x00 from
    # both forms of zero.
    for i, seed in enumerate([b"\x00\x00\x03" + b"\n".join(lines) + b"\n", b"\xff\xff\x1f" + b"\xff" * 200,
                              b"\xff\xff\x1f" + b"\x00" * 300, b"\x00\x00\x00" + binary]):
        write("FuzzFold", "seed%d" % i, seed)

    # Escape and longest line, alignments, then yEnc text: lines of 128 from an encoder written
    # from the format, a text of runs of '=', and one that ends in '=' on a block's edge.
    for i, seed in enumerate([b"\x00\x00" + b"\n".join(yenc_lines(binary, 128)) + b"\n",
                              b"\x01\x55" + b"\n".join(yenc_lines(bytes(range(256)) * 2, 61)),
                              b"\x56\x07" + b"=" * 100 + b"\n" + b"==a===b====c" * 10,
                              b"\x00\x3f" + b"x" * 31 + b"=\nA" + b"y" * 15 + b"=\n@"]):
        write("FuzzYenc", "seed%d" % i, seed)
    # The BinHex fixtures as text after their first line (even first byte, a room seed), and
    # files for the encoder mode (odd first byte, wrap width).
    fixtures = os.path.join(HERE, "..", "tests", "unit", "binhex", "fixtures")
    for i, name in enumerate(sorted(f for f in os.listdir(fixtures) if f.endswith(".hqx"))):
        with open(os.path.join(fixtures, name), "rb") as f:
            hqx = f.read()
        write("FuzzBinHex", name[:-4], bytes([2 * i, 7]) + hqx[hqx.index(b"\n") + 1:])
    write("FuzzBinHex", "encode_runs", b"\x03\x3f\x05name!\x80" + b"\x90" * 300 + b"A" * 20 + b"\x00" * 9)
    write("FuzzBinHex", "encode_plain", b"\x01\x00\x00x\x40" + text[:200])
    # xx lines: mode and alignment (bit 0: the bytes as they are), then lines from an encoder
    # written from the format, with one cut short, one padded and one with a foreign character;
    # and raw bytes to be mapped onto the alphabet.
    xx_lines = xx_encode(binary[:450])
    write("FuzzXx", "seed0", b"\x00" + b"\n".join(xx_lines))
    write("FuzzXx", "seed1", b"\x0a" + b"\n".join([xx_lines[0][:-3], xx_lines[1] + b"+", xx_lines[2][:20] + b"*" + xx_lines[2][21:], b"+", b""]))
    write("FuzzXx", "seed2", b"\x01" + b"\n".join(binary[i:i + 61] for i in range(0, 300, 61)))
    # Mode (0: the bytes as they are), cut seed (0x4b: lines of up to 76 characters), text: a
    # body, padded with one '=', cut short of its padding, with junk and blanks among its groups;
    # then raw bytes mapped onto the alphabet.
    body = binascii.b2a_base64(binary[:500] if len(binary) >= 500 else binary * 4, newline=False)
    for i, seed in enumerate([b"\x00\x4b" + body, b"\x00\x05" + binascii.b2a_base64(b"fooba"),
                              b"\x00\x3f" + binascii.b2a_base64(b"foob").rstrip(b"=\n"),
                              b"\x00\x4b" + body[:100] + b" \t*" + body[100:200] + b"==",
                              b"\x01\x20" + binary[:300]]):
        write("FuzzBase64", "seed%d" % i, seed)


if __name__ == "__main__":
    main()
