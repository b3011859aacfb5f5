#!/usr/bin/env python3
"""Writes every folder of tests/e2e/cases from scratch, deterministically.

Payloads come from fixed-seed generators. Single-part encodings are made by Python's
binascii; multi-part encodings by the encoder below, written from the format: numbered
section headers, an optional filetime line, the begin line in section 1, 45-byte data lines,
the terminator and "end" in the last section, and "sum -r/size S/L section" lines whose values
are the BSD sum -r checksum and the byte count of the section's text lines, each counted with
one line feed. Expected console lines are written out from the message forms, and expected
files are the payloads themselves: nothing here comes from the decoder.

Run it from anywhere: python3 tests/e2e/make_cases.py
"""

import binascii
import calendar
import json
import os
import random
import re
import shutil
import subprocess
import sys

import form_cases
import meet_cases
import line_cases

CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")

BOX_CP437 = b"\xc4"
SQUARE_CP437 = b"\xfe"
BOX_UTF8 = "\u2500".encode()
SQUARE_UTF8 = "\u25a0".encode()


# ---------------------------------------------------------------------------------------------
# Checksums and the UU alphabet

def BsdSum(Data, Sum=0):
    """BSD sum -r: rotate the 16-bit sum right by one, then add the byte."""
    for Byte in Data:
        Sum = ((Sum >> 1) | ((Sum & 1) << 15)) & 0xFFFF
        Sum = (Sum + Byte) & 0xFFFF
    return Sum


