#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<Target>/.

The encodings are made here with binascii and the checksums with the sum -r rule, so the seeds
reach the paths where sections join and checksum lines agree. Run it again after changing it;
the files it writes are committed.
"""
import binascii
import bz2
import gzip
import io
import lzma
import os
import shutil
import subprocess
import tarfile
import tempfile
import zipfile
import zlib
from email import encoders, policy
from email.mime.application import MIMEApplication
from email.mime.base import MIMEBase
from email.mime.message import MIMEMessage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

HERE = os.path.dirname(os.path.abspath(__file__))


def sum_r(data, total=0):
    for b in data:
        total = ((total >> 1) | ((total & 1) << 15)) + b
        total &= 0xFFFF
    return total


def encode_lines(payload):
    return [binascii.b2a_uu(payload[i:i + 45]).rstrip(b"\n").replace(b" ", b"`")
            for i in range(0, len(payload), 45)]


def yenc_lines(payload, width, bare_dots=False):
    """yEnc lines of width characters (one more after an escape): each byte plus 42, with NUL,
    LF, CR and '=' escaped as '=' and the byte plus 64, and so TAB and SPACE at a line's ends;
    a '.' that starts a line is escaped too, or left as it is (bare_dots)."""
    lines, line = [], b""
    for i, b in enumerate(payload):
        c = (b + 42) & 0xFF
        edge = not line or len(line) + 1 >= width or i + 1 == len(payload)
        if c in (0, 10, 13, 61) or (edge and c in (9, 32)) or (not line and c == 46 and not bare_dots):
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


def plain_fast_data(parts, cap=0, long_names=False, stdin=False, placed=False):
    """FuzzPlainFast's data: the byte of choices (inputs less one, or 3 for one standard input;
    the read cap; -l; sections of any size written to their places), a 16-bit split point for
    each part after the first, the bytes."""
    assert 1 <= len(parts) <= 3 and 0 <= cap < 8
    choices = ((3 if stdin else len(parts) - 1) | (cap << 2) | (0x20 if long_names else 0)
               | (0x80 if placed else 0))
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
    # Sections written to their places: of one size shuffled, in order, one missing, one twice,
    # and a first section longer than the rest (the join copies).
    sections = multipart(b"p.bin", binary, 4, [3, 1, 4, 2])
    placed = {
        "placed_shuffled": sections,
        "placed_in_order": multipart(b"p.bin", binary, 3, [1, 2, 3]),
        "placed_missing": multipart(b"p.bin", binary, 4, [2, 4, 1]),
        "placed_twice": sections + multipart(b"p.bin", binary, 4, [2]),
        "placed_first_longer": multipart(b"p.bin", binary, 4, [2, 1, 3, 4]).replace(
            b"begin 644 p.bin\n", b"begin 644 p.bin\n" + encode_lines(binary[:45])[0] + b"\n", 1),
    }
    for name, data in placed.items():
        for cap in (0, 5):
            write("FuzzPlainFast", "%s_cap%d" % (name, cap), plain_fast_data([data], cap=cap, placed=True))
    write("FuzzPlainFast", "sections_long_names", plain_fast_data([multipart(b"Long Name.Binary", binary, 3, [2, 3, 1])],
                                                                   long_names=True))


XX_ALPHABET = b"+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


def xx_lines(payload):
    """xxencode from its definition: uuencode's 6-bit values, each written through the xx
    alphabet instead of plus 32, the length character too."""
    lines = []
    for i in range(0, len(payload), 45):
        chunk = payload[i:i + 45]
        padded = chunk + bytes(-len(chunk) % 3)
        line = bytes([XX_ALPHABET[len(chunk)]])
        for j in range(0, len(padded), 3):
            n = padded[j] << 16 | padded[j + 1] << 8 | padded[j + 2]
            line += bytes(XX_ALPHABET[(n >> s) & 63] for s in (18, 12, 6, 0))
        lines.append(line)
    return lines


def xx_file(name, payload):
    return b"\n".join([b"begin 644 " + name] + xx_lines(payload) + [b"+", b"end"]) + b"\n"


def tool_output(args, payload, name):
    """The output of an encoder tool run on payload saved as name, or None without the tool."""
    if shutil.which(args[0]) is None:
        return None
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, name)
        with open(path, "wb") as f:
            f.write(payload)
        return subprocess.run(args + [name], cwd=folder, check=True, stdout=subprocess.PIPE).stdout


def base64_file(name, payload, width=60, eol=b"\n", terminator=b"===="):
    data = binascii.b2a_base64(payload, newline=False)
    lines = [b"begin-base64 644 " + name] + [data[i:i + width] for i in range(0, len(data), width)]
    if terminator is not None:
        lines.append(terminator)
    return eol.join(lines) + eol


def yenc_single(name, payload, width=128, crc=None):
    crc = zlib.crc32(payload) if crc is None else crc
    return (b"=ybegin line=%d size=%d name=%s\n" % (width, len(payload), name)
            + b"".join(line + b"\n" for line in yenc_lines(payload, width))
            + b"=yend size=%d crc32=%08x\n" % (len(payload), crc))


def yenc_parts(name, payload, total, width=64, pcrc=True):
    """A yEnc multi-part file written from the format: =ybegin with part and total, =ypart with
    the 1-based begin and end offsets, =yend with the part's size and CRC (and the file's on the
    last part)."""
    per = -(-len(payload) // total)
    parts = []
    for number in range(1, total + 1):
        chunk = payload[(number - 1) * per:number * per]
        end = b"=yend size=%d part=%d" % (len(chunk), number)
        if pcrc:
            end += b" pcrc32=%08x" % zlib.crc32(chunk)
        if number == total:
            end += b" crc32=%08x" % zlib.crc32(payload)
        parts.append(b"=ybegin part=%d total=%d line=%d size=%d name=%s\n" % (number, total, width, len(payload), name)
                     + b"=ypart begin=%d end=%d\n" % ((number - 1) * per + 1, (number - 1) * per + len(chunk))
                     + b"".join(line + b"\n" for line in yenc_lines(chunk, width)) + end + b"\n")
    return parts


def article(subject, body, headers=b""):
    return b"From poster Mon Jan  1 00:00:00 2001\nFrom: poster@example.org\nSubject: " + subject + b"\n" \
        + headers + b"\n" + body + b"\n"


def mime_seeds(text, binary):
    """MIME mail made by Python's email package, boundaries fixed so the seeds stay the same."""
    seeds = {}

    def mixed(boundary, *parts, subject="files"):
        msg = MIMEMultipart("mixed", boundary=boundary)
        msg["From"] = "a@example.org"
        msg["Subject"] = subject
        for part in parts:
            msg.attach(part)
        return msg

    def attachment(payload, filename, maintype="application", subtype="octet-stream", encode=encoders.encode_base64,
                   disposition=True):
        part = MIMEBase(maintype, subtype, name=filename if isinstance(filename, str) else None)
        part.set_payload(payload)
        encode(part)
        if disposition:
            part.add_header("Content-Disposition", "attachment", filename=filename)
        return part

    msg = mixed("==seed==", MIMEText("See the attachments.\n"), attachment(binary[:300], "data.bin"),
                attachment(text, "notes.txt", "text", "plain", encoders.encode_quopri))
    seeds["mime_mixed_base64_qp"] = msg.as_bytes()
    seeds["mime_mixed_crlf"] = msg.as_bytes(policy=policy.SMTP)

    qp = attachment("caf\u00e9 = \u00fcber\t \n".encode() * 4 + b"x" * 90 + b"\n", "utf8.txt", "text", "plain",
                    encoders.encode_quopri)
    seeds["mime_qp_soft_breaks"] = mixed("b-qp", qp).as_bytes()
    seeds["mime_7bit_8bit"] = mixed("b-78", attachment(b"seven bit text\n" * 3, "seven.txt", "text", "plain",
                                                       encoders.encode_7or8bit),
                                    attachment(bytes(range(128, 200)) + b"\n", "eight.txt", "text", "plain",
                                               encoders.encode_7or8bit)).as_bytes()
    seeds["mime_rfc2231_name"] = mixed("b-2231", attachment(binary[:120], ("utf-8", "", "na\u00efve r\u00e9sum\u00e9.bin"))
                                       ).as_bytes()
    named = attachment(binary[:90], "x", disposition=False)
    del named["Content-Type"]
    named["Content-Type"] = 'application/octet-stream; name="=?UTF-8?Q?caf=C3=A9_menu.bin?="'
    seeds["mime_encoded_word_name"] = mixed("b-ew", named).as_bytes()
    nameless = attachment(binary[:60], "unused", disposition=False)
    del nameless["Content-Type"]
    nameless["Content-Type"] = "application/octet-stream"
    seeds["mime_nameless_part"] = mixed("b-nn", nameless).as_bytes()

    inner = mixed("==inner==", MIMEText("inner text\n"), attachment(binary[:200], "inner.bin"), subject="inner")
    alternative = MIMEMultipart("alternative", boundary="==alt==")
    alternative.attach(MIMEText("plain\n"))
    alternative.attach(MIMEText("<p>html</p>\n", "html"))
    seeds["mime_nested_rfc822"] = mixed("==outer==", alternative, MIMEMessage(inner),
                                        attachment(text[:80], "outer.txt", "text", "plain")).as_bytes()

    # A UU, a yEnc and a begin-base64 encoding inside text parts, as mail readers send them.
    seeds["mime_encodings_in_text_parts"] = mixed(
        "b-in", MIMEText(single(b"uu.txt", text[:60]).decode()), MIMEText(base64_file(b"b64.bin", binary[:50]).decode()),
        attachment(yenc_single(b"y.bin", binary[:80]), "y.txt", "text", "plain", encoders.encode_7or8bit,
                   disposition=False)).as_bytes()

    # A UU file pasted into plain-text parts in quoted-printable and in base64, prose around it.
    pasted = b"Here it is:\n\n" + single(b"pasted.bin", binary[:120]) + b"\n-- \nAnn\n"
    seeds["mime_uu_in_qp_and_base64_text"] = mixed(
        "b-pasted", attachment(pasted, "x", "text", "plain", encoders.encode_quopri, disposition=False),
        attachment(pasted.replace(b"pasted.bin", b"again.bin"), "x", "text", "plain", disposition=False)).as_bytes()

    # A single-part message, and a damaged one: base64 with bad characters and padding in the
    # middle, a part cut before its closing boundary, a boundary with a blank after it.
    single_part = MIMEApplication(binary[:150], name="solo.bin")
    single_part["Subject"] = "solo"
    seeds["mime_single_part"] = single_part.as_bytes()
    damaged = mixed("cut", attachment(binary[:200], "cut.bin")).as_bytes()
    seeds["mime_cut_before_boundary"] = damaged[:damaged.rindex(b"--cut--") - 40]
    bad = mixed("bad", attachment(binary[:100], "bad.bin"), attachment(binary[:30], "pad.bin")).as_bytes()
    bad = bad.replace(b"\n--bad\n", b"\n--bad  \n", 1)
    at = bad.index(b"filename=\"bad.bin\"\n\n") + 20
    bad = bad[:at + 10] + b"*!~" + bad[at + 10:at + 30] + b"==" + bad[at + 30:]
    seeds["mime_bad_base64"] = bad

    # message/partial: one message sent in two mails, joined by id and number.
    whole = mixed("b-whole", attachment(binary[:180], "partial.bin")).as_bytes()
    half = len(whole) // 2
    seeds["mime_message_partial"] = b"".join(
        article(b"partial %d/2" % number, piece,
                b"MIME-Version: 1.0\nContent-Type: message/partial; id=\"seed@example.org\"; number=%d; total=2\n" % number)
        for number, piece in ((2, whole[half:]), (1, whole[:half])))

    def partials(ident, message, order, subject=b"piece"):
        """message cut into len(order) pieces at line ends, sent as message/partial mails in order
        (the Subject lines unnumbered: numbered ones would join the mails as numbered posts)."""
        lines = message.splitlines(keepends=True)
        total = len(order)
        cuts = [len(lines) * i // total for i in range(total + 1)]
        pieces = [b"".join(lines[cuts[i]:cuts[i + 1]]) for i in range(total)]
        return b"".join(
            article(subject, pieces[number - 1],
                    b"MIME-Version: 1.0\nContent-Type: message/partial; id=\"%s\"; number=%d; total=%d\n"
                    % (ident, number, total))
            for number in order)

    # Three pieces out of order with prose between the mails, and a partial whose joined message
    # is itself sent in pieces (the inner ones inside the outer ones' joined message).
    three = mixed("b-three", MIMEText("three pieces\n"), attachment(binary[:240], "three.bin")).as_bytes()
    seeds["mime_partial_three_shuffled"] = partials(b"three@example.org", three, [3, 1, 2])
    inner_whole = mixed("b-inner", attachment(text[:90], "nested.txt", "text", "plain")).as_bytes()
    inner = partials(b"inner@example.org", inner_whole, [2, 1], subject=b"inner")
    seeds["mime_partial_nested"] = partials(b"outer@example.org", inner, [1, 2], subject=b"outer")
    seeds["mime_partial_missing_and_duplicate"] = partials(b"gap@example.org", three, [1, 3, 3])
    seeds["mime_folded_headers"] = (
        b"From: a@example.org\nMIME-Version: 1.0\nContent-Type: multipart/mixed;\n\tboundary=\"fold\"\n\n"
        b"--fold\nContent-Type: application/octet-stream;\n name=\"folded\n name.bin\"\nContent-Transfer-Encoding:\n  base64\n"
        b"Content-Disposition: attachment;\n filename*0=\"long-\";\n filename*1=\"name.bin\"\n\n"
        + binascii.b2a_base64(binary[:100]) + b"--fold--\n")
    return seeds


def form_seeds(text, binary):
    """Inputs of the newer forms, each under 4 KiB: yEnc, xxencode, begin-base64, BinHex and
    MIME mail, whole, damaged and mixed with one another."""
    seeds = {}
    seeds["yenc_single"] = yenc_single(b"single.bin", binary[:300])
    seeds["yenc_all_bytes_crlf"] = yenc_single(b"all.bin", bytes(range(256)), width=61).replace(b"\n", b"\r\n")
    seeds["yenc_bad_crc"] = yenc_single(b"bad.bin", binary[:100], crc=0x12345678)
    seeds["yenc_no_size"] = yenc_single(b"nosize.bin", text).replace(b" size=%d name" % len(text), b" name", 1)
    parts = yenc_parts(b"parts.bin", binary, 3)
    seeds["yenc_parts_in_order"] = b"".join(parts)
    seeds["yenc_parts_shuffled_mail"] = b"".join(article(b"parts.bin yEnc (%d/3)" % n, parts[n - 1]) for n in (2, 3, 1))
    seeds["yenc_part_missing"] = parts[0] + parts[2]
    seeds["yenc_part_cut"] = parts[0] + parts[1][:len(parts[1]) // 2] + b"\n" + parts[2]
    seeds["yenc_parts_no_pcrc"] = b"".join(yenc_parts(b"nopcrc.bin", binary[:200], 2, pcrc=False))
    overlap = yenc_parts(b"over.bin", binary[:200], 2)
    seeds["yenc_parts_overlap"] = overlap[0] + overlap[1].replace(b"=ypart begin=101", b"=ypart begin=90", 1)
    seeds["yenc_dots_ctrl_z"] = yenc_single(b"dots.bin", b"\x04" * 40 + b"\xf0" * 20, width=16) + b"\x1a" + b"tail\n"
    # Lines that start ".." as data (a saved article), and as news transport doubles them.
    dotted = (b"\x04\x04" + binary[:14]) * 12
    bare = yenc_lines(dotted, 16, bare_dots=True)
    dotted_head = b"=ybegin line=16 size=%d name=dotted.bin\n" % len(dotted)
    dotted_end = b"=yend size=%d crc32=%08x\n" % (len(dotted), zlib.crc32(dotted))
    seeds["yenc_leading_dots_saved"] = dotted_head + b"".join(l + b"\n" for l in bare) + dotted_end
    seeds["yenc_leading_dots_doubled"] = dotted_head + b"".join(
        (b"." + l if l.startswith(b".") else l) + b"\n" for l in bare) + dotted_end
    uuen_y = tool_output(["uuenview", "-y"], binary[:200], "tool.bin")
    if uuen_y:
        seeds["yenc_uuenview"] = uuen_y

    seeds["xx_single"] = xx_file(b"single.xx", binary[:200])
    seeds["xx_text_mail"] = article(b"xx file", xx_file(b"notes.txt", text))
    seeds["xx_damaged_line"] = xx_file(b"dmg.bin", binary[:150]).replace(b"\nh", b"\nh~~", 1)
    seeds["xx_cut_short"] = xx_file(b"short.bin", binary[:150])[:-12]
    seeds["xx_then_uu"] = xx_file(b"first.xx", text[:50]) + single(b"second.uu", text[:50])
    uuen_x = tool_output(["uuenview", "-x"], binary[:300], "tool.xx")
    if uuen_x:
        seeds["xx_uuenview"] = uuen_x

    seeds["b64_python"] = base64_file(b"py.bin", binary[:300])
    seeds["b64_width76_crlf"] = base64_file(b"crlf.bin", binary[:200], width=76, eol=b"\r\n")
    seeds["b64_no_terminator"] = base64_file(b"open.bin", binary[:100], terminator=None) + b"prose after it\n"
    seeds["b64_padding_inside"] = base64_file(b"pad.bin", binary[:50]).replace(b"\n", b"=\n", 1)
    seeds["b64_bad_characters"] = base64_file(b"bad.bin", binary[:120]).replace(b"A", b"A*", 2)
    seeds["b64_empty"] = b"begin-base64 600 empty\n====\n"
    uuen_m = tool_output(["uuencode", "-m"], binary[:300], "tool.b64")
    if uuen_m:
        seeds["b64_uuencode_m"] = uuen_m

    fixtures = os.path.join(HERE, "..", "tests", "unit", "binhex", "fixtures")
    hqx = {}
    for name in sorted(f for f in os.listdir(fixtures) if f.endswith(".hqx")):
        with open(os.path.join(fixtures, name), "rb") as f:
            hqx[name[:-4]] = f.read()
    for name, data in hqx.items():
        if len(data) < 4096:
            seeds["binhex_" + name] = data
    small = min(hqx.values(), key=len)
    seeds["binhex_in_mail_crlf"] = article(b"a mac file", small).replace(b"\n", b"\r\n")
    seeds["binhex_cut_short"] = small[:len(small) * 2 // 3] + b"\n"
    flipped = bytearray(small)
    at = small.index(b":", small.index(b":") + 1) - 20 if small.count(b":") > 1 else len(small) // 2
    flipped[at] = ord(b"!") if flipped[at] != ord(b"!") else ord(b"#")
    seeds["binhex_bad_crc"] = bytes(flipped)
    seeds["binhex_twice"] = small + b"\nbetween\n" + small

    seeds.update(mime_seeds(text, binary))

    seeds["mixed_every_form"] = (article(b"uu", single(b"m.uu", text[:40])) + article(b"yenc", yenc_single(b"m.y", binary[:60]))
                                 + article(b"xx", xx_file(b"m.xx", binary[:60]))
                                 + article(b"b64", base64_file(b"m.b64", binary[:60]))
                                 + article(b"hqx", small)
                                 + seeds["mime_single_part"])
    return seeds


def header_case_seeds(text, binary):
    """Every form's start and header lines in the cases real mail writes them: Subject lines in
    any case, posts signed between their parts, MIME field names in any case, yEnc, begin-base64
    and BinHex after headers and prose, so that a fast path reading one case only is found."""
    seeds = {}
    lines = encode_lines(binary[:270])
    parts = [lines[0:2], lines[2:4], lines[4:6]]

    def posts(subjects, name=b"f.bin", sign=True):
        out = b""
        for n, subject in enumerate(subjects):
            body = (b"begin 644 " + name + b"\n" if n == 0 else b"") + b"\n".join(parts[n]) + b"\n"
            if n == len(subjects) - 1:
                body += b"`\nend\n"
            if sign:
                body += b"\n-- \nposter\n"
            out += b"From poster Mon Jan  1 00:00:00 2001\n" + subject + b"\n\n" + body + b"\n"
        return out
    seeds["case_subject_every_case"] = posts([b"Subject: f.bin (1/3)", b"subject: f.bin (2/3)", b"SUBJECT: f.bin (3/3)"])
    seeds["case_subject_dash_comma"] = posts([b"Subject: holiday.zip-1/3", b"subject: holiday.zip,2/3",
                                              b"Subject: holiday.zip - part 3 of 3"], name=b"holiday.zip")
    seeds["case_subject_short_middle"] = posts([b"Subject: f.bin (1/3)", b"Subject: f.bin (2/3)", b"Subject: f.bin (3/3)"],
                                               sign=False).replace(parts[1][0] + b"\n" + parts[1][1] + b"\n",
                                                                   encode_lines(binary[:5])[0] + b"\n`\n", 1)
    payload = binascii.b2a_base64(binary[:200])
    for name, fields in (("lower", (b"content-type", b"content-transfer-encoding", b"content-disposition")),
                         ("upper", (b"CONTENT-TYPE", b"CONTENT-TRANSFER-ENCODING", b"CONTENT-DISPOSITION")),
                         ("mixed", (b"Content-type", b"Content-transfer-encoding", b"Content-disposition"))):
        seeds["case_mime_" + name] = (
            b"From a@example.org Fri Dec 25 10:00:00 2026\nsubject: files\nMIME-Version: 1.0\n" + fields[0]
            + b": multipart/mixed; BOUNDARY=\"b\"\n\nprose\n--b\n" + fields[0] + b": text/plain\n\nHi,\n-- \nA.\n--b\n"
            + fields[0] + b": application/octet-stream; name=\"x.bin\"\n" + fields[1] + b": BASE64\n" + fields[2]
            + b": attachment; filename=\"y.bin\"\n\n" + payload + b"--b--\n")
    seeds["case_yenc_post"] = (b"From poster Mon Jan  1 00:00:00 2001\nsubject: \"y.bin\" yEnc (1/1)\n\nprose\n\n"
                               + yenc_single(b"y.bin", binary[:200]) + b"\n-- \nposter\n")
    seeds["case_base64_mail"] = (b"From: a@example.org\nSUBJECT: the script\n\nHere it is:\n\n"
                                 + base64_file(b"tool.sh", binary[:150]).replace(b"begin-base64 644", b"begin-base64 755")
                                 + b"\n-- \nA.\n")
    seeds["case_xx_count_m"] = b"Subject: xx\n\n" + xx_file(b"m.xx", binary[:24])
    fixtures = os.path.join(HERE, "..", "tests", "unit", "binhex", "fixtures")
    hqx = sorted(f for f in os.listdir(fixtures) if f.endswith(".hqx"))
    if hqx:
        with open(os.path.join(fixtures, hqx[0]), "rb") as f:
            small = f.read()
        if len(small) < 3000:
            seeds["case_binhex_after_headers"] = b"From: a@example.org\nsubject: mac\n\nprose first\n\n" + small
    return seeds


def write_form_seeds(text, binary):
    faults = [(0, 0), (1, 0), (1, 1), (2, 3), (3, 0), (4, 5), (0x84, 5), (5, 0), (6, 1), (7, 3), (8, 0)]
    for i, (name, data) in enumerate(sorted(form_seeds(text, binary).items())):
        assert len(data) < 4096, name
        write("FuzzRun", "form_" + name, run_data([data]))
        kind, where = faults[i % len(faults)]
        write("FuzzRunFaults", "form_%s_fault%02x_%d" % (name, kind, where), bytes([kind, where]) + data)
        write("FuzzPlainFast", "form_" + name, plain_fast_data([data], cap=(0, 2, 5, 6, 7)[i % 5]))
        # Cut in two inside a line, read a few bytes at a time: the form's state crosses inputs.
        cut = len(data) * 2 // 5
        write("FuzzRun", "form_%s_cut" % name, run_data([data[:cut], data[cut:]], cap=5 + i % 3))
        write("FuzzPlainFast", "form_%s_cut" % name, plain_fast_data([data[:cut], data[cut:]], cap=(3, 4, 6)[i % 3]))
    # The header cases, after the forms so that the seeds above keep their read caps and faults.
    for i, (name, data) in enumerate(sorted(header_case_seeds(text, binary).items())):
        assert len(data) < 4096, name
        write("FuzzRun", name, run_data([data]))
        write("FuzzPlainFast", name, plain_fast_data([data], cap=(0, 2, 5, 6, 7)[i % 5]))
        cut = len(data) * 2 // 5
        write("FuzzPlainFast", name + "_cut", plain_fast_data([data[:cut], data[cut:]], cap=(3, 4, 6)[i % 3]))


def zip_of(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as packed:
        for name, data in entries.items():
            packed.writestr(zipfile.ZipInfo(name, (1980, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)
    return out.getvalue()


def tar_of(entries):
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=tarfile.USTAR_FORMAT) as packed:
        for name, data in entries.items():
            info = tarfile.TarInfo(name)
            info.size, info.mtime = len(data), 0
            packed.addfile(info, io.BytesIO(data))
    return out.getvalue()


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

    # Compressed inputs and archives, made by Python's own packers with fixed dates: their
    # entries are inputs of their own, their damage is told.
    mail = b"From: someone\nSubject: files\n\n" + single(b"a.txt", text[:50]) + b"\nprose\n"
    packed = {
        "packed_gzip": gzip.compress(mail, mtime=0),
        "packed_gzip_cut": gzip.compress(mail, mtime=0)[:60],
        "packed_bzip2": bz2.compress(mail),
        "packed_xz": lzma.compress(mail),
        "packed_zip": zip_of({"one.mbox": mail, "two.mbox": single(b"b.bin", binary[:90])}),
        "packed_tar": tar_of({"cur/1": mail, "cur/2": multipart(b"t.bin", binary[:200], 2, [2, 1])}),
    }
    for name, data in packed.items():
        write("FuzzRun", name, run_data([data]))
        write("FuzzPlainFast", name, plain_fast_data([data]))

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
    write_form_seeds(text, binary)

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
