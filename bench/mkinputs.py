#!/usr/bin/env python3
"""Makes the benchmark inputs of compare.sh, reproducibly, from a seed.

    mkinputs.py single DIR NAME MIB SEED [lf]      NAME.bin, NAME-lf.uue, NAME-crlf.uue
    mkinputs.py multi DIR MIB SEED SECTIONS SUMCHAINS   multi.uue (payload: that of single)
    mkinputs.py many DIR FILES SEED                many.uue, many-parts/, many-expect/,
                                                   many.list, many-payload.bin
    mkinputs.py mailbox DIR MIB SEED               mailbox.mbox, mailbox.list, mailbox-expect/
    mkinputs.py scale DIR SEED SUMCHAINS N...      scale-N.uue, scale-N.bin for each N
    mkinputs.py big DIR SEED SUMCHAINS             big.bin, big-single.uue, big-multi.uue
    mkinputs.py base64 DIR MIB SEED                b64.mbox (one attachment), b64.txt (bare)
    mkinputs.py mixedmail DIR MIB SEED             mixed.mbox, mixed.list, mixed-expect/
    mkinputs.py yenc DIR MIB SEED PARTS            yenc.ync (PARTS parts, shuffled), yenc.order
    mkinputs.py yenc1 DIR MIB SEED                 yenc1.ync (one single-part file)
    mkinputs.py xx DIR MIB SEED                    xx.xxe
    mkinputs.py binhex DIR MIB SEED                binhex.hqx (macutils' binhex)
    mkinputs.py posts DIR MIB SEED                 posts.mbox (parts numbered in the Subject),
                                                   posts-sections.mbox (the same articles with
                                                   section headers), posts-expect/

Payloads are the SHAKE-256 stream of a text made from the seed, so the bytes are the same on
every machine and every Python 3; base64, xx, yenc and binhex carry the payload of single
(for the same MIB). Encoding is Python's binascii (grave accents, not blanks, for
zero values), independent of the program under test. Section checksums come from sumchains,
the C reference of the BSD "sum -r" chain, which is itself checked against coreutils "sum -r"
by compare.sh.
"""
import binascii
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import zlib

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
    (for decoders that take one file per input) and its payload in many-expect/. For the
    file-making floor, the payloads also one after another in many-payload.bin, and their
    sizes and names, one "SIZE NAME" a line and in that order, in many.list."""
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
    write(os.path.join(folder, "many-payload.bin"), stream[:at])
    write(os.path.join(folder, "many.list"),
          "".join(f"{size} F{index:05d}.BIN\n" for index, size in enumerate(sizes, start=1)).encode())


# The prose of the mailbox: common words, none of which is a keyword of a decoder when it
# starts a line ("begin", "end", "section", "sum") nor the "From " that opens a message.
WORDS = (
    "the of and to a in is it you that he was for on are with as his they be at one have this "
    "or had by hot word but what some we can out other were all there when up use your how said "
    "an each she which do their time if will way about many then them write would like so these "
    "her long make thing see him two has look more day could go come did number sound no most "
    "people my over know water than call first who may down side been now find any new work part "
    "take get place made live where after back little only round man year came show every good me "
    "give our under name very through just form sentence great think say help low line differ turn "
    "cause much mean before move right boy old too same tell does set three want air well also play "
    "small put home read hand port large spell add even land here must big high such follow act why "
    "ask men change went light kind off need house picture try us again animal point mother world "
    "near build self earth father head stand own page should country found answer school grow study "
    "still learn plant cover food sun four between state keep eye never last let thought city tree "
    "cross farm hard start might story saw far sea draw left late run while press close night real "
    "life few north open seem together next white children got walk example ease paper group always "
    "music those both mark often letter until mile river car feet care second book carry took "
    "science eat room friend began idea fish mountain stop once base hear horse cut sure watch color "
    "face wood main enough plain girl usual young ready above ever red list though feel talk bird "
    "soon body dog family direct pose leave song measure door product black short numeral class wind "
    "question happen complete ship area half rock order fire south problem piece told knew pass since "
    "top whole king space heard best hour better true during hundred five remember step early hold "
    "west ground interest reach fast verb sing listen six table travel less morning ten simple several "
    "vowel toward war lay against pattern slow center love person money serve appear road map rain "
    "rule govern pull cold notice voice unit power town fine certain fly fall lead cry dark machine "
    "note wait plan figure star box noun field rest correct able pound done beauty drive stood "
    "contain front teach week final gave green oh quick develop ocean warm free minute strong special "
    "mind behind clear tail produce fact street inch multiply nothing course stay wheel full force "
    "blue object decide surface deep moon island foot system busy test record boat common gold "
    "possible plane stead dry wonder laugh thousand ago ran check game shape equate miss brought heat "
    "snow tire bring yes distant fill east paint language among"
).split()
NAMES = ("alice bob carol dave erin frank grace heidi ivan judy mallory oscar peggy rupert sybil "
         "trent victor walter").split()
HOSTS = ("example.org example.com example.net mail.example.org news.example.com "
         "lists.example.net").split()
WEEKDAYS = "Mon Tue Wed Thu Fri Sat Sun".split()
MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()
ATTACHMENT_BYTES = 1 << 20
ENCODED_SHARE = 0.2  # of the mailbox's bytes, in its attachments


def sentence(rng, caps=False):
    words = rng.choices(WORDS, k=rng.randint(4, 16))
    text = " ".join(words)
    if caps:
        return text.upper() + rng.choice(("", "!", "!!", "."))
    return text[0].upper() + text[1:] + rng.choice(".....?!:")


def wrap(rng, text, prefix=""):
    """text cut into lines of at most 60 to 76 columns, each after prefix, each with an LF."""
    width = rng.randint(60, 76) - len(prefix)
    lines, line = [], ""
    for word in text.split(" "):
        if line and len(line) + 1 + len(word) > width:
            lines.append(prefix + line)
            line = word
        else:
            line = word if not line else line + " " + word
    lines.append(prefix + line)
    return "".join(line + "\n" for line in lines)


def prose_block(rng):
    """One block of a message's body, followed by a blank line: a paragraph (plain, indented
    or quoted), or all-caps lines; the kinds in the proportions of an ordinary mailbox."""
    kind = rng.random()
    text = " ".join(sentence(rng) for _ in range(rng.randint(1, 6)))
    if kind < 0.55:
        block = wrap(rng, text)
    elif kind < 0.70:
        block = wrap(rng, text, rng.choice(("    ", "  ", "\t")))
    elif kind < 0.90:
        block = wrap(rng, text, rng.choice(("> ", "> ", "> > ", ">> ")))
    else:
        block = "".join(sentence(rng, caps=True) + "\n" for _ in range(rng.randint(1, 3)))
    return (block + "\n").encode()


def signature(rng):
    name = rng.choice(NAMES)
    lines = ["-- ", f"{name.capitalize()} {rng.choice(NAMES).capitalize()}son",
             f"{name}@{rng.choice(HOSTS)}"]
    if rng.random() < 0.5:
        lines.append(f"+1 555 {rng.randint(100, 999)} {rng.randint(1000, 9999)}")
    if rng.random() < 0.5:
        lines.append(sentence(rng))
    return "".join(line + "\n" for line in lines).encode()


def mail_headers(rng, number, subject):
    sender, receiver = rng.sample(NAMES, 2)
    host = rng.choice(HOSTS)
    day, month = rng.randint(1, 28), rng.choice(MONTHS)
    clock = f"{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}:{rng.randint(0, 59):02d}"
    weekday = rng.choice(WEEKDAYS)
    return (f"From {sender}@{host} {weekday} {month} {day:2d} {clock} 1996\n"
            f"From: {sender.capitalize()} <{sender}@{host}>\n"
            f"To: {receiver}@{rng.choice(HOSTS)}\n"
            f"Subject: {subject}\n"
            f"Date: {weekday}, {day} {month} 1996 {clock} +0100\n"
            f"Message-ID: <{number}.{rng.randint(10**5, 10**6)}@{host}>\n"
            f"X-Mailer: Mail {rng.randint(1, 4)}.{rng.randint(0, 9)}\n"
            f"Lines: {rng.randint(5, 300)}\n"
            "\n").encode()


def make_mailbox(folder, mib, seed):
    """A mailbox of about MIB MiB: messages with mail headers, paragraphs (some indented),
    quoted lines, all-caps lines and signatures; now and then a message carries a 1 MiB
    single-part attachment, so that about a fifth of the bytes are encoded. Each attachment
    MAILnnnn.BIN is also in mailbox-expect/, and its name in mailbox.list."""
    expect = os.path.join(folder, "mailbox-expect")
    shutil.rmtree(expect, ignore_errors=True)
    os.makedirs(expect)
    rng = random.Random(f"{seed}/mailbox")
    # Blocks are drawn from a pool: making each one afresh would take minutes, and a decoder
    # sees the same kinds of lines either way.
    blocks = [prose_block(rng) for _ in range(20000)]
    signatures = [signature(rng) for _ in range(500)]
    total = mib << 20
    first = single_part("X", payload(seed, "mailbox/0", ATTACHMENT_BYTES))
    attachments = max(1, round(total * ENCODED_SHARE / len(first)))
    prose_total = total - attachments * len(first)
    # Attachment K goes into the first message after (K + U) / attachments of the prose, U
    # uniform in [0, 1): spread over the whole mailbox, at irregular gaps.
    marks = [(k + rng.random()) * prose_total / attachments for k in range(attachments)]
    names = []
    written = prose = number = 0
    with open(os.path.join(folder, "mailbox.mbox"), "wb") as out:
        pending = []
        while written < total or len(names) < attachments:
            number += 1
            attach = len(names) < attachments and prose >= marks[len(names)]
            subject = " ".join(rng.choices(WORDS, k=rng.randint(2, 7)))
            if attach:
                name = f"MAIL{len(names) + 1:04d}.BIN"
                subject = f"{subject} ({name.lower()})"
            body = [mail_headers(rng, number, subject)]
            body += rng.choices(blocks, k=rng.randint(1, 9))
            encoded = b""
            if attach:
                data = payload(seed, f"mailbox/{len(names)}", ATTACHMENT_BYTES)
                write(os.path.join(expect, name), data)
                names.append(name)
                encoded = single_part(name, data)
                body += [encoded, b"\n"] + rng.choices(blocks, k=rng.randint(0, 2))
            if rng.random() < 0.6:
                body.append(rng.choice(signatures))
            body.append(b"\n")
            chunk = b"".join(body)
            written += len(chunk)
            prose += len(chunk) - len(encoded)
            pending.append(chunk)
            if len(pending) >= 512:
                out.writelines(pending)
                pending = []
        out.writelines(pending)
    write(os.path.join(folder, "mailbox.list"), "".join(name + "\n" for name in names).encode())


def make_posts(folder, mib, seed):
    """A mailbox of about MIB MiB of files posted in 8 parts each (2,000 files at 512 MiB),
    every article numbered only in its Subject, the articles of all files shuffled; and the
    same articles with a section header at the top of each body, for the comparison."""
    expect = os.path.join(folder, "posts-expect")
    shutil.rmtree(expect, ignore_errors=True)
    os.makedirs(expect)
    rng = random.Random(f"{seed}/posts")
    files = max(2, 2000 * mib // 512)
    parts = 8
    size = (mib << 20) * 3 // 4 // files // LINE_BYTES * LINE_BYTES + 17
    articles = []
    for index in range(files):
        name = f"p{index:05d}.bin"
        data = payload(seed, f"posts/{index}", size)
        write(os.path.join(expect, name.upper()), data)
        lines = data_lines(data).splitlines(keepends=True)
        per = -(-len(lines) // parts)
        for part in range(1, parts + 1):
            body = b"".join(lines[(part - 1) * per:part * per])
            if part == 1:
                body = b"begin 644 " + name.encode() + b"\n" + body
            if part == parts:
                body += b"`\nend\n"
            articles.append((name, part, body))
    rng.shuffle(articles)
    with open(os.path.join(folder, "posts.mbox"), "wb") as plain, \
            open(os.path.join(folder, "posts-sections.mbox"), "wb") as sections:
        for number, (name, part, body) in enumerate(articles):
            head = mail_headers(rng, number, f"{name} ({part}/{parts})")
            plain.write(head + body + b"\n")
            header = f"section {part} of {parts} of file {name}\n".encode()
            sections.write(head + header + body + b"\n")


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


# ---- the other encodings: each made here from its format's definition (BinHex by macutils)

BASE64_LINE_BYTES = 57  # 76 characters a line
BASE64_PIECE = BASE64_LINE_BYTES << 16  # whole lines, so memory stays small


def base64_lines(data):
    """The base64 lines of data, 76 characters each (the last shorter), each with one LF."""
    view = memoryview(data)
    b2a = binascii.b2a_base64
    return b"".join(b2a(view[at:at + BASE64_LINE_BYTES])
                    for at in range(0, len(data), BASE64_LINE_BYTES))


def make_base64(folder, mib, seed):
    """The payload of single as one base64 attachment of a message in a mailbox (b64.mbox),
    and as the bare base64 text (b64.txt) for coreutils "base64 -d"."""
    data = payload(seed, "single", mib << 20)
    rng = random.Random(f"{seed}/base64")
    head = mail_headers(rng, 1, f"the payload ({PAYLOAD_NAME.lower()})")[:-1] + (
        "MIME-Version: 1.0\n"
        'Content-Type: multipart/mixed; boundary="=_payload_boundary"\n'
        "\n"
        "This is a multi-part message in MIME format.\n"
        "\n"
        "--=_payload_boundary\n"
        "Content-Type: text/plain; charset=us-ascii\n"
        "Content-Transfer-Encoding: 7bit\n"
        "\n").encode() + b"".join(prose_block(rng) for _ in range(3)) + (
        "--=_payload_boundary\n"
        f'Content-Type: application/octet-stream; name="{PAYLOAD_NAME}"\n'
        "Content-Transfer-Encoding: base64\n"
        f'Content-Disposition: attachment; filename="{PAYLOAD_NAME}"\n'
        "\n").encode()
    tail = b"\n--=_payload_boundary--\n\n"
    view = memoryview(data)
    with open(os.path.join(folder, "b64.mbox"), "wb") as mail, \
            open(os.path.join(folder, "b64.txt"), "wb") as bare:
        mail.write(head)
        for at in range(0, len(data), BASE64_PIECE):
            lines = base64_lines(view[at:at + BASE64_PIECE])
            mail.write(lines)
            bare.write(lines)
        mail.write(tail)


def qp_text(rng, blocks, size):
    """About SIZE bytes of Latin-1 text for a quoted-printable attachment: paragraphs with
    accented letters, tabs, "=" signs and trailing blanks, a third of them on one long line
    (so the encoding has soft breaks)."""
    parts, length = [], 0
    while length < size:
        block = rng.choice(blocks)
        if rng.random() < 0.33:
            block = block.rstrip(b"\n").replace(b"\n", b" ") + b"\n\n"
        if rng.random() < 0.3:
            block = block.replace(b"e ", b"\xe9 ").replace(b"a", b"\xe0", 2)
        if rng.random() < 0.1:
            block = block.replace(b" is ", b" = ").replace(b" of ", b"\tof ")
        if rng.random() < 0.1:
            block = block.replace(b"\n", b" \n", 1)
        parts.append(block)
        length += len(block)
    return b"".join(parts)


MIXED_SHARES = (("base64", 0.22), ("qp", 0.08), ("uu", 0.12))  # of the mailbox's bytes


def make_mixedmail(folder, mib, seed):
    """A mailbox of about MIB MiB of mixed mail: plain text messages, MIME text messages
    (quoted-printable bodies, multipart/alternative), messages with a base64 attachment (some
    in a nested multipart) or a quoted-printable text attachment, and UU posts; the
    attachments and posts in about the shares of MIXED_SHARES. Each file NAME is also in
    mixed-expect/, and its name in mixed.list."""
    expect = os.path.join(folder, "mixed-expect")
    shutil.rmtree(expect, ignore_errors=True)
    os.makedirs(expect)
    rng = random.Random(f"{seed}/mixedmail")
    blocks = [prose_block(rng) for _ in range(20000)]
    signatures = [signature(rng) for _ in range(500)]
    total = mib << 20
    carried = {kind: 0 for kind, _ in MIXED_SHARES}
    names = []
    written = number = 0

    def mime_head(subject, content_type):
        return mail_headers(rng, number, subject)[:-1] + (
            f"MIME-Version: 1.0\nContent-Type: {content_type}\n\n").encode()

    def text_part(boundary):
        return (f"--{boundary}\nContent-Type: text/plain; charset=us-ascii\n"
                "Content-Transfer-Encoding: 7bit\n\n").encode() + b"".join(
                    rng.choices(blocks, k=rng.randint(1, 5)))

    def alternative(boundary):
        text = b"".join(rng.choices(blocks, k=rng.randint(1, 5)))
        html = b"<html><body><p>" + text.replace(b"\n\n", b"</p>\n<p>") + b"</p></body></html>\n"
        return (f"--{boundary}\nContent-Type: text/plain; charset=iso-8859-1\n"
                "Content-Transfer-Encoding: quoted-printable\n\n").encode() + binascii.b2a_qp(text) + (
                    f"\n--{boundary}\nContent-Type: text/html; charset=iso-8859-1\n"
                    "Content-Transfer-Encoding: quoted-printable\n\n").encode() + binascii.b2a_qp(html) + (
                    f"\n--{boundary}--\n").encode()

    with open(os.path.join(folder, "mixed.mbox"), "wb") as out:
        pending = []
        while written < total:
            number += 1
            subject = " ".join(rng.choices(WORDS, k=rng.randint(2, 7)))
            # The kind furthest behind its share carries the next file; text otherwise.
            kind, lag = max(((kind, share * written - carried[kind]) for kind, share in MIXED_SHARES),
                            key=lambda pair: pair[1])
            if lag <= 0 or rng.random() < 0.5:
                kind = "text"
            boundary = f"=_{number}_{rng.randint(10**8, 10**9)}"
            encoded = b""
            if kind == "text":
                style = rng.random()
                if style < 0.4:
                    body = [mail_headers(rng, number, subject)]
                    body += rng.choices(blocks, k=rng.randint(1, 9))
                elif style < 0.7:
                    text = b"".join(rng.choices(blocks, k=rng.randint(1, 9)))
                    body = [mime_head(subject, "text/plain; charset=iso-8859-1")[:-1],
                            b"Content-Transfer-Encoding: quoted-printable\n\n",
                            binascii.b2a_qp(text.replace(b"e ", b"\xe9 ")), b"\n"]
                else:
                    body = [mime_head(subject, f'multipart/alternative; boundary="{boundary}"'),
                            alternative(boundary)]
            elif kind == "uu":
                name = f"U{number:06d}.BIN"
                data = payload(seed, f"mixed/{number}", rng.randint(16 << 10, 1 << 20))
                encoded = single_part(name, data)
                body = [mail_headers(rng, number, f"{subject} ({name.lower()})")]
                body += rng.choices(blocks, k=rng.randint(1, 4))
                body += [encoded, b"\n"] + rng.choices(blocks, k=rng.randint(0, 2))
            else:
                if kind == "base64":
                    name = f"B{number:06d}.BIN"
                    data = payload(seed, f"mixed/{number}", rng.randint(16 << 10, 1 << 20))
                    encoded = (f'--{boundary}\nContent-Type: application/octet-stream; name="{name}"\n'
                               "Content-Transfer-Encoding: base64\n"
                               f'Content-Disposition: attachment; filename="{name}"\n\n').encode() + base64_lines(data)
                else:
                    name = f"Q{number:06d}.TXT"
                    data = qp_text(rng, blocks, rng.randint(8 << 10, 256 << 10))
                    encoded = (f'--{boundary}\nContent-Type: text/plain; charset=iso-8859-1; name="{name}"\n'
                               "Content-Transfer-Encoding: quoted-printable\n"
                               f'Content-Disposition: attachment; filename="{name}"\n\n').encode() + binascii.b2a_qp(data)
                body = [mime_head(subject, f'multipart/mixed; boundary="{boundary}"'),
                        b"This is a multi-part message in MIME format.\n\n"]
                if rng.random() < 0.5:
                    inner = boundary + "_alt"
                    body += [f'--{boundary}\nContent-Type: multipart/alternative; boundary="{inner}"\n\n'.encode(),
                             alternative(inner), b"\n"]
                else:
                    body.append(text_part(boundary))
                body += [encoded, f"\n--{boundary}--\n".encode()]
            if encoded:
                write(os.path.join(expect, name), data)
                names.append(name)
                carried[kind] += len(encoded)
            if rng.random() < 0.6:
                body.append(rng.choice(signatures))
            body.append(b"\n")
            chunk = b"".join(body)
            written += len(chunk)
            pending.append(chunk)
            if len(pending) >= 512:
                out.writelines(pending)
                pending = []
        out.writelines(pending)
    write(os.path.join(folder, "mixed.list"), "".join(name + "\n" for name in names).encode())
    shares = ", ".join(f"{kind} {100 * bytes_ / written:.1f} %" for kind, bytes_ in carried.items())
    print(f"mixedmail: {len(names)} files, {written} bytes; encoded: {shares}", file=sys.stderr)


# yEnc: each byte plus 42, modulo 256; NUL, LF, CR and "=" (and a TAB or blank that starts or
# ends a line, a dot that starts one) as "=" and the byte plus 64.
YENC_SHIFT = bytes((byte + 42) & 255 for byte in range(256))
YENC_ESCAPE = {bytes((byte,)): b"=" + bytes(((byte + 64) & 255,)) for byte in b"\0\n\r="}
YENC_CRITICAL = re.compile(rb"[\0\n\r=]")
YENC_LINE = 128


def yenc_lines(data):
    """The yEnc data lines of data, YENC_LINE characters each (one more where an escape
    would be cut), each with one LF."""
    text = YENC_CRITICAL.sub(lambda match: YENC_ESCAPE[match.group()], data.translate(YENC_SHIFT))
    lines, at, size = [], 0, len(text)
    while at < size:
        end = at + YENC_LINE
        # In the escaped text "=" only ever starts an escape: keep the pair together.
        if end <= size and text[end - 1] == 0x3D:
            end += 1
        line = text[at:end]
        at = end
        if line[0] in (0x09, 0x20, 0x2E):
            line = b"=" + bytes((line[0] + 64,)) + line[1:]
        if line[-1] in (0x09, 0x20) and not (len(line) >= 2 and line[-2] == 0x3D):
            line = line[:-1] + b"=" + bytes((line[-1] + 64,))
        lines.append(line)
    return b"\n".join(lines) + b"\n" if lines else b""


def make_yenc(folder, mib, seed, parts):
    """The payload of single as yEnc in PARTS parts (=ybegin part= total=, =ypart, =yend with
    the CRC-32 of the part, and in the last part that of the whole), shuffled, in yenc.ync;
    the order in yenc.order."""
    data = payload(seed, "single", mib << 20)
    whole_crc = zlib.crc32(data)
    per = -(-len(data) // parts)
    texts = []
    for number in range(1, parts + 1):
        piece = data[(number - 1) * per:number * per]
        begin = (number - 1) * per + 1
        texts.append((f"=ybegin part={number} total={parts} line={YENC_LINE} size={len(data)} name={PAYLOAD_NAME}\n"
                      f"=ypart begin={begin} end={begin + len(piece) - 1}\n").encode()
                     + yenc_lines(piece)
                     + (f"=yend size={len(piece)} part={number} pcrc32={zlib.crc32(piece):08x}"
                        # The CRC of the whole file in the last part, where readers expect it.
                        + (f" crc32={whole_crc:08x}" if number == parts else "") + "\n").encode())
    order = list(range(1, parts + 1))
    random.Random(seed).shuffle(order)
    with open(os.path.join(folder, "yenc.ync"), "wb") as out:
        out.writelines(texts[number - 1] for number in order)
    write(os.path.join(folder, "yenc.order"), (" ".join(map(str, order)) + "\n").encode())


def make_yenc_single(folder, mib, seed):
    """The payload of single as one single-part yEnc file (=ybegin without part=, =yend with
    the size and CRC-32), in an article with news headers, in yenc1.ync."""
    data = payload(seed, "single", mib << 20)
    with open(os.path.join(folder, "yenc1.ync"), "wb") as out:
        out.write((f"From: poster@example.net\nNewsgroups: alt.binaries.test\n"
                   f"Subject: {PAYLOAD_NAME} (1/1) yEnc\n\n"
                   f"=ybegin line={YENC_LINE} size={len(data)} name={PAYLOAD_NAME}\n").encode())
        out.write(yenc_lines(data))
        out.write(f"=yend size={len(data)} crc32={zlib.crc32(data):08x}\n".encode())


# xxencode: the lines of UU with the 64 values written as "+-0-9A-Za-z" instead of from blank
# (or grave accent) to underscore.
XX_ALPHABET = b"+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
UU_TO_XX = bytes.maketrans(bytes(range(0x20, 0x60)) + b"`", XX_ALPHABET + XX_ALPHABET[:1])


def make_xx(folder, mib, seed):
    """The payload of single xxencoded, in xx.xxe."""
    data = payload(seed, "single", mib << 20)
    with open(os.path.join(folder, "xx.xxe"), "wb") as out:
        out.write(b"begin 644 " + PAYLOAD_NAME.encode() + b"\n")
        view = memoryview(data)
        piece = LINE_BYTES << 16
        for at in range(0, len(data), piece):
            out.write(data_lines(view[at:at + piece]).translate(UU_TO_XX))
        out.write(b"+\nend\n")


def make_binhex(folder, mib, seed):
    """The payload of single as the data fork of a BinHex 4.0 file named PAYLOAD.BIN
    (binhex.hqx), from macutils' binhex."""
    data = payload(seed, "single", mib << 20)
    work = os.path.join(folder, "binhex-work")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    write(os.path.join(work, PAYLOAD_NAME), data)
    with open(os.path.join(folder, "binhex.hqx"), "wb") as out:
        subprocess.run(["binhex", "-d", PAYLOAD_NAME], cwd=work, stdout=out, check=True)
    shutil.rmtree(work)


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
    elif kind == "mailbox" and len(arguments) == 4:
        make_mailbox(arguments[1], int(arguments[2]), int(arguments[3]))
    elif kind == "scale" and len(arguments) >= 5:
        for count in arguments[4:]:
            make_scale(arguments[1], int(arguments[2]), arguments[3], int(count))
    elif kind == "posts" and len(arguments) == 4:
        make_posts(arguments[1], int(arguments[2]), int(arguments[3]))
    elif kind in ("base64", "mixedmail", "xx", "binhex") and len(arguments) == 4:
        {"base64": make_base64, "mixedmail": make_mixedmail, "xx": make_xx,
         "binhex": make_binhex}[kind](arguments[1], int(arguments[2]), int(arguments[3]))
    elif kind == "yenc" and len(arguments) == 5:
        make_yenc(arguments[1], int(arguments[2]), int(arguments[3]), int(arguments[4]))
    elif kind == "yenc1" and len(arguments) == 4:
        make_yenc_single(arguments[1], int(arguments[2]), int(arguments[3]))
    elif kind == "big" and len(arguments) == 4:
        make_big(arguments[1], int(arguments[2]), arguments[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