def CheckBsdSumAgainstCoreutils():
    Sample = bytes(random.Random(7).randrange(256) for _ in range(5000))
    try:
        Result = subprocess.run(["sum", "-r"], input=Sample, capture_output=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        print("note: coreutils sum not found, checksum not cross-checked", file=sys.stderr)
        return
    Listed = int(Result.stdout.split()[0])
    assert Listed == BsdSum(Sample), (Listed, BsdSum(Sample))


def UuChar(Value, Zero=b"`"):
    return Zero if Value == 0 else bytes([Value + 32])


def EncodeLine(Chunk):
    """One data line from the format: count character, then 4 characters per 3 bytes, the
    last group padded with zero bytes, zero values written as a grave accent."""
    Out = bytearray(UuChar(len(Chunk)))
    Padded = Chunk + bytes((-len(Chunk)) % 3)
    for I in range(0, len(Padded), 3):
        A, B, C = Padded[I:I + 3]
        for Value in (A >> 2, ((A & 3) << 4) | (B >> 4), ((B & 15) << 2) | (C >> 6), C & 63):
            Out += UuChar(Value)
    Line = bytes(Out)
    assert Line + b"\n" == binascii.b2a_uu(Chunk, backtick=True)
    return Line


def DataLines(Payload):
    """Data lines of a payload by binascii, 45 bytes a line, without line ends."""
    return [binascii.b2a_uu(Payload[I:I + 45], backtick=True).rstrip(b"\n")
            for I in range(0, len(Payload), 45)]


def BlankDataLines(Payload):
    """Data lines in the style of the first encoders, by binascii's default: a blank for every
    0 value, 45 bytes a line, without line ends."""
    return [binascii.b2a_uu(Payload[I:I + 45]).rstrip(b"\n") for I in range(0, len(Payload), 45)]


def BlankSinglePart(Name, Payload, Strip=False):
    """A file as Python's uu module writes it: the begin line, binascii's data lines and its
    encoding of nothing (a line of one blank) as the terminator, then "end". Strip takes the
    trailing blanks off every line, as some mail gateways did."""
    Lines = ([b"begin 644 " + Name] + BlankDataLines(Payload)
             + [binascii.b2a_uu(b"").rstrip(b"\n"), b"end"])
    assert Lines[-2] == b" "
    return [L.rstrip(b" ") for L in Lines] if Strip else Lines


def SinglePart(Name, Payload, Terminator=b"`", End=b"end"):
    Lines = [b"begin 644 " + Name] + DataLines(Payload)
    if Terminator is not None:
        Lines.append(Terminator)
    if End is not None:
        Lines.append(End)
    return Lines


def Payload(Seed, Size):
    Generator = random.Random(Seed)
    return bytes(Generator.randrange(256) for _ in range(Size))


def Join(Lines, Ending=b"\r\n"):
    return b"".join(Line + Ending for Line in Lines)


# ---------------------------------------------------------------------------------------------
# Multi-part encoder

def SectionSumLine(Counted):
    Text = b"".join(Line + b"\n" for Line in Counted)
    return b"sum -r/size %d/%d section" % (BsdSum(Text), len(Text))


def EntireLine(Data, SumDelta=0, SizeDelta=0):
    return b"sum -r/size %d/%d entire" % ((BsdSum(Data) + SumDelta) & 0xFFFF,
                                          len(Data) + SizeDelta)


def MultiPart(Name, Data, Count, Header=None, FileTime=None, Sums=True, LinesPerSection=None,
              Lines=DataLines):
    """Sections 1..Count of Data as lists of lines, and the bytes each section carries.

    Header(N, M) gives a section's header line; the default is "section N of M of file NAME".
    Section text that the sum line covers: everything after the header and filetime lines.
    Lines makes the data lines (BlankDataLines for the blank style)."""
    if Header is None:
        Header = lambda N, M: b"section %d of %d of file %s" % (N, M, Name)
    All = Lines(Data)
    Per = LinesPerSection or -(-len(All) // Count)
    Sections = []
    Pieces = []
    for N in range(1, Count + 1):
        Chunk = All[(N - 1) * Per:N * Per]
        Counted = ([b"begin 644 " + Name] if N == 1 else []) + Chunk
        if N == Count:
            Counted += [b"`", b"end"]
        Lines = [Header(N, Count)]
        if FileTime is not None:
            Lines.append(b"filetime %d" % FileTime)
        Lines += Counted
        if Sums:
            Lines.append(SectionSumLine(Counted))
        Sections.append(Lines)
        Pieces.append(Data[(N - 1) * Per * 45:N * Per * 45])
    assert b"".join(Pieces) == Data
    return Sections, Pieces


def DosTime(Year, Month, Day, Hour, Minute, Second):
    Date = ((Year - 1980) << 9) | (Month << 5) | Day
    Time = (Hour << 11) | (Minute << 5) | (Second // 2)
    return (Date << 16) | Time, calendar.timegm((Year, Month, Day, Hour, Minute, Second))


# ---------------------------------------------------------------------------------------------
# Console lines

def Banner(Utf8):
    Box = BOX_UTF8 if Utf8 else BOX_CP437
    return (b"\nUU VORN v0.-3 (The Third Testing Version)\n"
            b"      " + Box + b" To get DPMI and OS/2 versions mail uuvorn@localhost " + Box
            + b"\n\n")


def Complete(Utf8):
    return b"\nUU VORN " + (BOX_UTF8 if Utf8 else BOX_CP437) + b" Complete!\n"


def DisplayName(Name):
    """The success-line layout: lower case, base padded to 8, extension, padded to 12, the
    ninth character (the dot) a blank."""
    Lower = bytes(B + 32 if 65 <= B <= 90 else B for B in Name)
    Dot = Lower.find(b".")
    Base, Ext = (Lower, b"") if Dot < 0 else (Lower[:Dot], Lower[Dot:])
    Text = (Base.ljust(8) + Ext).ljust(12)
    return Text[:8] + b" " + Text[9:]


def Ok(Name, Sections=None):
    Line = b" \xfe " + DisplayName(Name)
    if Sections is not None:
        Line += b" (%d)" % Sections
    return Line


def Err(Text):
    return b" * " + Text


def NothingFound(Name):
    """What standard error says of an input that held nothing to decode."""
    return b"uuvorn: " + Name + b": no encoded file found\n"


def NotTerminated(Name):
    return Err(b"File is not terminated (" + Name + b")")


def Run(Lines, Utf8=False):
    """Banner, the lines, completion. Lines may hold the CP437 glyphs; they become UTF-8."""
    Body = b"".join(Line + b"\n" for Line in Lines)
    if Utf8:
        Body = Body.replace(BOX_CP437, BOX_UTF8).replace(SQUARE_CP437, SQUARE_UTF8)
    return Banner(Utf8) + Body + Complete(Utf8)


TMP = b"????????.TMP"

# The version the build reports, from the one place it is kept.
VERSION = re.search(rb"project\(uuvorn VERSION ([0-9.]+)", open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt"), "rb").read()).group(1)

# The lines that say a file was not extracted whole and verified.
FAILURES = [b"Can not create", b"Failed to decode completely", b"Internal error opening TMP file",
            b"CRC error", b"Size mismatch", b"CRC mismatch of file", b"Size mismatch of file"]


def ExpectedExit(Stdout):
    """The exit status a console report implies: 1 for a missing input, a failed file, or a run
    that met no encoding (no success line and no failure); else 0. A single-part file that was
    not terminated fails too, and so does a joined one."""
    Lines = Stdout.split(b"\n")
    if any(L.startswith(b"File ") and L.endswith(b" not found") for L in Lines):
        return 1
    if any(L.startswith(b" * " + F) for L in Lines for F in FAILURES):
        return 1
    # A file cut short, or a joined one whose last section may have been.
    if any(L.startswith(b" * File is not terminated (") for L in Lines):
        return 1
    if not any(L.startswith((b" \xfe ", b" " + SQUARE_UTF8 + b" ")) for L in Lines):
        return 1
    return 0


# ---------------------------------------------------------------------------------------------
# Case folders

class Case:
    def __init__(self, Name, Input=None, Stdout=b"", Glob=False, Expected=None, Args=None,
                 NoArgs=False, Env=None, Exit=None, Mtime=None, KeepInput=True, StdinFile=None,
                 StdinPipe=None, Stderr=b"", StderrGlob=None, StdoutBytes=None):
        self.Name = Name
        self.Input = Input or {}
        self.Stdout = Stdout
        self.Glob = Glob
        self.Expected = dict(self.Input) if KeepInput else {}
        self.Expected.update(Expected or {})
        self.Args = Args
        self.NoArgs = NoArgs
        self.Env = Env
        self.Exit = ExpectedExit(Stdout) if Exit is None else Exit
        self.Mtime = Mtime or []
        self.StdinFile = StdinFile
        self.StdinPipe = StdinPipe
        self.Stderr = Stderr
        self.StderrGlob = StderrGlob
        self.StdoutBytes = StdoutBytes


FOLDER = object()  # an entry that is a folder (stored with a .keep file inside)


# Names every system can check out: no character Windows refuses, no trailing dot or blank,
# no device name, printable ASCII (a name's bytes mean different characters elsewhere).
DEVICES = {b"CON", b"PRN", b"AUX", b"NUL"} | {b"%s%d" % (P, N) for P in (b"COM", b"LPT") for N in range(1, 10)}


def Portable(Name):
    Name = Name if isinstance(Name, bytes) else Name.encode()
    return (Name != b"" and all(32 <= B < 127 for B in Name)
            and not any(C in Name for C in b'?*:<>|"\\')
            and not Name.endswith((b".", b" "))
            and Name.split(b".")[0].rstrip(b" ").upper() not in DEVICES)


def WriteTree(Root, Files):
    os.makedirs(Root, exist_ok=True)
    Seen = set()
    for Name, Content in Files.items():
        Folded = (Name if isinstance(Name, bytes) else Name.encode()).lower()
        if not Portable(Name) or Folded in Seen:
            raise SystemExit("%s: %r cannot be a file name on every system" % (Root, Name))
        Seen.add(Folded)
        Path = os.path.join(Root, os.fsdecode(Name) if isinstance(Name, bytes) else Name)
        if Content is FOLDER:
            os.makedirs(Path, exist_ok=True)
            open(os.path.join(Path, ".keep"), "wb").close()
            continue
        os.makedirs(os.path.dirname(Path), exist_ok=True)
        with open(Path, "wb") as Stream:
            Stream.write(Content)


def WriteExpected(Dir, Expected):
    """Files whose names every system can hold go to expected/ as they are. The others, names
    that are patterns (`*`, `?`) for names made from the clock, and literal names that some
    system cannot hold (such as a code page 437 byte), are listed in expected.patterns, one
    "NAME<TAB>patterned/N" line each, with their content in patterned/N."""
    Plain, Lines, Folded = {}, [], set()
    for Name, Content in Expected.items():
        Bytes = Name if isinstance(Name, bytes) else Name.encode()
        if Portable(Bytes) and Bytes.lower() not in Folded:
            Plain[Name] = Content
            Folded.add(Bytes.lower())
            continue
        assert Content is not FOLDER and b"\t" not in Bytes and b"\n" not in Bytes, Name
        Lines.append(Bytes + b"\tpatterned/%d\n" % len(Lines))
        os.makedirs(os.path.join(Dir, "patterned"), exist_ok=True)
        with open(os.path.join(Dir, "patterned", str(len(Lines) - 1)), "wb") as Stream:
            Stream.write(Content)
    WriteTree(os.path.join(Dir, "expected"), Plain)
    if Lines:
        with open(os.path.join(Dir, "expected.patterns"), "wb") as S:
            S.write(b"".join(Lines))


def WriteCase(C):
    Dir = os.path.join(CASES, C.Name)
    os.makedirs(Dir)
    WriteTree(os.path.join(Dir, "input"), C.Input)
    WriteExpected(Dir, C.Expected)
    with open(os.path.join(Dir, "stdout.bytes" if C.StdoutBytes is not None
                           else "stdout.glob" if C.Glob else "stdout.exact"), "wb") as S:
        S.write(C.Stdout if C.StdoutBytes is None else C.StdoutBytes)
    if C.NoArgs:
        open(os.path.join(Dir, "noargs"), "wb").close()
    elif C.Args is not None:
        with open(os.path.join(Dir, "args"), "wb") as S:
            S.write(b"".join(A + b"\n" for A in C.Args))
    if C.Env is not None:
        with open(os.path.join(Dir, "env"), "wb") as S:
            S.write(b"".join(E + b"\n" for E in C.Env))
    if C.Exit:
        with open(os.path.join(Dir, "exit"), "w") as S:
            S.write("%d\n" % C.Exit)
    for Name, Content in (("stdin.file", C.StdinFile), ("stdin.pipe", C.StdinPipe),
                          ("stderr.exact", C.Stderr or None), ("stderr.glob", C.StderrGlob)):
        if Content is not None:
            with open(os.path.join(Dir, Name), "wb") as S:
                S.write(Content)
    if C.Mtime:
        with open(os.path.join(Dir, "mtime"), "w") as S:
            S.write("".join("%s %d\n" % (N, T) for N, T in C.Mtime))


# ---------------------------------------------------------------------------------------------
# Shell

def ShellCases():
    Small = Join(SinglePart(b"cat.txt", b"Cat\n"))
    LongName = b"a" * 100 + b".uue"
    return [
        # No FILE and standard input not a terminal: standard input is read, as "-" would be.
        # (On a terminal the usage line stays; the pseudo-terminal test runs that.)
        Case("ShellNoArgumentReadsPipe", NoArgs=True, StdinPipe=Small,
             Expected={"CAT.TXT": b"Cat\n"}, Stdout=Run([Ok(b"CAT.TXT")])),
        Case("ShellNoArgumentReadsRedirectedFile", NoArgs=True, StdinFile=Small,
             Expected={"CAT.TXT": b"Cat\n"}, Stdout=Run([Ok(b"CAT.TXT")])),
        Case("ShellNoArgumentEmptyInput", NoArgs=True, Stdout=Run([]), Exit=1, Stderr=NothingFound(b"-")),
        Case("ShellOptionsWithoutFileReadPipe", Args=[b"-q", b"-d", b"out"], StdinPipe=Small,
             Input={"out": FOLDER}, Expected={"out/CAT.TXT": b"Cat\n", "out/.keep": b""}, Stdout=b"", Exit=0),
        Case("ShellDoubleDashAloneReadsPipe", Args=[b"--"], StdinPipe=Small,
             Expected={"CAT.TXT": b"Cat\n"}, Stdout=Run([Ok(b"CAT.TXT")])),
        Case("ShellMissingLowerCaseName", Args=[b"missing.uue"],
             Stdout=Banner(False) + b"File MISSING.UUE not found\n"),
        Case("ShellMissingLongName", Args=[LongName],
             Stdout=Banner(False) + b"File " + LongName.upper() + b" not found\n"),
        Case("ShellEmptyInput", Input={"IN.UUE": b""}, Stdout=Run([]), Stderr=NothingFound(b"IN.UUE")),
        Case("ShellPlainText", Input={"IN.UUE": b"Hello,\r\nnothing encoded here.\r\n"},
             Stdout=Run([]), Stderr=NothingFound(b"IN.UUE")),
        Case("ShellFolderAsInput", Input={"IN.UUE": FOLDER},
             Stdout=Banner(False) + b"File IN.UUE not found\n"),
        Case("ShellFolderAsInputUtf8", Input={"IN.UUE": FOLDER}, Env=[b"LC_ALL=C.UTF-8"],
             Stdout=Banner(True) + b"File IN.UUE not found\n"),
        Case("ShellNoArgumentUtf8", NoArgs=True, Env=[b"LC_ALL=C.UTF-8"], StdinFile=Small,
             Expected={"CAT.TXT": b"Cat\n"}, Stdout=Run([Ok(b"CAT.TXT")], Utf8=True)),
    ]


# ---------------------------------------------------------------------------------------------
# Single-part

def TrimmedPayload(Seed, Lines):
    """Bytes whose encoding has no zero value inside a line but up to three at a line's end,
    as old encoders wrote blanks there that mail then stripped."""
    Generator = random.Random(Seed)
    Data = bytearray()
    for Index in range(Lines):
        Size = 45 if Index < Lines - 1 else 10
        Values = [Generator.randrange(1, 64) for _ in range(-(-Size // 3) * 4)]
        Zeros = (Index % 4) if Size == 45 else 0
        for K in range(Zeros):
            Values[-1 - K] = 0
        Line = bytearray()
        for I in range(0, len(Values), 4):
            A, B, C, D = Values[I:I + 4]
            Line += bytes([(A << 2 | B >> 4) & 255, (B << 4 | C >> 2) & 255, (C << 6 | D) & 255])
        Data += Line[:Size]
    return bytes(Data)


def SingleCases():
    Cases = []
    Cat = Payload(1, 100)
    Cases.append(Case(
        "SingleOneFile",
        Input={"IN.UUE": Join(SinglePart(b"cat.txt", Cat)), "CAT.TXT": b"old contents\n"},
        Expected={"CAT.TXT": Cat}, Stdout=Run([Ok(b"CAT.TXT")])))
    Cases.append(Case(
        "SingleOneFileUtf8", Env=[b"LC_ALL=C.UTF-8"],
        Input={"IN.UUE": Join(SinglePart(b"caf\xe9.txt", Cat))},
        Expected={b"CAF\xe9.TXT": Cat}, Stdout=Run([Ok(b"CAF\xe9.TXT")], Utf8=True)))
    Cases.append(Case(
        "SingleHighByteNameCp437",
        Input={"IN.UUE": Join(SinglePart(b"caf\xe9.txt", Cat))},
        Expected={b"CAF\xe9.TXT": Cat}, Stdout=Run([Ok(b"CAF\xe9.TXT")])))

    Files = [(b"a.bin", Payload(2, 4096 * 2 + 17)), (b"Readme", Payload(3, 45 * 7)),
             (b"VeryLongName.tar.gz", Payload(4, 1000)), (b"x.y", Payload(5, 3))]
    Cases.append(Case(
        "SingleSeveralFiles",
        Input={"IN.UUE": b"".join(Join(SinglePart(N, D)) + b"\r\n" for N, D in Files)},
        Expected={"A.BIN": Files[0][1], "README": Files[1][1], "VERYLONG.TAR": Files[2][1],
                  "X.Y": Files[3][1]},
        Stdout=Run([Ok(b"A.BIN"), Ok(b"README"), Ok(b"VERYLONG.TAR"), Ok(b"X.Y")])))

    One, Two = Payload(6, 90), Payload(7, 50)
    Cases.append(Case(
        "SingleUnknownNumbering",
        Input={"IN.UUE": Join(DataLines(One) + [b"`", b"end", b""] + DataLines(Two)),
               "UNKNOWN.001": b"1", "UNKNOWN.007": b"7", "UNKNOWN.TXT": b"t",
               "UNKNOWN.050": FOLDER},
        Expected={"UNKNOWN.008": One, "UNKNOWN.009": Two},
        Stdout=Run([Ok(b"UNKNOWN.008"), NotTerminated(b"UNKNOWN.009")])))
    # The whole extension counts: after UNKNOWN.1000 comes UNKNOWN.1001, shown as 8.3.
    Cases.append(Case(
        "SingleUnknownNumberingPast999",
        Input={"IN.UUE": Join(DataLines(One) + [b"`", b"end"]), "UNKNOWN.1000": b"k"},
        Expected={"UNKNOWN.1001": One}, Stdout=Run([b" \xfe unknown  100"])))

    Mail = Payload(8, 200)
    Cases.append(Case(
        "SingleMailAround",
        Input={"IN.UUE": Join([
            b"From someone@example.org Mon Jan  1 00:00:00 1996",
            b"Subject: the file you asked for",
            b"", b"Hi, here it is:", b"!!", b"--", b"",
        ] + SinglePart(b"mail.dat", Mail) + [
            b"", b"end of story", b"-- ", b"Regards,", b"  nobody"])},
        Expected={"MAIL.DAT": Mail}, Stdout=Run([Ok(b"MAIL.DAT")])))

    Indented = Payload(9, 300)
    Lines = DataLines(Indented)
    Lines = [(b"  " if I % 2 else b"\t") + L for I, L in enumerate(Lines)]
    Cases.append(Case(
        "SingleIndentedData",
        Input={"IN.UUE": Join([b"begin 644 indent.bin"] + Lines[:3] + [b"   `"]
                              + Lines[3:] + [b"`", b"end"])},
        Expected={"INDENT.BIN": Indented}, Stdout=Run([Ok(b"INDENT.BIN")])))

    Blank, Grave, Double = Payload(10, 140), Payload(11, 95), Payload(12, 47)
    First = DataLines(Blank)
    Cases.append(Case(
        "SingleTerminators",
        Input={"IN.UUE": Join(
            [b"begin 644 blank.bin"] + First[:2] + [b"` ", b" `"] + First[2:] + [b" ", b"end"]
            + SinglePart(b"grave.bin", Grave)
            + SinglePart(b"double.bin", Double, Terminator=b"``") + [b"not data"])},
        Expected={"BLANK.BIN": Blank, "GRAVE.BIN": Grave, "DOUBLE.BIN": Double},
        Stdout=Run([Ok(b"BLANK.BIN"), Ok(b"GRAVE.BIN"), Ok(b"DOUBLE.BIN")])))

    Ends = [Payload(20 + I, 130) for I in range(4)]
    Mixed = SinglePart(b"mixed.bin", Ends[3])
    MixedText = b"".join(L + [b"\r\n", b"\n", b"\r", b"\n\r"][I % 4]
                         for I, L in enumerate(Mixed[:-1])) + Mixed[-1]
    Cases.append(Case(
        "SingleLineEnds",
        Input={"IN.UUE": Join(SinglePart(b"crlf.bin", Ends[0]), b"\r\n")
               + Join(SinglePart(b"lf.bin", Ends[1]), b"\n")
               + Join(SinglePart(b"cr.bin", Ends[2]), b"\r") + MixedText},
        Expected={"CRLF.BIN": Ends[0], "LF.BIN": Ends[1], "CR.BIN": Ends[2],
                  "MIXED.BIN": Ends[3]},
        Stdout=Run([Ok(b"CRLF.BIN"), Ok(b"LF.BIN"), Ok(b"CR.BIN"), Ok(b"MIXED.BIN")])))

    Before, After = Payload(30, 120), Payload(31, 120)
    Head = Join([b"begin 644 before.bin"] + DataLines(Before))[:-2]
    Cases.append(Case(
        "SingleCtrlZEndsInput",
        Input={"IN.UUE": Head + b"\x1a\r\n" + Join(SinglePart(b"after.bin", After))},
        Expected={"BEFORE.BIN": Before}, Stdout=Run([NotTerminated(b"BEFORE.BIN")]),
        Stderr=b"uuvorn: IN.UUE: input ends at a Ctrl-Z at byte %d\n" % len(Head)))
    # A mailbox is text: there a Ctrl-Z with more after it is a character of its line.
    Mail = (b"From a@example.org Fri Dec 25 10:00:00 2026\nSubject: log\n\nEND OF DATA\x1a\n\n"
            + Join(SinglePart(b"after.bin", After), b"\n")
            + b"\nFrom b@example.org Fri Dec 25 10:01:00 2026\nSubject: more\n\n"
            + Join(SinglePart(b"before.bin", Before), b"\n") + b"\x1a\x1a\r\n")
    Cases.append(Case(
        "SingleCtrlZInAMailbox", Input={"IN.UUE": Mail},
        Expected={"AFTER.BIN": After, "BEFORE.BIN": Before}, Stdout=Run([Ok(b"AFTER.BIN"), Ok(b"BEFORE.BIN")])))

    Long = Payload(32, 200)
    Tail = EncodeLine(Payload(33, 31))
    assert len(Tail) == 45
    Junk = b"x" * 255 + Tail
    Lines = DataLines(Long)
    Cases.append(Case(
        "SingleOverlongLines",
        Input={"IN.UUE": Join([b"y" * 299 + b"M", b"begin 644 long.bin"] + Lines[:2] + [Junk]
                              + Lines[2:] + [b"`", b"end"])},
        Expected={"LONG.BIN": Long}, Stdout=Run([Ok(b"LONG.BIN")])))

    Sizes = [1, 2, 3, 44, 45, 46, 90, 91, 92, 136]
    Blobs = {S: Payload(40 + S, S) for S in Sizes}
    Cases.append(Case(
        "SingleSizes",
        Input={"IN.UUE": b"".join(Join(SinglePart(b"s%d.bin" % S, Blobs[S])) for S in Sizes)},
        Expected={"S%d.BIN" % S: Blobs[S] for S in Sizes},
        Stdout=Run([Ok(b"S%d.BIN" % S) for S in Sizes])))

    Cases.append(Case(
        "SingleEmptyFile",
        Input={"IN.UUE": Join(SinglePart(b"empty.txt", b"") + SinglePart(b"next.txt", Cat))},
        Expected={"EMPTY.TXT": b"", "NEXT.TXT": Cat},
        Stdout=Run([Ok(b"EMPTY.TXT"), Ok(b"NEXT.TXT")])))

    Trimmed = TrimmedPayload(50, 9)
    TrimLines = [L.rstrip(b"`") for L in DataLines(Trimmed)]
    assert all(b"`" not in L for L in TrimLines)
    assert any(len(L) < 61 for L in TrimLines[:-1])
    Cases.append(Case(
        "SingleTrimmedBlanks",
        Input={"IN.UUE": Join([b"begin 644 trim.bin"] + TrimLines + [b"", b"end"], b"\n")},
        Expected={"TRIM.BIN": Trimmed}, Stdout=Run([Ok(b"TRIM.BIN")])))

    NoName, Other = Payload(60, 60), Payload(61, 60)
    Cases.append(Case(
        "SingleBeginErrors",
        Input={"IN.UUE": Join(
            [b"begin 644"] + DataLines(NoName) + [b"`", b"end",
             b"section 1 of 1 of file data.zip", b"begin 644 other.zip"]
            + DataLines(Other) + [b"`", b"end"])},
        Expected={"UNKNOWN.001": NoName, "OTHER.ZIP": Other},
        Stdout=Run([Err(b"File name expected"), Ok(b"UNKNOWN.001"),
                    Err(b'Filenames of "section" and "begin" mismatch'), Ok(b"OTHER.ZIP", 1)])))

    T1, T2 = Payload(62, 50), Payload(63, 50)
    Cases.append(Case(
        "SingleFiletimeErrors",
        Input={"IN.UUE": Join(
            [b"section 1 of 1 of file t1.bin", b"filetime "] + SinglePart(b"t1.bin", T1)
            + [b"section 1 of 1 of file t2.bin", b"filetime 12x"] + SinglePart(b"t2.bin", T2))},
        Expected={"T1.BIN": T1, "T2.BIN": T2},
        Stdout=Run([Err(b"Filetime number expected"), Ok(b"T1.BIN", 1),
                    Err(b"Invalid filetime number"), Ok(b"T2.BIN", 1)])))

    S1, S2 = Payload(64, 100), Payload(65, 100)
    Half = DataLines(S1)
    Cases.append(Case(
        "SingleSectionHeaderError",
        Input={"IN.UUE": Join(
            [b"section of the manual", b"begin 644 s1.bin"] + Half[:1]
            + [b"section of the manual"] + Half[1:] + [b"`", b"end",
             b"section 1 of 2", b"section 1 of file"] + DataLines(S2) + [b"`", b"end"])},
        Expected={"S1.BIN": S1[:45], "UNKNOWN.001": S1[45:], "UNKNOWN.002": S2},
        Stdout=Run([Err(b"Can not interpret section header"), NotTerminated(b"S1.BIN"),
                    Err(b"Can not interpret section header"), Ok(b"UNKNOWN.001"),
                    Err(b"Can not interpret section header"),
                    Err(b"Can not interpret section header"), Ok(b"UNKNOWN.002")])))

    H = [Payload(70 + I, 20 + I) for I in range(9)]
    Hostile = [b"../evil", b"/etc/x", b"a/b", b"C:\\DOS\\X.COM", b"c:drive", b"dir/", b".",
               b"x/..", b"..\\..\\up.txt"]
    Cases.append(Case(
        "SingleHostileNames",
        Input={"IN.UUE": b"".join(Join(SinglePart(N, H[I])) for I, N in enumerate(Hostile))},
        Expected={"EVIL": H[0], "X": H[1], "B": H[2], "X.COM": H[3], "DRIVE": H[4],
                  "UP.TXT": H[8]},
        Stdout=Run([Ok(b"EVIL"), Ok(b"X"), Ok(b"B"), Ok(b"X.COM"), Ok(b"DRIVE"),
                    Err(b"Can not create "), Err(b"Can not create ."),
                    Err(b"Can not create .."), Ok(b"UP.TXT")])))

    # A single-part encoding cut off over an existing file: the file stays, the cut-off bytes
    # go to the first numbered name. A whole one replaces it.
    Existing, Fresh = Payload(151, 3000), Payload(152, 45 * 40)
    Cases.append(Case(
        "SingleCutOffOverExistingFile",
        Input={"IN.UUE": Join(SinglePart(b"report.pdf", Fresh, Terminator=None, End=None)),
               "REPORT.PDF": Existing},
        Expected={"REPORT.PDF": Existing, "REPORT~1.PDF": Fresh}, Exit=1,
        Stdout=Run([NotTerminated(b"REPORT~1.PDF")])))
    Cases.append(Case(
        "SingleWholeReplacesExistingFile",
        Input={"IN.UUE": Join(SinglePart(b"report.pdf", Fresh)), "REPORT.PDF": Existing},
        Expected={"REPORT.PDF": Fresh}, Stdout=Run([Ok(b"REPORT.PDF")])))

    Cases.append(Case(
        "SingleOutputIsFolder",
        Input={"IN.UUE": Join(SinglePart(b"cat.txt", Cat) + SinglePart(b"dog.txt", Cat)),
               "CAT.TXT": FOLDER},
        Expected={"DOG.TXT": Cat},
        Stdout=Run([Err(b"Can not create CAT.TXT"), Ok(b"DOG.TXT")])))
    return Cases


# ---------------------------------------------------------------------------------------------
# Multi-part

def Flat(Sections, Order):
    return [Line for N in Order for Line in Sections[N - 1]]


def MultiCases():
    Cases = []
    Stamp, Seconds = DosTime(1998, 6, 15, 13, 45, 30)
    Zip = Payload(100, 1000)
    Secs, _ = MultiPart(b"a.zip", Zip, 2, FileTime=Stamp)
    Cases.append(Case(
        "MultiTwoSections", Env=[b"LC_ALL=C", b"TZ=UTC"],
        Input={"IN.UUE": Join([b"Subject: a.zip (1/2)", b""] + Secs[0]
                              + [b"", b"Subject: a.zip (2/2)", b""] + Secs[1]
                              + [EntireLine(Zip)])},
        Expected={"A.ZIP": Zip}, Mtime=[("A.ZIP", Seconds)],
        Stdout=Run([Ok(b"A.ZIP", 2)])))

    Three = Payload(101, 45 * 9 + 7)
    Secs, _ = MultiPart(b"three.bin", Three, 3)
    Cases.append(Case(
        "MultiOutOfOrder",
        Input={"IN.UUE": Join(Flat(Secs, [3, 1, 2]), b"\n")},
        Expected={"THREE.BIN": Three}, Stdout=Run([Ok(b"THREE.BIN", 3)])))

    P, Q, Single = Payload(102, 700), Payload(103, 500), Payload(104, 80)
    SP, _ = MultiPart(b"p.dat", P, 3)
    SQ, _ = MultiPart(b"q.dat", Q, 2)
    Cases.append(Case(
        "MultiInterleaved",
        Input={"IN.UUE": Join(SP[1] + SQ[1] + SinglePart(b"single.txt", Single) + SP[0]
                              + SQ[0] + SP[2])},
        Expected={"P.DAT": P, "Q.DAT": Q, "SINGLE.TXT": Single},
        Stdout=Run([Ok(b"SINGLE.TXT"), Ok(b"Q.DAT", 2), Ok(b"P.DAT", 3)])))

    D = Payload(105, 45 * 9)
    SD, PD = MultiPart(b"data.zip", D, 3)
    Cases.append(Case(
        "MultiMissingOne",
        Input={"IN.UUE": Join(Flat(SD, [1, 3]))},
        Expected={"DATA.ZIP": PD[0] + PD[2]},
        Stdout=Run([Err(b"Section 2 of file DATA.ZIP (3) is absent"),
                    Err(b"Failed to decode completely DATA.ZIP")])))

    E, F = Payload(106, 45 * 9), Payload(107, 45 * 5)
    SE, PE = MultiPart(b"e.zip", E, 9)
    SF, PF = MultiPart(b"f.zip", F, 5)
    Cases.append(Case(
        "MultiMissingMany",
        Input={"IN.UUE": Join(Flat(SE, [1, 5, 7]) + Flat(SF, [5, 3, 1]))},
        Expected={"E.ZIP": PE[0] + PE[4] + PE[6], "F.ZIP": PF[0] + PF[2] + PF[4]},
        Stdout=Run([Err(b"Sections 2-4, 6, 8-9 of file E.ZIP (9) are absent"),
                    Err(b"Failed to decode completely E.ZIP"),
                    Err(b"Sections 2, 4 of file F.ZIP (5) are absent"),
                    Err(b"Failed to decode completely F.ZIP")])))

    G = Payload(108, 45 * 6)
    SG, _ = MultiPart(b"dup.bin", G, 3)
    Fake, _ = MultiPart(b"dup.bin", Payload(109, 45 * 6), 3)
    Cases.append(Case(
        "MultiDuplicates",
        Input={"IN.UUE": Join(SG[1] + Fake[1] + SG[0] + Fake[0] + SG[2])},
        Expected={"DUP.BIN": G},
        Stdout=Run([Err(b"Duplicate section 2 of file DUP.BIN"),
                    Err(b"Duplicate section 1 of file DUP.BIN"), Ok(b"DUP.BIN", 3)])))
    # One name posted twice, a week apart: the second posting is a file of its own, joined
    # under the next free numbered name, never a run of duplicates of the first.
    Week1, Week2 = Payload(150, 45 * 10), Payload(151, 45 * 12 + 7)
    S1, _ = MultiPart(b"report.zip", Week1, 5)
    S2, _ = MultiPart(b"report.zip", Week2, 6)
    for Name, Args, Before in [("MultiSameNameTwice", None, {}),
                               ("MultiSameNameTwiceNoClobber", [b"-n", b"IN.UUE"], {"REPORT~1.ZIP": Week1[:9]})]:
        Cases.append(Case(
            Name, Args=Args,
            Input=dict({"IN.UUE": Join(Flat(S1, [2, 1, 3, 4, 5]) + Flat(S2, [1, 3, 2, 4, 5, 6]))}, **Before),
            Expected=dict({"REPORT.ZIP": Week1, "REPORT~%d.ZIP" % (len(Before) + 1): Week2}, **Before),
            Stdout=Run([Ok(b"REPORT.ZIP", 5), Ok(b"REPORT~%d.ZIP" % (len(Before) + 1), 6)])))

    M = Payload(110, 45 * 6)
    SM, _ = MultiPart(b"max.bin", M, 3)
    Wrong, _ = MultiPart(b"max.bin", Payload(111, 45 * 8), 4)
    Cases.append(Case(
        "MultiTotalMismatch",
        Input={"IN.UUE": Join(SM[0] + Wrong[1] + SM[1] + SM[2])},
        Expected={"MAX.BIN": M},
        Stdout=Run([Err(b"Maximal section number mismatch"), Ok(b"MAX.BIN", 3)])))

    N = Payload(112, 45 * 6 + 20)
    Forms = {1: b"section 1 of file n.dat", 2: b"section 2 of 3 file n.dat",
             3: b"section 3 of file n.dat"}
    SN, _ = MultiPart(b"n.dat", N, 3, Header=lambda K, _M: Forms[K])
    Cases.append(Case(
        "MultiTotalFromTerminator",
        Input={"IN.UUE": Join(Flat(SN, [1, 3, 2]))},
        Expected={"N.DAT": N}, Stdout=Run([Ok(b"N.DAT", 3)])))

    C = Payload(113, 45 * 8)
    SC, PC = MultiPart(b"c.bin", C, 4)
    Five = [b"section 5 of 3 of file c.bin"] + SC[3][1:]
    Five = [L for L in Five if L not in (b"`", b"end") and not L.startswith(b"sum -r")]
    FiveData = PC[3]
    Head = lambda Lines: [b"section %s of 3 of file c.bin" % Lines[0].split()[1]] + Lines[1:]
    Cases.append(Case(
        "MultiSections125Of3", Glob=True,
        Input={"IN.UUE": Join(Head(SC[0]) + Head(SC[1]) + Five)},
        Expected={"C.BIN": PC[0] + PC[1], TMP: FiveData},
        Stdout=Run([Err(b"Section 3 of file C.BIN (3) is absent"),
                    Err(b"Failed to decode completely C.BIN")])))

    Third = [b"section 3 of 3 of file c.bin"] + [L for L in SC[2][1:] if not
                                                 L.startswith(b"sum -r")] + [b"`", b"end"]
    Cases.append(Case(
        "MultiSections125Then3Of3", Glob=True,
        Input={"IN.UUE": Join(Head(SC[0]) + Head(SC[1]) + Five + Third)},
        Expected={"C.BIN": PC[0] + PC[1] + PC[2], TMP: FiveData},
        Stdout=Run([Ok(b"C.BIN", 3)])))

    K = Payload(114, 45 * 6)
    SK, _ = MultiPart(b"sums.bin", K, 3)

    def Bad(Lines, SumDelta, SizeDelta):
        Sum, Size = Lines[-1].split()[2].split(b"/")
        return Lines[:-1] + [b"sum -r/size %d/%d section" % ((int(Sum) + SumDelta) & 0xFFFF,
                                                              int(Size) + SizeDelta)]
    Body = SK[0] + Bad(SK[1], 1, 0) + Bad(SK[2], 0, 3)
    L2 = Payload(115, 45 * 4)
    SL, _ = MultiPart(b"both.bin", L2, 2)
    Body += Bad(SL[0], 65535, -1) + SL[1]
    Cases.append(Case(
        "MultiSectionSums",
        Input={"IN.UUE": Join(Body)},
        Expected={"SUMS.BIN": K, "BOTH.BIN": L2},
        Stdout=Run([Err(b"CRC error \xc4 SUMS.BIN, Section 2"), Err(b"Size mismatch \xc4 SUMS.BIN, Section 3"),
                    Err(b"CRC error \xc4 BOTH.BIN, Section 1"),
                    Err(b"Size mismatch \xc4 BOTH.BIN, Section 1"), Ok(b"SUMS.BIN", 3), Ok(b"BOTH.BIN", 2)])))
    Cases.append(Case(
        "MultiSectionSumsUtf8", Env=[b"LC_ALL=C.UTF-8"],
        Input={"IN.UUE": Join(Body)},
        Expected={"SUMS.BIN": K, "BOTH.BIN": L2},
        Stdout=Run([Err(b"CRC error \xc4 SUMS.BIN, Section 2"), Err(b"Size mismatch \xc4 SUMS.BIN, Section 3"),
                    Err(b"CRC error \xc4 BOTH.BIN, Section 1"),
                    Err(b"Size mismatch \xc4 BOTH.BIN, Section 1"), Ok(b"SUMS.BIN", 3), Ok(b"BOTH.BIN", 2)],
                   Utf8=True)))

    # A size mismatch alone fails the run as a CRC error does.
    Z = Payload(116, 45 * 4)
    SZ, _ = MultiPart(b"size.bin", Z, 2)
    Cases.append(Case(
        "MultiSectionSizeOnly",
        Input={"IN.UUE": Join(Bad(SZ[0], 0, 1) + SZ[1])},
        Expected={"SIZE.BIN": Z},
        Stdout=Run([Err(b"Size mismatch \xc4 SIZE.BIN, Section 1"), Ok(b"SIZE.BIN", 2)])))

    # A join that fails a check is not whole: it never replaces the good file of its name, and
    # takes the next free numbered name. One data line damaged in transit (a letter changed), so
    # its section's "sum -r" line fails; a whole-file line that disagrees before the join.
    Good = Payload(117, 45 * 12)
    SP, _ = MultiPart(b"p.bin", Good, 3)
    Hit = SP[1][3]
    Damaged = Hit[:10] + (b"A" if Hit[10:11] != b"A" else b"B") + Hit[11:]
    Bytes = Good[:45 * 6] + binascii.a2b_uu(Damaged) + Good[45 * 7:]
    assert Bytes != Good and len(Bytes) == len(Good)
    Body = SP[0] + SP[1][:3] + [Damaged] + SP[1][4:] + SP[2]
    Cases.append(Case(
        "MultiDamagedKeepsTheGoodFile",
        Input={"IN.UUE": Join(Body), "P.BIN": Good},
        Expected={"P.BIN": Good, "P~1.BIN": Bytes},
        Stdout=Run([Err(b"CRC error \xc4 P.BIN, Section 2"), Ok(b"P~1.BIN", 3)]), Exit=1))
    # A good repost of the damaged section, in a reply of its own, takes the damaged copy's
    # place: the file, which waited for it, is joined whole and replaces the old good file as
    # whole files do. A repost that fails its check too, or shows none, changes nothing.
    Reply = [b"", b"Subject: Re: p.bin, section 2 again", b"", b"Here it is again:", b""]
    Cases.append(Case(
        "MultiRepostMendsADamagedSection",
        Input={"IN.UUE": Join(Body + Reply + SP[1]), "P.BIN": b"older\n"},
        Expected={"P.BIN": Good},
        Stdout=Run([Err(b"CRC error \xc4 P.BIN, Section 2"), Ok(b"P.BIN", 3)])))
    # A repost that shows no check line proves nothing: its bytes stay in its temporary file.
    for Name, Again in [("MultiRepostDamagedToo", SP[1][:3] + [Damaged] + SP[1][4:]),
                        ("MultiRepostWithoutItsCheck", SP[1][:-1])]:
        Lines = [Err(b"CRC error \xc4 P.BIN, Section 2")] * (2 if Name == "MultiRepostDamagedToo" else 1)
        Kept = {} if Name == "MultiRepostDamagedToo" else {TMP: Good[45 * 4:45 * 8]}
        Cases.append(Case(
            Name, Input={"IN.UUE": Join(Body + Reply + Again), "P.BIN": Good}, Glob=bool(Kept),
            Expected={**{"P.BIN": Good, "P~1.BIN": Bytes}, **Kept},
            Stdout=Run(Lines + [Ok(b"P~1.BIN", 3)]), Exit=1))
    # The same with sections large enough to be written to their places: the file is taken
    # out of its places at the failed check, so the repost mends it as it does any file.
    Large = Payload(119, 45 * 1500 * 3)
    SL3, _ = MultiPart(b"large.bin", Large, 3)
    Hit = SL3[1][700]
    Broken = Hit[:10] + (b"A" if Hit[10:11] != b"A" else b"B") + Hit[11:]
    Cases.append(Case(
        "MultiRepostMendsAPlacedFile",
        Input={"IN.UUE": Join(SL3[0] + SL3[1][:700] + [Broken] + SL3[1][701:] + SL3[2] + Reply + SL3[1])},
        Expected={"LARGE.BIN": Large},
        Stdout=Run([Err(b"CRC error \xc4 LARGE.BIN, Section 2"), Ok(b"LARGE.BIN", 3)])))
    SQ, _ = MultiPart(b"q.bin", Good, 2)
    Cases.append(Case(
        "MultiEntireMismatchKeepsTheGoodFile",
        Input={"IN.UUE": Join(SQ[0] + [EntireLine(Good, 1, 0)] + SQ[1]), "Q.BIN": Payload(118, 50)},
        Expected={"Q.BIN": Payload(118, 50), "Q~1.BIN": Good},
        Stdout=Run([Ok(b"Q~1.BIN", 2),
                    Err(b"CRC mismatch of file Q~1.BIN, Listed=%d, Calculated=%d"
                        % ((BsdSum(Good) + 1) & 0xFFFF, BsdSum(Good)))]), Exit=1))

    W = [Payload(120 + I, 45 * 4 + I) for I in range(5)]
    Names = [b"w0.bin", b"w1.bin", b"w2.bin", b"w3.bin", b"w4.bin"]
    SW = [MultiPart(Names[I], W[I], 2)[0] for I in range(5)]
    W4Second = MultiPart(Names[4], W[4], 2)[1][1]
    # w0: right whole-file line before the join; w1: wrong one before; w2: wrong one after;
    # w3: right one after; w4: wrong one before a join that ends with a section missing.
    Body = (SW[0][0] + [EntireLine(W[0])] + SW[0][1]
            + SW[1][0] + [EntireLine(W[1], 5, 2)] + SW[1][1]
            + SW[2][0] + SW[2][1] + [EntireLine(W[2], 1, -1)]
            + SW[3][0] + SW[3][1] + [EntireLine(W[3])]
            + SW[4][1] + [EntireLine(W[4], 9, 9)])
    S1, Z1 = BsdSum(W[1]), len(W[1])
    S2, Z2 = BsdSum(W[2]), len(W[2])
    Cases.append(Case(
        "MultiEntireLines",
        Input={"IN.UUE": Join(Body)},
        Expected={"W0.BIN": W[0], "W1.BIN": W[1], "W2.BIN": W[2], "W3.BIN": W[3],
                  "W4.BIN": W4Second},
        Stdout=Run([
            Ok(b"W0.BIN", 2), Ok(b"W1.BIN", 2),
            Err(b"Size mismatch of file W1.BIN, Listed=%d, Calculated=%d" % (Z1 + 2, Z1)),
            Err(b"CRC mismatch of file W1.BIN, Listed=%d, Calculated=%d"
                % ((S1 + 5) & 0xFFFF, S1)),
            Ok(b"W2.BIN", 2),
            Err(b"Size mismatch of file W2.BIN, Listed=%d, Calculated=%d" % (Z2 - 1, Z2)),
            Err(b"CRC mismatch of file W2.BIN, Listed=%d, Calculated=%d"
                % ((S2 + 1) & 0xFFFF, S2)),
            Ok(b"W3.BIN", 2),
            Err(b"Section 1 of file W4.BIN (2) is absent"),
            Err(b"Failed to decode completely W4.BIN")])))

    Early, EarlySecs = DosTime(1990, 1, 2, 3, 4, 6)
    Late, LateSecs = DosTime(2010, 12, 31, 23, 59, 58)
    T = Payload(130, 45 * 6)
    ST, _ = MultiPart(b"time.bin", T, 3)
    Timed = (ST[1][:1] + [b"filetime %d" % Early] + ST[1][1:]
             + ST[0][:1] + [b"filetime %d" % Late] + ST[0][1:] + ST[2])
    Cases.append(Case(
        "MultiFiletimeLaterSection", Env=[b"LC_ALL=C", b"TZ=UTC"],
        Input={"IN.UUE": Join(Timed)},
        Expected={"TIME.BIN": T}, Mtime=[("TIME.BIN", LateSecs)],
        Stdout=Run([Ok(b"TIME.BIN", 3)])))
    del EarlySecs

    Tab = Payload(131, 45 * 4)
    Table = [b"table", b"`!\"#$%&'()*+,-./0123456789:;<=>?", b"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"]
    Decoy = [EncodeLine(Payload(132, 45)), EncodeLine(Payload(133, 45))]
    Lines1 = DataLines(Tab[:90])
    Lines2 = DataLines(Tab[90:])
    Counted1 = Table + [b"begin 644 tab.bin"] + Lines1
    Counted2 = [b"table"] + Decoy + Lines2 + [b"`", b"end"]
    Body = ([b"section 1 of 2 of file tab.bin"] + Counted1 + [SectionSumLine(Counted1)]
            + [b"section 2 of 2 of file tab.bin"] + Counted2 + [SectionSumLine(Counted2)])
    Cases.append(Case(
        "MultiTableLines",
        Input={"IN.UUE": Join(Body)},
        Expected={"TAB.BIN": Tab}, Stdout=Run([Ok(b"TAB.BIN", 2)])))

    U = Payload(134, 45 * 4)
    SU, _ = MultiPart(b"u.bin", U, 2)
    Cases.append(Case(
        "MultiEndBeforeTerminator",
        Input={"IN.UUE": Join(SU[0][:-1] + [b"end"] + SU[1])},
        Expected={"U.BIN": U},
        Stdout=Run([Err(b'Unexpected "end" encourented'), Ok(b"U.BIN", 2)])))

    V = Payload(135, 45 * 4)
    SV, _ = MultiPart(b"v.bin", V, 2)
    # Its last section may have been cut short: not whole (exit status 1), and an existing file
    # of its name stays.
    Unended = Join(SV[0] + [L for L in SV[1] if L not in (b"`", b"end") and not L.startswith(b"sum -r")])
    Cases.append(Case(
        "MultiNoTerminator",
        Input={"IN.UUE": Unended},
        Expected={"V.BIN": V},
        Stdout=Run([Err(b"File is not terminated (V.BIN)")])))
    Cases.append(Case(
        "MultiNoTerminatorKeepsExisting",
        Input={"IN.UUE": Unended, "V.BIN": b"the file that was here\n"},
        Expected={"V~1.BIN": V},
        Stdout=Run([Err(b"File is not terminated (V~1.BIN)")])))

    O = Payload(136, 45 * 4)
    SO, PO = MultiPart(b"out.zip", O, 2)
    Cases.append(Case(
        "MultiOutputIsFolder", Glob=True,
        Input={"IN.UUE": Join(SO[0] + SO[1]), "OUT.ZIP": FOLDER},
        Expected={TMP: PO[0], b"????????*.TMP": PO[1]},
        Stdout=Run([Err(b"Can not create OUT.ZIP")])))
    # Its whole-file line, even a wrong one, then has nothing to be checked against.
    Cases.append(Case(
        "MultiOutputIsFolderEntireLine", Glob=True,
        Input={"IN.UUE": Join(SO[0] + SO[1] + [EntireLine(O, SumDelta=1, SizeDelta=3)]), "OUT.ZIP": FOLDER},
        Expected={TMP: PO[0], b"????????*.TMP": PO[1]},
        Stdout=Run([Err(b"Can not create OUT.ZIP")])))
    Cases.append(SelfOverwriteCase())
    Cases.append(EmptyLastSectionCase())
    Cases.append(StrayTerminatorCase())

    # A whole three-part file, then, over the file that run wrote, the same file without its
    # part 3: the first stays byte for byte, the partial join goes to the first numbered name.
    Holiday = Payload(150, 45 * 30 + 11)
    SH, PH = MultiPart(b"holiday.zip", Holiday, 3)
    Cases.append(Case(
        "MultiWholeThreeParts",
        Input={"IN.UUE": Join(Flat(SH, [1, 2, 3]))},
        Expected={"HOLIDAY.ZIP": Holiday}, Stdout=Run([Ok(b"HOLIDAY.ZIP", 3)])))
    Cases.append(Case(
        "MultiPartialKeepsTheWholeFile",
        Input={"IN.UUE": Join(Flat(SH, [1, 2])), "HOLIDAY.ZIP": Holiday},
        Expected={"HOLIDAY.ZIP": Holiday, "HOLIDA~1.ZIP": PH[0] + PH[1]}, Exit=1,
        Stdout=Run([Err(b"Section 3 of file HOLIDA~1.ZIP (3) is absent"),
                    Err(b"Failed to decode completely HOLIDA~1.ZIP")])))
    return Cases


def StrayTerminatorCase():
    """A grave accent that does not directly follow the begin line is no empty encoding: the
    file of that name stays as it was. A nameless begin line with nothing after it still
    makes an empty UNKNOWN file, as it would with data."""
    Body = [b"begin 644", b"`", b"end", b"",
            b"Subject: see the begin line below", b"", b"begin 644 x", b"",
            b"The attachment was stripped by the list software.", b"`"]
    return Case(
        "SingleStrayTerminator",
        Input={"IN.UUE": Join(Body), "X": b"precious\n"},
        Expected={"UNKNOWN.001": b""},
        Stdout=Run([Err(b"File name expected"), Ok(b"UNKNOWN.001")]))


def SelfOverwriteCase():
    """An encoding named like the input itself must not truncate the input being read."""
    Own, Next = Payload(140, 200), Payload(141, 100)
    Input = Join(SinglePart(b"self.uue", Own) + SinglePart(b"next.txt", Next))
    return Case(
        "SafetyOutputIsTheInput", Args=[b"SELF.UUE"],
        Input={"SELF.UUE": Input}, Expected={"NEXT.TXT": Next},
        Stdout=Run([Err(b"Can not create SELF.UUE"), Ok(b"NEXT.TXT")]))


def EmptyLastSectionCase():
    """A last section that holds only the terminator and "end" still completes its file."""
    Data = Payload(142, 45 * 4)
    First = [b"begin 644 tail.bin"] + DataLines(Data)
    Last = [b"`", b"end"]
    Body = ([b"section 1 of 2 of file tail.bin"] + First + [SectionSumLine(First)]
            + [b"section 2 of 2 of file tail.bin"] + Last + [SectionSumLine(Last)])
    return Case(
        "MultiEmptyLastSection",
        Input={"IN.UUE": Join(Body)},
        Expected={"TAIL.BIN": Data}, Stdout=Run([Ok(b"TAIL.BIN", 2)]))


# ---------------------------------------------------------------------------------------------
# The command line

HELP_FIRST = b"Usage: uuvorn [OPTION]... [FILE]..."


def Quiet(Lines):
    """A quiet run prints the error lines alone."""
    return b"".join(L + b"\n" for L in Lines if not L.startswith(b" \xfe "))


def CommandLineCases():
    Cases = []
    Three = Payload(200, 45 * 9 + 7)
    Secs, _ = MultiPart(b"three.bin", Three, 3)
    Cases.append(Case(
        "CliSectionsOnePerInput", Args=[b"P1.UUE", b"P2.UUE", b"P3.UUE"],
        Input={"P1.UUE": Join(Secs[2]), "P2.UUE": Join(Secs[0]), "P3.UUE": Join(Secs[1])},
        Expected={"THREE.BIN": Three}, Stdout=Run([Ok(b"THREE.BIN", 3)])))

    Big = Payload(201, 45 * 40 + 11)
    Whole = Join(SinglePart(b"split.bin", Big), b"\n")
    AtLineEnd = Whole.index(b"\n", len(Whole) // 2) + 1
    Cases.append(Case(
        "CliEncodingCutAtALineEnd", Args=[b"A.UUE", b"B.UUE"], Input={"A.UUE": Whole[:AtLineEnd], "B.UUE": Whole[AtLineEnd:]},
        Expected={"SPLIT.BIN": Big}, Stdout=Run([Ok(b"SPLIT.BIN")])))

    # The Ctrl-Z ends the first input only; its line before it ends there.
    First, Second = Payload(202, 100), Payload(203, 90)
    Cases.append(Case(
        "CliCtrlZEndsOnlyItsInput", Args=[b"A.UUE", b"B.UUE"],
        Input={"A.UUE": Join(SinglePart(b"first.bin", First))[:-2] + b"\x1aend of mail\r\nbegin 644 lost\r\n",
               "B.UUE": b"prose that a line run on would have swallowed\r\n" + Join(SinglePart(b"second.bin", Second))},
        Expected={"FIRST.BIN": First, "SECOND.BIN": Second},
        Stdout=Run([Ok(b"FIRST.BIN"), Ok(b"SECOND.BIN")]),
        Stderr=b"uuvorn: A.UUE: input ends at a Ctrl-Z at byte %d\n" % (len(Join(SinglePart(b"first.bin", First))) - 2)))

    One, Two = Payload(204, 70), Payload(205, 80)
    Cases.append(Case(
        "CliOneInputMissing", Args=[b"a.uue", b"gone.uue", b"b.uue"],
        Input={"a.uue": Join(SinglePart(b"one.bin", One)), "b.uue": Join(SinglePart(b"two.bin", Two))},
        Expected={"ONE.BIN": One, "TWO.BIN": Two}, Exit=1,
        Stdout=Banner(False) + Ok(b"ONE.BIN") + b"\nFile GONE.UUE not found\n" + Ok(b"TWO.BIN") + b"\n" + Complete(False)))
    Cases.append(Case(
        "CliNoInputOpens", Args=[b"gone.uue", b"nothing.uue"], Exit=1,
        Stdout=Banner(False) + b"File GONE.UUE not found\nFile NOTHING.UUE not found\n"))

    Piped = Payload(206, 3000)
    Encoded = Join(SinglePart(b"piped.bin", Piped), b"\n")
    Cases.append(Case(
        "CliStandardInputPipe", Args=[b"-"], StdinPipe=Encoded,
        Expected={"PIPED.BIN": Piped}, Stdout=Run([Ok(b"PIPED.BIN")])))
    Cases.append(Case(
        "CliStandardInputFile", Args=[b"-"], StdinFile=Encoded,
        Expected={"PIPED.BIN": Piped}, Stdout=Run([Ok(b"PIPED.BIN")])))
    Cases.append(Case(
        "CliStandardInputTwice", Args=[b"-", b"-"], StdinFile=Encoded, Exit=2,
        Stderr=b"uuvorn: standard input (-) can be read only once\n"
               b"uuvorn: try 'uuvorn --help' for more information\n"))

    Hostile = Payload(207, 60)
    Cases.append(Case(
        "CliOutputFolder", Args=[b"-d", b"out", b"IN.UUE"],
        Input={"IN.UUE": Join(SinglePart(b"../../evil.txt", Hostile) + SinglePart(b"/etc/x", Hostile)
                              + Secs[1] + Secs[0] + Secs[2]),
               "out": FOLDER},
        Expected={"out/EVIL.TXT": Hostile, "out/X": Hostile, "out/THREE.BIN": Three, "out/.keep": b""},
        Stdout=Run([Ok(b"EVIL.TXT"), Ok(b"X"), Ok(b"THREE.BIN", 3)])))
    Cases.append(Case(
        "CliOutputFolderMissing", Args=[b"--directory=out", b"IN.UUE"],
        Input={"IN.UUE": Join(SinglePart(b"x.bin", Hostile))}, Exit=2,
        StderrGlob=b"uuvorn: out: *\n"))

    Old, New = b"keep me\n", Payload(208, 50)
    Cases.append(Case(
        "CliNoClobberExisting", Args=[b"-n", b"IN.UUE"],
        Input={"IN.UUE": Join(SinglePart(b"old.txt", New) + SinglePart(b"new.txt", New)), "OLD.TXT": Old},
        Expected={"NEW.TXT": New},
        Stdout=Run([Err(b"Can not create OLD.TXT"), Ok(b"NEW.TXT")])))
    Again = Payload(209, 40)
    # The second file of a name is no reason to lose it: it takes the next free numbered name.
    Cases.append(Case(
        "CliNoClobberSameNameTwice", Args=[b"IN.UUE", b"--no-clobber"],
        Input={"IN.UUE": Join(SinglePart(b"twice.bin", New) + SinglePart(b"twice.bin", Again))},
        Expected={"TWICE.BIN": New, "TWICE~1.BIN": Again},
        Stdout=Run([Ok(b"TWICE.BIN"), Ok(b"TWICE~1.BIN")])))
    Cases.append(Case(
        "SingleSameNameTwiceLong", Args=[b"-l", b"IN.UUE"],
        Input={"IN.UUE": Join(SinglePart(b"notes.txt", New) + [b"", b"-- ", b"A reply"]
                              + SinglePart(b"notes.txt", Again))},
        Expected={"notes.txt": New, "notes~1.txt": Again},
        Stdout=Run([b" \xfe notes.txt", b" \xfe notes~1.txt"])))

    Missing = Join(Secs[0] + Secs[2])
    Lines = [Ok(b"ONE.BIN"), Err(b"Section 2 of file THREE.BIN (3) is absent"),
             Err(b"Failed to decode completely THREE.BIN")]
    Cases.append(Case(
        "CliQuiet", Args=[b"-q", b"IN.UUE"],
        Input={"IN.UUE": Join(SinglePart(b"one.bin", One)) + Missing},
        Expected={"ONE.BIN": One, "THREE.BIN": Three[:45 * 4] + Three[45 * 8:]}, Exit=1,
        Stdout=Quiet(Lines)))

    Dash = Payload(210, 30)
    Cases.append(Case(
        "CliDoubleDashAndDashName", Args=[b"-l", b"--", b"-x"],
        Input={"-x": Join(SinglePart(b"dash.bin", Dash))},
        Expected={"dash.bin": Dash}, Stdout=Run([b" \xfe dash.bin"])))
    Cases.append(Case(
        "CliUnknownOption", Args=[b"--frobnicate", b"IN.UUE"], Exit=2,
        Stderr=b"uuvorn: unrecognized option '--frobnicate'\n"
               b"uuvorn: try 'uuvorn --help' for more information\n"))
    Cases.append(Case(
        "CliMissingOptionArgument", Args=[b"IN.UUE", b"-d"], Exit=2,
        Stderr=b"uuvorn: option requires an argument -- 'd'\n"
               b"uuvorn: try 'uuvorn --help' for more information\n"))
    Cases.append(Case(
        "CliHelp", Args=[b"--help"], Glob=True, Exit=0,
        Stdout=HELP_FIRST + b"\nExtract every file carried inside encoded text: UU*\n*\n*xxencode; begin-base64; MIME*\n"
               b"*message/partial); yEnc*\n*BinHex 4.0*\n*\n*\n*\n  -d, --directory=DIR*\n  -n, --no-clobber*\n"
               b"  -l, --long-names*\n  -q, --quiet*\n  -c, --stdout*\n *\n  -t, --test*\n *\n      --report=FILE*\n *\n"
               b"  -h, --help*\n  -V, --version*\n*\n*\n*\n*\n"))
    Cases.append(Case(
        "CliVersion", Args=[b"-V"], Exit=0, Stdout=b"uuvorn " + VERSION + b"\n"))

    # Two names that reduce to one 8.3 name: the second gets a name of its own.
    R23, R24 = Payload(211, 120), Payload(212, 130)
    Reports = Join(SinglePart(b"report-2023-final.txt", R23) + SinglePart(b"report-2024-final.txt", R24))
    Cases.append(Case(
        "CliNamesThatCollide", Input={"IN.UUE": Reports},
        Expected={"REPORT-2.TXT": R23, "REPORT~1.TXT": R24},
        Stdout=Run([Ok(b"REPORT-2.TXT"), Ok(b"REPORT~1.TXT")])))
    Cases.append(Case(
        "CliLongNames", Args=[b"--long-names", b"IN.UUE"],
        Input={"IN.UUE": Reports + Join(Flat(MultiPart(b"Three_Parts.tar.gz", Three, 3)[0], [2, 3, 1]))},
        Expected={"report-2023-final.txt": R23, "report-2024-final.txt": R24, "Three_Parts.tar.gz": Three},
        Stdout=Run([b" \xfe report-2023-final.txt", b" \xfe report-2024-final.txt", b" \xfe Three_Parts.tar.gz (3)"])))

    # -c: the bytes of each file on standard output in the order finished, the console lines
    # on standard error; a file of the same name in the folder stays, no entry is left.
    OneC, TwoC = Payload(230, 200), Payload(231, 91)
    Cases.append(Case(
        "CliStdoutSingleParts", Args=[b"-c", b"IN.UUE"],
        Input={"IN.UUE": Join(SinglePart(b"one.bin", OneC) + SinglePart(b"two.bin", TwoC)), "ONE.BIN": b"keep\n"},
        StdoutBytes=OneC + TwoC, Exit=0, Stderr=Run([Ok(b"ONE.BIN"), Ok(b"TWO.BIN")])))
    # The join goes out when its last section is in, after the file finished before it.
    Cases.append(Case(
        "CliStdoutJoin", Args=[b"--stdout", b"IN.UUE"],
        Input={"IN.UUE": Join(Secs[2] + Secs[0] + SinglePart(b"one.bin", OneC) + Secs[1])},
        StdoutBytes=OneC + Three, Exit=0, Stderr=Run([Ok(b"ONE.BIN"), Ok(b"THREE.BIN", 3)])))
    # A join with a section missing goes out as a run would write it, and fails.
    Cases.append(Case(
        "CliStdoutJoinMissingSection", Args=[b"-qc", b"-"], StdinPipe=Join(Secs[0] + Secs[2]),
        StdoutBytes=Three[:45 * 4] + Three[45 * 8:], Exit=1,
        Stderr=Quiet([Err(b"Section 2 of file THREE.BIN (3) is absent"),
                      Err(b"Failed to decode completely THREE.BIN")])))

    return Cases


# ---------------------------------------------------------------------------------------------
# Blank style and the end of a single-part file

def PassesWithBlanks(Line):
    """True when Line would be a data line if a blank counted as the value 0: its count
    character is 33 to 96, every other character 32 to 96, and its length within the bound of
    its count (q - 2 to q + 6 with q = 4n / 3, in 8 bits)."""
    if len(Line) < 2 or not 33 <= Line[0] <= 96 or any(not 32 <= C <= 96 for C in Line[1:]):
        return False
    Lower = (4 * ((Line[0] - 32) & 63) // 3 - 2) & 255
    return Lower <= len(Line) <= ((Lower + 8) & 255)


def CapsLine(Text, Length):
    """An all-caps prose line padded with its own words to Length characters."""
    Line = Text
    while len(Line) < Length:
        Line += b" " + Text
    Line = Line[:Length].rstrip(b" ")
    Line += b"." * (Length - len(Line))
    assert PassesWithBlanks(Line) and b" " in Line, Line
    return Line


# All-caps lines of data-line length, which the blank would make data lines if prose counted.
CAPS = [CapsLine(b"MEETING NOTES, PLEASE READ BEFORE FRIDAY", 61),
        CapsLine(b"FORWARDED BY THE LIST OWNER", 52),
        CapsLine(b"MORE PICTURES FOLLOW IN THE NEXT POST", 58),
        CapsLine(b"MAKE MONEY FAST $$$", 62)]


def BlankCases():
    Cases = []
    Big = Payload(200, 64 * 1024)
    Lines = BlankSinglePart(b"random.bin", Big)
    assert b"`" not in b"".join(Lines)
    assert sum(1 for L in Lines[1:-2] if b" " in L) > len(Lines) // 2
    Cases.append(Case(
        "BlankStyleSingle",
        Input={"IN.UUE": Join(Lines, b"\n")},
        Expected={"RANDOM.BIN": Big}, Stdout=Run([Ok(b"RANDOM.BIN")])))

    Stripped = BlankSinglePart(b"random.bin", Big, Strip=True)
    Shorter = [L for L in Stripped[1:-2] if len(L) < 61]
    assert len(Shorter) > 10 and all(PassesWithBlanks(L) for L in Stripped[1:-2])
    assert Stripped[-2] == b""
    Cases.append(Case(
        "BlankStyleStripped",
        Input={"IN.UUE": Join(Stripped)},
        Expected={"RANDOM.BIN": Big}, Stdout=Run([Ok(b"RANDOM.BIN")])))

    # A zero-heavy payload: most lines end in blanks, some are all blanks after the count, so a
    # gateway that strips trailing blanks leaves lines far shorter than their count asks for,
    # down to the count character alone. The first line shows a blank inside it, which tells
    # the decoder the encoding writes blanks.
    Rng = random.Random(202)
    Zeros = bytearray(45 * 60 + 13)
    Zeros[0:3] = b"\x01\x00\x02"
    for I in range(3, len(Zeros)):
        if Rng.random() < 0.06:
            Zeros[I] = Rng.randrange(1, 256)
    Zeros = bytes(Zeros)
    Gone = BlankSinglePart(b"zeros.bin", Zeros, Strip=True)
    assert sum(1 for L in Gone[1:-2] if len(L) < 58) > 20 and b"M" in Gone[1:-2]
    Cases.append(Case(
        "BlankStyleStrippedZeroHeavy",
        Input={"IN.UUE": Join(Gone)},
        Expected={"ZEROS.BIN": Zeros}, Stdout=Run([Ok(b"ZEROS.BIN")])))

    # Sections in the blank style, closed by checksum lines over the text as it stands, blanks
    # and all; the last section's terminator is the grave accent that ends a section.
    Multi = Payload(201, 45 * 300 + 19)
    Secs, _ = MultiPart(b"blank.zip", Multi, 3, Lines=BlankDataLines)
    assert sum(1 for Sec in Secs for L in Sec if L.startswith(b"M") and b" " in L) > 100
    Cases.append(Case(
        "BlankStyleSections",
        Input={"IN.UUE": Join(Flat(Secs, [2, 3, 1]) + [EntireLine(Multi)])},
        Expected={"BLANK.ZIP": Multi}, Stdout=Run([Ok(b"BLANK.ZIP", 3)])))

    # The prose of a mail around and between two blank-style encodings: indented paragraphs
    # and all-caps lines of data-line length are never data, and start no nameless output.
    One, Two = Payload(202, 3000), Payload(203, 1000)
    Mail = ([b"From: someone@example.org", b"Subject: THE REPORT AND THE PICTURE", b"",
             b"    HELLO ALL, THE FILES YOU ASKED FOR ARE BELOW. THE FIRST IS THE",
             b"    REPORT, THE SECOND THE PICTURE OF THE NEW OFFICE.", b""] + CAPS[:2] + [b""]
            + BlankSinglePart(b"report.txt", One)
            + [b"", b"    AND HERE IS THE SECOND ONE:", b""] + CAPS[2:] + [b"  " + CAPS[0], b""]
            + BlankSinglePart(b"office.gif", Two)
            + [b"", b"-- ", b"    REGARDS, THE LIST OWNER"] + CAPS)
    Cases.append(Case(
        "BlankStyleMailAround",
        Input={"IN.UUE": Join(Mail)},
        Expected={"REPORT.TXT": One, "OFFICE.GIF": Two},
        Stdout=Run([Ok(b"REPORT.TXT"), Ok(b"OFFICE.GIF")])))
    return Cases


def EndingCases():
    Cases = []
    # "end" ends a blank-style file: the all-caps lines after it are not appended.
    Data = Payload(210, 2000)
    Cases.append(Case(
        "EndingEndBeforeCapsLines",
        Input={"IN.UUE": Join(BlankSinglePart(b"photo.jpg", Data) + CAPS, b"\n")},
        Expected={"PHOTO.JPG": Data}, Stdout=Run([Ok(b"PHOTO.JPG")])))

    # Cut in the middle of its data, as a download that stopped: the whole lines decoded so
    # far are kept, with no success line.
    Cut = Payload(211, 45 * 200)
    Lines = SinglePart(b"photo.jpg", Cut)
    Cases.append(Case(
        "EndingCutInTheData",
        Input={"IN.UUE": Join(Lines[:101])},
        Expected={"PHOTO.JPG": Cut[:45 * 100]}, Stdout=Run([NotTerminated(b"PHOTO.JPG")])))
    Blank = BlankSinglePart(b"photo.jpg", Cut)
    Cases.append(Case(
        "EndingCutInBlankStyleData",
        Input={"IN.UUE": Join(Blank[:101], b"\n")},
        Expected={"PHOTO.JPG": Cut[:45 * 100]}, Stdout=Run([NotTerminated(b"PHOTO.JPG")])))

    Whole = Payload(212, 777)
    Cases.append(Case(
        "EndingCutBeforeTheTerminator",
        Input={"IN.UUE": Join(SinglePart(b"whole.bin", Whole, Terminator=None, End=None))},
        Expected={"WHOLE.BIN": Whole}, Stdout=Run([NotTerminated(b"WHOLE.BIN")])))
    Cases.append(Case(
        "EndingTerminatorWithoutEnd",
        Input={"IN.UUE": Join(SinglePart(b"whole.bin", Whole, End=None))},
        Expected={"WHOLE.BIN": Whole}, Stdout=Run([Ok(b"WHOLE.BIN")])))

    First, Second = Payload(213, 500), Payload(214, 600)
    Cases.append(Case(
        "EndingFirstOfTwoUnterminated",
        Input={"IN.UUE": Join(SinglePart(b"first.bin", First, Terminator=None, End=None)
                              + SinglePart(b"second.bin", Second))},
        Expected={"FIRST.BIN": First, "SECOND.BIN": Second},
        Stdout=Run([NotTerminated(b"FIRST.BIN"), Ok(b"SECOND.BIN")])))
    return Cases


def IndentCases():
    """Keyword lines after blanks or tabs: found only where a keyword test that runs before
    theirs drops the indentation, which the state decides."""
    Cases = []
    Text = Payload(300, 100)
    Cases.append(Case(
        "IndentedBeginIsNoBeginLine",
        Input={"IN.UUE": Join([b"  begin 644 a.txt"] + DataLines(Text) + [b"`", b"end"])},
        Expected={"UNKNOWN.001": Text}, Stdout=Run([Ok(b"UNKNOWN.001")])))

    Zip = Payload(301, 45 * 6)
    Secs, _ = MultiPart(b"a.zip", Zip, 2)
    # A wrong checksum, indented: no checksum line, so no mismatch; the next header ends it.
    Secs[0][-1] = b"  sum -r/size 1/2 section (from \"begin\" to \"end\")"
    # An indented section header while a checksum line is acceptable is found.
    Secs[1][0] = b"\t" + Secs[1][0]
    Cases.append(Case(
        "IndentedSumLineIsNoChecksumLine",
        Input={"IN.UUE": Join(Secs[0] + Secs[1])},
        Expected={"A.ZIP": Zip}, Stdout=Run([Ok(b"A.ZIP", 2)])))
    return Cases


def NumberCases():
    """Section numbers and totals past 16 bits, and lists of absent sections of any length."""
    Cases = []
    # 1,000 one-line sections, the odd ones and the last present: 499 absent, every one named.
    Half = Payload(400, 45 * 1000)
    SH, PH = MultiPart(b"half.bin", Half, 1000)
    Present = [N for N in range(1, 1001) if N % 2 == 1 or N == 1000]
    Absent = b", ".join(b"%d" % N for N in range(2, 1000, 2))
    Cases.append(Case(
        "MultiFiveHundredAbsentAllNamed",
        Input={"IN.UUE": Join(Flat(SH, Present))},
        Expected={"HALF.BIN": b"".join(PH[N - 1] for N in Present)},
        Stdout=Run([Err(b"Sections " + Absent + b" of file HALF.BIN (1000) are absent"),
                    Err(b"Failed to decode completely HALF.BIN")])))

    # Totals past 65,535: the sections given are the first and the last.
    for Total in (65535, 65536, 65537):
        Big = Payload(401, 90)
        First = [b"section 1 of %d of file big.bin" % Total, b"begin 644 big.bin"] + DataLines(Big[:45])
        Last = [b"section %d of %d of file big.bin" % (Total, Total)] + DataLines(Big[45:]) + [b"`", b"end"]
        Cases.append(Case(
            "MultiTotal%d" % Total,
            Input={"IN.UUE": Join(Last + First)},
            Expected={"BIG.BIN": Big},
            Stdout=Run([Err(b"Sections 2-%d of file BIG.BIN (%d) are absent" % (Total - 1, Total)),
                        Err(b"Failed to decode completely BIG.BIN")])))

    # A negative number, or one past 2^31 - 1, is no section number.
    Text = Payload(402, 60)
    Cases.append(Case(
        "MultiNumbersOutOfRange",
        Input={"IN.UUE": Join([b"section -1 of 2 of file neg.bin", b"section 1 of 2147483648 of file big.bin",
                               b"section 2147483648 of file big.bin"]
                              + SinglePart(b"after.txt", Text))},
        Expected={"AFTER.TXT": Text},
        Stdout=Run([Err(b"Can not interpret section header")] * 3 + [Ok(b"AFTER.TXT")])))
    return Cases


def NameCases():
    """How names from begin lines and section headers become output names."""
    Cases = []
    # An 8.3 cut never splits a UTF-8 character: it moves back to the character's start, in
    # the base, the extension and the base cut for BASE~N.
    Report, Daten, One, Two = Payload(500, 70), Payload(501, 80), Payload(502, 90), Payload(503, 100)
    Cases.append(Case(
        "NamesUtf8CutAtCharacters",
        Input={"IN.UUE": Join(SinglePart("rapportée.pdf".encode(), Report) + SinglePart("daten.äöü".encode(), Daten)
                              + SinglePart("aééé-one.txt".encode(), One) + SinglePart("aééé-two.txt".encode(), Two))},
        Expected={"RAPPORT.PDF": Report, "DATEN.ä".encode(): Daten, "Aééé-.TXT".encode(): One,
                  "Aéé~1.TXT".encode(): Two},
        Stdout=Run([Ok(b"RAPPORT.PDF"), Ok("DATEN.ä".encode()), Ok("Aééé-.TXT".encode()),
                    Ok("Aéé~1.TXT".encode())])))

    # Names with blanks: the 8.3 name is cut from the first word, but begin lines whose whole
    # names differ are different files, down to a second blank.
    Photo, Cat, Cat2 = Payload(504, 200), Payload(505, 150), Payload(506, 160)
    Blanks = Join(SinglePart(b"my holiday photo.jpg", Photo) + SinglePart(b"my cat.jpg", Cat)
                  + SinglePart(b"my  cat.jpg", Cat2))
    Cases.append(Case(
        "NamesWithBlanksCollide",
        Input={"IN.UUE": Blanks},
        Expected={"MY": Photo, "MY~1": Cat, "MY~2": Cat2},
        Stdout=Run([Ok(b"MY"), Ok(b"MY~1"), Ok(b"MY~2")])))
    # With long names the whole rest of the line is the name, blanks inside kept, blanks and
    # tabs at its end dropped; so in section headers.
    Video = Payload(508, 45 * 7)
    SV, _ = MultiPart(b"my holiday video.avi", Video, 3)
    SV[1][0] += b" \t "
    Cases.append(Case(
        "NamesWithBlanksLong", Args=[b"-l", b"IN.UUE"],
        Input={"IN.UUE": Join(SinglePart(b"my holiday photo.jpg \t", Photo) + SinglePart(b"dir/my cat.jpg", Cat)
                              + Flat(SV, [3, 1, 2]))},
        Expected={"my holiday photo.jpg": Photo, "my cat.jpg": Cat, "my holiday video.avi": Video},
        Stdout=Run([b" \xfe my holiday photo.jpg", b" \xfe my cat.jpg", b" \xfe my holiday video.avi (3)"])))
    # A header that goes on after the file's name (an encoder's signature) names the begin
    # line's file; the begin line gives the name to write.
    Sig = Payload(509, 45 * 6)
    SS, _ = MultiPart(b"notes.txt", Sig, 3,
                      Header=lambda N, M: b"section %d of %d of file notes.txt   < uuencode by someone >" % (N, M))
    Cases.append(Case(
        "NamesLongHeaderGoesOn", Args=[b"--long-names", b"IN.UUE"],
        Input={"IN.UUE": Join(Flat(SS, [2, 1, 3]))},
        Expected={"notes.txt": Sig},
        Stdout=Run([b" \xfe notes.txt (3)"])))
    return Cases


POSTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "uuenview-posts")
FROM = b"From someone@example.org Mon Jan  1 00:00:00 2001"


def Mailbox(Messages):
    """Messages (bytes, LF line ends) in one mailbox, each after its "From " line."""
    return b"".join(FROM + b"\n" + M + (b"" if M.endswith(b"\n") else b"\n") + b"\n" for M in Messages)


def PartBytes(Message):
    """What a message's data lines carry, decoded by binascii: the expected bytes of its part."""
    Out = b""
    for Line in Message.split(b"\n"):
        if Line.startswith(b"M") and len(Line) == 61:
            Out += binascii.a2b_uu(Line)
        elif Line[:1] and Line != b"`" and not Line.startswith((b"begin", b"end")) and b":" not in Line:
            try:
                Out += binascii.a2b_uu(Line)
            except binascii.Error:
                pass
    return Out


def Posted(Name, Data, Parts, Subject, Lines=DataLines):
    """A file posted in Parts articles, numbered in the Subject (Subject(N, M) gives it): part 1
    holds the begin line, the last the terminator and "end"; the data lines are split evenly.
    Returns the messages and the bytes each part carries."""
    All = Lines(Data)
    Per = -(-len(All) // Parts)
    Messages, Pieces = [], []
    for N in range(1, Parts + 1):
        Body = ([b"begin 644 " + Name] if N == 1 else []) + All[(N - 1) * Per:N * Per]
        if N == Parts:
            Body += [b"`", b"end"]
        Head = [b"From: poster@example.org", b"Subject: " + Subject(N, Parts), b"Newsgroups: alt.binaries.test", b""]
        Messages.append(b"\n".join(Head + Body) + b"\n")
        Pieces.append(Data[(N - 1) * Per * 45:N * Per * 45])
    return Messages, Pieces


def NumberedOnly():
    """The uuenview posts without their Message/Partial header lines (MIME-Version, the
    Content-Type and its continuation), as a news reader that drops them saves them: numbered
    in the Subject alone."""
    Posts = []
    for N in range(1, 6):
        Text = open(os.path.join(POSTS, "msg%03d" % N), "rb").read()
        Head, Body = Text.split(b"\n\n", 1)
        Kept = [L for L in Head.split(b"\n") if not L.startswith((b"MIME-Version:", b"Content-Type: Message/Partial", b"\t"))]
        assert len(Kept) == len(Head.split(b"\n")) - 3
        Posts.append(b"\n".join(Kept) + b"\n\n" + Body)
    return Posts


def PostCases():
    """Files posted in parts, one article each, numbered only in the Subject."""
    Cases = []
    Real = NumberedOnly()
    Holiday = open(os.path.join(POSTS, "holiday.zip"), "rb").read()
    Pieces = [PartBytes(M) for M in Real]
    assert b"".join(Pieces) == Holiday
    for Name, Order in [("PostsInOrder", [1, 2, 3, 4, 5]), ("PostsShuffled", [3, 1, 5, 2, 4])]:
        Cases.append(Case(
            Name, Input={"IN.UUE": Mailbox([Real[I - 1] for I in Order])},
            Expected={"HOLIDAY.ZIP": Holiday}, Stdout=Run([Ok(b"HOLIDAY.ZIP", 5)])))
    # As uuenview sent them, their Message/Partial headers own them: joined by those.
    Sent = [open(os.path.join(POSTS, "msg%03d" % N), "rb").read() for N in range(1, 6)]
    Cases.append(Case(
        "PostsWithPartialHeadersJoinAsParts", Input={"IN.UUE": Mailbox([Sent[I - 1] for I in [3, 1, 5, 2, 4]])},
        Expected={"HOLIDAY.ZIP": Holiday}, Stdout=Run([Ok(b"HOLIDAY.ZIP")])))
    Cases.append(Case(
        "PostsPartMissing", Input={"IN.UUE": Mailbox([Real[I - 1] for I in [4, 1, 5, 2]])},
        Expected={"HOLIDAY.ZIP": b"".join(Pieces[I - 1] for I in [1, 2, 4, 5])},
        Stdout=Run([Err(b"Section 3 of file HOLIDAY.ZIP (5) is absent"),
                    Err(b"Failed to decode completely HOLIDAY.ZIP")])))
    Cases.append(Case(
        "PostsFirstPartMissing", Input={"IN.UUE": Mailbox([Real[I - 1] for I in [2, 3, 4, 5]])},
        Expected={"HOLIDAY.ZIP": b"".join(Pieces[1:])},
        Stdout=Run([Err(b"Section 1 of file HOLIDAY.ZIP (5) is absent"),
                    Err(b"Failed to decode completely HOLIDAY.ZIP")])))
    Cases.append(Case(
        "PostsPartTwice", Input={"IN.UUE": Mailbox([Real[I - 1] for I in [2, 1, 2, 3, 4, 5]])},
        Expected={"HOLIDAY.ZIP": Holiday},
        Stdout=Run([Err(b"Duplicate section 2 of file HOLIDAY.ZIP"), Ok(b"HOLIDAY.ZIP", 5)])))
    # A whole run over an earlier, whole file of the name: the join replaces it; a partial one
    # never does.
    Cases.append(Case(
        "PostsPartialKeepsTheWholeFile",
        Input={"IN.UUE": Mailbox([Real[I - 1] for I in [1, 2, 4, 5]]), "HOLIDAY.ZIP": Holiday},
        Expected={"HOLIDA~1.ZIP": b"".join(Pieces[I - 1] for I in [1, 2, 4, 5])},
        Stdout=Run([Err(b"Section 3 of file HOLIDA~1.ZIP (5) is absent"),
                    Err(b"Failed to decode completely HOLIDA~1.ZIP")])))

    # With -n and a file of the name already there, a post's join gets "Can not create" and its
    # parts stay in their temporary files, part 1 too (its single-part output was dropped).
    Patterns = [b"????????.TMP", b"*????????.TMP", b"????????*.TMP", b"?*???????.TMP", b"??*??????.TMP"]
    Cases.append(Case(
        "PostsNoClobberKeepsTheParts", Args=[b"-n", b"IN.UUE"], Glob=True,
        Input={"IN.UUE": Mailbox(Real), "HOLIDAY.ZIP": b"an older file\n"},
        Expected=dict(zip(Patterns, Pieces)), Stdout=Run([Err(b"Can not create HOLIDAY.ZIP")])))

    # Another file of the same name with another total is another file: both join, the later
    # one under the next free numbered name, as every second file of a name in a run.
    Other = Payload(400, 45 * 9)
    Three, _ = Posted(b"holiday.zip", Other, 3, lambda N, M: b"holiday.zip (%d/%d)" % (N, M))
    Cases.append(Case(
        "PostsOtherTotalMixedIn",
        Input={"IN.UUE": Mailbox([Real[0], Three[1], Real[1], Real[2], Three[0], Real[3], Real[4], Three[2]])},
        Expected={"HOLIDAY.ZIP": Holiday, "HOLIDA~1.ZIP": Other},
        Stdout=Run([Ok(b"HOLIDAY.ZIP", 5), Ok(b"HOLIDA~1.ZIP", 3)])))
    # The same post made twice, in whole: the second is joined too, not a run of duplicates.
    Cases.append(Case(
        "PostsSameNamePostedTwice",
        Input={"IN.UUE": Mailbox(Real + [Real[I - 1] for I in [3, 1, 2, 5, 4]])},
        Expected={"HOLIDAY.ZIP": Holiday, "HOLIDA~1.ZIP": Holiday},
        Stdout=Run([Ok(b"HOLIDAY.ZIP", 5), Ok(b"HOLIDA~1.ZIP", 5)])))

    # One file per article, given in the shell's order: part1, part10, part11, part12, part2, ...
    Twelve = Payload(401, 45 * 35 + 17)
    Articles, _ = Posted(b"twelve.bin", Twelve, 12, lambda N, M: b"\"twelve.bin\" yEnc-free (%02d/%02d)" % (N, M))
    Names = sorted(b"part%d.uue" % N for N in range(1, 13))
    Cases.append(Case(
        "PostsOneFilePerArticle",
        Input={"part%d.uue" % N: Articles[N - 1] for N in range(1, 13)}, Args=Names,
        Expected={"TWELVE.BIN": Twelve}, Stdout=Run([Ok(b"TWELVE.BIN", 12)])))

    # The last part holds only the file's short last line, its terminator and "end".
    Short = Payload(409, 45 * 12 + 20)
    Last, LastPieces = Posted(b"short.bin", Short, 4, lambda N, M: b"short.bin (%d/%d)" % (N, M))
    assert LastPieces[3] == Short[45 * 12:]
    Cases.append(Case(
        "PostsLastPartOneShortLine", Input={"IN.UUE": Mailbox([Last[3], Last[1], Last[0], Last[2]])},
        Expected={"SHORT.BIN": Short}, Stdout=Run([Ok(b"SHORT.BIN", 4)])))

    # Posts among messages that hold single-part encodings and sectioned files.
    Pic, Note = Payload(402, 45 * 8), Payload(403, 300)
    Posts, _ = Posted(b"pic.jpg", Pic, 4, lambda N, M: b"Re: pic.jpg - part %d of %d" % (N, M))
    Secs, _ = MultiPart(b"doc.zip", Payload(404, 45 * 4), 2)
    Cases.append(Case(
        "PostsInAMailbox",
        Input={"IN.UUE": Mailbox([b"Subject: notes\n\n" + b"\n".join(SinglePart(b"note.txt", Note)) + b"\n",
                                  Posts[2], b"Subject: doc (1/2)\n\n" + b"\n".join(Secs[0]) + b"\n", Posts[0],
                                  Posts[3], b"Subject: doc (2/2)\n\n" + b"\n".join(Secs[1]) + b"\n", Posts[1]])},
        Expected={"NOTE.TXT": Note, "DOC.ZIP": Payload(404, 45 * 4), "PIC.JPG": Pic},
        Stdout=Run([Ok(b"NOTE.TXT"), Ok(b"DOC.ZIP", 2), Ok(b"PIC.JPG", 4)])))

    # Three whole files posted as a series, each with its begin line, terminator and "end":
    # three single-part files; and a date in a Subject over a whole encoding.
    Series = [Payload(405 + N, 200 + N) for N in range(3)]
    Cases.append(Case(
        "PostsSeriesOfWholeFiles",
        Input={"IN.UUE": Mailbox([b"Subject: shot%d.jpg (%d/3)\n\n" % (N + 1, N + 1)
                                  + b"\n".join(SinglePart(b"shot%d.jpg" % (N + 1), Series[N])) + b"\n"
                                  for N in range(3)]
                                 + [b"Subject: photos from 10/12\n\n" + b"\n".join(SinglePart(b"dated.jpg", Series[0])) + b"\n"])},
        Expected={"SHOT1.JPG": Series[0], "SHOT2.JPG": Series[1], "SHOT3.JPG": Series[2], "DATED.JPG": Series[0]},
        Stdout=Run([Ok(b"SHOT1.JPG"), Ok(b"SHOT2.JPG"), Ok(b"SHOT3.JPG"), Ok(b"DATED.JPG")])))

    # An article that carries its own section header is read by that header.
    Header, _ = MultiPart(b"real.bin", Payload(408, 45 * 6), 2)
    Cases.append(Case(
        "PostsSectionHeaderWins",
        Input={"IN.UUE": Mailbox([b"Subject: fake.bin (2/7)\n\n" + b"\n".join(Header[1]) + b"\n",
                                  b"Subject: fake.bin (1/7)\n\n" + b"\n".join(Header[0]) + b"\n"])},
        Expected={"REAL.BIN": Payload(408, 45 * 6)}, Stdout=Run([Ok(b"REAL.BIN", 2)])))

    # Prose under a Subject with a fraction, a ruled line in it: nothing at all.
    Cases.append(Case(
        "PostsDateOverProse",
        Input={"IN.UUE": Mailbox([b"Subject: Re: meeting 10/12\n\nSee you then.\n" + b"-" * 20
                                  + b"\nA. Person\n"])},
        Stdout=Run([]), Stderr=NothingFound(b"IN.UUE")))
    return Cases


def ExampleCases():
    """The examples and recipes of the README and the manual page, run as they are written."""
    Cases = []
    Real = NumberedOnly()
    Pieces = [PartBytes(M) for M in Real]
    # "uuvorn -q spool": parts 1, 2, 4 and 5 of holiday.zip, shuffled.
    Cases.append(Case(
        "ExampleSpoolQuiet", Args=[b"-q", b"spool"], Input={"spool": Mailbox([Real[I - 1] for I in [4, 1, 5, 2]])},
        Expected={"HOLIDAY.ZIP": b"".join(Pieces[I - 1] for I in [1, 2, 4, 5])},
        Stdout=Quiet([Err(b"Section 3 of file HOLIDAY.ZIP (5) is absent"),
                      Err(b"Failed to decode completely HOLIDAY.ZIP")])))
    # The README's report of that spool, and its recipe for checking an archive.
    def ReportLine(Name, InputName, Form, Size, Found, Missing, Checks, Status):
        Text = json.dumps({"name": Name, "input_name": InputName, "form": Form, "size": Size,
                           "parts_found": Found, "parts_missing": Missing,
                           "checks": [{"check": C, "result": R} for C, R in Checks], "status": Status},
                          separators=(",", ":"))
        return Text.encode() + b"\n"

    def Summary(Files, Whole, Incomplete, Failed, Exit):
        return json.dumps({"summary": True, "files": Files, "whole": Whole, "incomplete": Incomplete,
                           "failed": Failed, "exit_status": Exit}, separators=(",", ":")).encode() + b"\n"
    Partial = b"".join(Pieces[I - 1] for I in [1, 2, 4, 5])
    Cases.append(Case(
        "ExampleSpoolReport", Args=[b"-q", b"--report=-", b"spool"],
        Input={"spool": Mailbox([Real[I - 1] for I in [4, 1, 5, 2]])}, Expected={"HOLIDAY.ZIP": Partial}, Exit=1,
        StdoutBytes=ReportLine("HOLIDAY.ZIP", "holiday.zip", "numbered-posts", len(Partial), 4, [3],
                               [("terminator", "ok")], "incomplete") + Summary(1, 0, 1, 0, 1),
        Stderr=Quiet([Err(b"Section 3 of file HOLIDAY.ZIP (5) is absent"),
                      Err(b"Failed to decode completely HOLIDAY.ZIP")])))
    Kept = Payload(524, 700)
    Sections, _ = MultiPart(b"disk2.img", Kept, 3)
    Checked = Join(SinglePart(b"disk1.img", Kept) + Flat(Sections, [3, 1, 2]))
    Cases.append(Case(
        "ExampleCheckAnArchive", Args=[b"-t", b"--report=check.jsonl", b"archive.uue"],
        Input={"archive.uue": Checked, "DISK1.IMG": b"an older disk1\n", "tmp": FOLDER},
        Env=[b"LC_ALL=C", b"TMPDIR=tmp"],
        Expected={"check.jsonl": ReportLine("DISK1.IMG", "disk1.img", "single-part", len(Kept), 1, [],
                                            [("terminator", "ok")], "whole")
                  + ReportLine("DISK2.IMG", "disk2.img", "sections", len(Kept), 3, [],
                               [("terminator", "ok"), ("section-checksum", "ok"), ("section-size", "ok")], "whole")
                  + Summary(2, 2, 0, 0, 0)},
        Stdout=Run([Ok(b"DISK1.IMG"), Ok(b"DISK2.IMG", 3)])))
    # "zcat archive.uue.gz | uuvorn -d out", and the manual's form with "-".
    Archive = Payload(520, 4000)
    Piped = Join(SinglePart(b"archive.tar", Archive), b"\n")
    for Name, Args in (("ExampleZcatIntoAFolder", [b"-d", b"out"]), ("ExampleZcatIntoAFolderDash", [b"-d", b"out", b"-"])):
        Cases.append(Case(
            Name, Args=Args, StdinPipe=Piped, Input={"out": FOLDER},
            Expected={"out/.keep": b"", "out/ARCHIVE.TAR": Archive}, Stdout=Run([Ok(b"ARCHIVE.TAR")])))
    # "uuvorn -qln ~/mail/inbox": quiet, long names, existing files kept.
    Kept, Photo, Letter = b"mine, not the mail's\n", Payload(521, 2000), Payload(522, 300)
    Inbox = Mailbox([b"Subject: holiday photo\n\n" + Join(SinglePart(b"Holiday Photo.jpg", Photo), b"\n"),
                     b"Subject: the letter again\n\n" + Join(SinglePart(b"letter.txt", Letter), b"\n")])
    Cases.append(Case(
        "ExampleMailboxQuietLongNoClobber", Args=[b"-qln", b"inbox"], Input={"inbox": Inbox, "letter.txt": Kept},
        Expected={"Holiday Photo.jpg": Photo}, Stdout=Quiet([Err(b"Can not create letter.txt")])))
    # A begin line's path and long name: reduced to an upper-case 8.3 name, kept whole by -l.
    Tarball = Payload(523, 500)
    Long = Join(SinglePart(b"c:\\tmp\\Long_Name.tar.gz", Tarball))
    # Names of the program's own temporary entries are never an output's.
    Cases.append(Case(
        "ExampleOwnEntryNameRefused", Args=[b"-l", b"IN.UUE"],
        Input={"IN.UUE": Join(SinglePart(b".uuvorn-00000001.part", Tarball) + SinglePart(b"fine.bin", Tarball))},
        Expected={"fine.bin": Tarball},
        Stdout=Run([Err(b"Can not create .uuvorn-00000001.part"), b" \xfe fine.bin"])))
    Cases.append(Case(
        "ExampleNameReducedTo83", Input={"IN.UUE": Long}, Expected={"LONG_NAM.TAR": Tarball},
        Stdout=Run([Ok(b"LONG_NAM.TAR")])))
    Cases.append(Case(
        "ExampleNameKeptWithLongNames", Args=[b"-l", b"IN.UUE"], Input={"IN.UUE": Long},
        Expected={"Long_Name.tar.gz": Tarball}, Stdout=Run([b" \xfe Long_Name.tar.gz"])))
    # A folder of saved posts, one article per file: "uuvorn saved/*", as the shell expands it.
    Saved = {"saved/%s.eml" % Name: Real[N - 1] for N, Name in ((3, "c"), (1, "a"), (5, "e"), (2, "b"), (4, "d"))}
    Cases.append(Case(
        "ExampleFolderOfSavedPosts", Args=[b"saved/%s.eml" % C for C in (b"a", b"b", b"c", b"d", b"e")],
        Input=Saved, Expected={"HOLIDAY.ZIP": b"".join(Pieces)}, Stdout=Run([Ok(b"HOLIDAY.ZIP", 5)])))
    return Cases


def TestModeCases():
    """-t against the same run without it: the same console and exit status, and the folder
    exactly as before, with a private folder made in TMPDIR (here tmp/, inside the scratch
    folder, so a private folder left behind is a stray entry). Each scenario is written twice
    from one set of expectations: the real run's files, and the test run's untouched folder."""
    Cases = []
    Old, Notes = b"the notes of last year\n", Payload(500, 300)
    Data = Payload(501, 45 * 9)
    SD, PD = MultiPart(b"data.zip", Data, 3)
    R23, R24 = Payload(502, 120), Payload(503, 130)
    Input = {"IN.UUE": Join(SinglePart(b"notes.txt", Notes) + Flat(SD, [1, 3])
                            + SinglePart(b"report-2023-final.txt", R23) + SinglePart(b"report-2024-final.txt", R24)
                            + SinglePart(b"cut.bin", Notes)[:-3]),
             "NOTES.TXT": Old, "DATA.ZIP": Old, "CUT.BIN": Old}
    # The join of a file with a section absent comes at the end of the input.
    Lines = [Ok(b"NOTES.TXT"), Ok(b"REPORT-2.TXT"), Ok(b"REPORT~1.TXT"), NotTerminated(b"CUT~1.BIN"),
             Err(b"Section 2 of file DATA~1.ZIP (3) is absent"), Err(b"Failed to decode completely DATA~1.ZIP")]
    RealFiles = {"NOTES.TXT": Notes, "DATA~1.ZIP": PD[0] + PD[2], "REPORT-2.TXT": R23, "REPORT~1.TXT": R24,
                 "CUT~1.BIN": Notes[:45 * 6]}
    for Name, Test in (("CliTestRealRunTwin", False), ("CliTestLeavesTheFolderAlone", True)):
        Cases.append(Case(
            Name, Args=([b"-t"] if Test else []) + [b"IN.UUE"], Input=dict(Input, tmp=FOLDER),
            Env=[b"LC_ALL=C", b"TMPDIR=tmp"], Expected={} if Test else RealFiles,
            Stdout=Run(Lines), Exit=1))
    # Under -n nothing is replaced, and the join that cannot be made keeps its temporary files:
    # a real run in the folder, a test run in the private folder, removed with it.
    NoClobberInput = {"IN.UUE": Join(SinglePart(b"notes.txt", Notes) + Flat(SD, [1, 3])), "NOTES.TXT": Old,
                      "DATA.ZIP": Old}
    Cases.append(Case(
        "CliNoClobberKeepsTheSections", Args=[b"-n", b"IN.UUE"], Input=NoClobberInput, Glob=True,
        Expected={TMP: PD[0], b"????????*.TMP": PD[2]},
        Stdout=Run([Err(b"Can not create NOTES.TXT"), Err(b"Can not create DATA.ZIP")]), Exit=1))
    NoClobber = [Err(b"Can not create NOTES.TXT"), Err(b"Can not create DATA.ZIP")]
    Cases.append(Case(
        "CliTestNoClobber", Args=[b"-tn", b"IN.UUE"],
        Input={"IN.UUE": Join(SinglePart(b"notes.txt", Notes) + Flat(SD, [1, 3])), "NOTES.TXT": Old,
               "DATA.ZIP": Old, "tmp": FOLDER},
        Env=[b"LC_ALL=C", b"TMPDIR=tmp"], Stdout=Run(NoClobber), Exit=1))
    # With -c the bytes still go to standard output, a joined file's too.
    Cases.append(Case(
        "CliTestToStandardOutput", Args=[b"-t", b"-c", b"-q", b"IN.UUE"],
        Input={"IN.UUE": Join(SinglePart(b"notes.txt", Notes) + Flat(SD, [2, 1, 3])), "NOTES.TXT": Old,
               "tmp": FOLDER},
        Env=[b"LC_ALL=C", b"TMPDIR=tmp"], StdoutBytes=Notes + Data, Exit=0))
    return Cases


def Main():
    CheckBsdSumAgainstCoreutils()
    if os.path.isdir(CASES):
        shutil.rmtree(CASES)
    os.makedirs(CASES)
    Cases = ShellCases() + SingleCases() + MultiCases() + CommandLineCases() + BlankCases() + EndingCases() + IndentCases() + PostCases()
    Cases += NumberCases() + NameCases() + TestModeCases() + ExampleCases()
    Cases += form_cases.FormCases(sys.modules[__name__])
    Cases += meet_cases.MeetCases(sys.modules[__name__])
    Cases += line_cases.LineCases(sys.modules[__name__])
    assert len({C.Name for C in Cases}) == len(Cases)
    for C in Cases:
        WriteCase(C)
    print("wrote %d cases to %s" % (len(Cases), CASES))


if __name__ == "__main__":
    Main()
