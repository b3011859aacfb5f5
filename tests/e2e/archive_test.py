#!/usr/bin/env python3
"""Inputs that are compressed streams or archives: made at test time by the real tools (gzip,
bzip2, xz, lzip, zstd, lz4, compress, zip, tar, 7z, cpio, ar), holding mailboxes and spools of
every form, whose files are joined across entries and archives; damaged, cut and encrypted
archives; bombs, bounded in memory (the child's peak resident size from wait4).

Run by ctest with the binary as its argument (POSIX builds only). The expected bytes are the
payloads the encoders were given, never the decoder's output."""

import base64
import binascii
import os
import pty
import re
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import tty
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from make_cases import Join, MultiPart, Payload, Posted, SinglePart, Flat  # noqa: E402
from form_cases import (Attach, BinHexFixture, Mail, NewMessage, XxEncode, YencParts,  # noqa: E402
                        YencSingle)

BINARY = os.environ.get("UUVORN_BINARY", "")
ENV = {"LC_ALL": "C", "PATH": "/usr/bin:/bin"}
FROM = b"From poster@example.org Sat Jan  2 10:00:00 2027\n"


def Run(Folder, Arguments, Input=None, Timeout=300):
    """Runs the program; returns its result and its peak resident size in KiB."""
    Process = subprocess.Popen([BINARY] + Arguments, cwd=Folder, env=ENV, stdin=subprocess.PIPE
                               if Input is not None else subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    Out, Err = Process.communicate(Input, timeout=Timeout)
    # The child has been waited for by communicate: its usage is in RUSAGE_CHILDREN only as a
    # maximum over all children, so each measured run goes through Measure instead.
    return subprocess.CompletedProcess(Process.args, Process.returncode, Out, Err)


def Measure(Folder, Arguments, Timeout=300):
    """Runs the program with its output thrown away; returns (exit status, peak RSS in KiB)."""
    with open(os.devnull, "wb") as Null:
        Process = subprocess.Popen([BINARY] + Arguments, cwd=Folder, env=ENV, stdin=subprocess.DEVNULL,
                                   stdout=Null, stderr=Null)
        try:
            _, Status, Usage = os.wait4(Process.pid, 0)
        except BaseException:
            Process.kill()
            raise
        Process.returncode = os.waitstatus_to_exitcode(Status)
    return Process.returncode, Usage.ru_maxrss


def Tool(Folder, *Command, Input=None):
    subprocess.run(list(Command), cwd=Folder, input=Input, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env=dict(ENV, HOME=Folder))


def Write(Path, Bytes):
    os.makedirs(os.path.dirname(Path) or ".", exist_ok=True)
    with open(Path, "wb") as Out:
        Out.write(Bytes)


def ReadBytes(Path):
    with open(Path, "rb") as In:
        return In.read()


def Message(Subject, Body, Ending=b"\n"):
    """An article as a mailer leaves it: headers, prose, a quoted reply, the body, a signature."""
    Lines = [b"From: Poster <poster@example.org>", b"Newsgroups: alt.binaries.test",
             b"Subject: " + Subject, b"Message-ID: <%08x@example.org>" % zlib.crc32(Subject), b"",
             b"Alice wrote:", b"> could you send it again?", b"", b"Here it is, as asked.", b""]
    Lines += Body + [b"", b"-- ", b"Poster, somewhere"]
    return Join(Lines, Ending) + Ending


def MailboxOf(Articles):
    return b"".join(FROM + A + b"\n" for A in Articles)


def Base64File(Name, Data):
    """begin-base64, from its definition: 57 bytes a line, then ====."""
    return ([b"begin-base64 644 " + Name] + [base64.b64encode(Data[I:I + 57]) for I in range(0, len(Data), 57)]
            + [b"===="])


def MimeMessage(Subject, Data, Name):
    M = NewMessage(Subject, "The file is attached.\n\n-- \nPoster\n")
    Attach(M, Data, Name)
    return Mail(M)


# The payloads, and what each form carries.
NOTES, REPORT, CLIP, TOOL, B64, BIG, HOLIDAY, MOVIE, SPLIT = (Payload(700 + I, S) for I, S in enumerate(
    (2000, 5000, 3000, 1500, 1000, 45 * 60, 45 * 30, 9000, 7000)))
BINHEX_TEXT = BinHexFixture("text.txt")

# Every form in one mailbox, CR LF in one of its articles.
EVERY_FORM = MailboxOf([
    Message(b"notes", SinglePart(b"notes.txt", NOTES), Ending=b"\r\n"),
    MimeMessage("the report", REPORT, "report.pdf"),
    Message(b"clip", YencSingle(b"clip.bin", CLIP)),
    Message(b"the tool", XxEncode(b"tool.dat", TOOL)),
    Message(b"base64", Base64File(b"b64.bin", B64)),
    Message(b"a mac file", BinHexFixture("text.hqx").rstrip(b"\n").split(b"\n")),
])
EVERY_FORM_FILES = {"NOTES.TXT": NOTES, "REPORT.PDF": REPORT, "CLIP.BIN": CLIP, "TOOL.DAT": TOOL,
                    "B64.BIN": B64, "TEXT.TXT": BINHEX_TEXT}

# A UU file cut into two pieces at a line end, as split -l cuts it, the first ended by a Ctrl-Z
# (which ends only the input that holds it).
_CUT = SinglePart(b"cut.bin", NOTES)
CUT_PIECES = (Join(_CUT[:6], b"\n") + b"\n\x1a", Join(_CUT[6:], b"\n"))

# Files that come in pieces, the pieces spread over entries and archives.
SECTIONS, _ = MultiPart(b"big.bin", BIG, 3)
POSTS, _ = Posted(b"holiday.zip", HOLIDAY, 3, lambda N, M: b"holiday.zip (%d/%d)" % (N, M))
YPARTS = YencParts(b"movie.bin", MOVIE, 2)
_INNER = MimeMessage("split", SPLIT, "split.bin").split(b"\n")
_THIRD = len(_INNER) // 3
_FRAGMENTS = [_INNER[:_THIRD], _INNER[_THIRD:2 * _THIRD], _INNER[2 * _THIRD:]]


def Partial(N):
    Total = b"; total=3" if N == 3 else b""
    return (b"From: a@example.org\nSubject: split message\nMIME-Version: 1.0\n"
            b"Content-Type: message/partial; id=\"part.7@example.org\"; number=%d%s\n\n" % (N, Total)
            + b"\n".join(_FRAGMENTS[N - 1]).rstrip(b"\n") + b"\n")


def Section(N):
    return MailboxOf([Message(b"big.bin, section %d" % N, Flat(SECTIONS, [N]))])


JOINED_FILES = {"BIG.BIN": BIG, "HOLIDAY.ZIP": HOLIDAY, "MOVIE.BIN": MOVIE, "SPLIT.BIN": SPLIT}


def Iso9660(Files):
    """An ISO 9660 image of Files (name, bytes) in its root, written from the standard
    (ECMA-119): 16 empty sectors, the primary volume descriptor, the set terminator, the two
    path tables, the root directory, the files. No tool of Debian's writes one here."""
    Sector = 2048

    def Both16(V):
        return struct.pack("<H", V) + struct.pack(">H", V)

    def Both32(V):
        return struct.pack("<I", V) + struct.pack(">I", V)

    def Record(Name, Extent, Length, Flags):
        Body = (b"\0" + Both32(Extent) + Both32(Length) + bytes([127, 1, 2, 10, 0, 0, 0, Flags, 0, 0]) + Both16(1)
                + bytes([len(Name)]) + Name)
        Body += b"\0" * ((1 + len(Body)) % 2)
        return bytes([1 + len(Body)]) + Body

    def Sectors(Data):
        return max(1, -(-len(Data) // Sector))
    Root, Extents, At = 20, [], 21
    for _, Data in Files:
        Extents.append(At)
        At += Sectors(Data)
    Entries = b"".join(Record(Name, E, len(Data), 0) for (Name, Data), E in zip(Files, Extents))
    Directory = (Record(b"\0", Root, Sector, 2) + Record(b"\1", Root, Sector, 2) + Entries).ljust(Sector, b"\0")
    Date = b"2027010210000000\0"
    Primary = (b"\1CD001\1\0" + b" " * 32 + b"ARCHIVE".ljust(32) + bytes(8) + Both32(At) + bytes(32) + Both16(1)
               + Both16(1) + Both16(Sector) + Both32(10) + struct.pack("<I", 18) + bytes(4) + struct.pack(">I", 19)
               + bytes(4) + Record(b"\0", Root, Sector, 2) + b" " * (4 * 128 + 3 * 37) + Date * 4 + b"\1\0")
    Terminator = b"\xffCD001\1"
    Little = b"\1\0" + struct.pack("<I", Root) + struct.pack("<H", 1) + b"\0\0"
    Big = b"\1\0" + struct.pack(">I", Root) + struct.pack(">H", 1) + b"\0\0"
    Image = bytes(16 * Sector) + b"".join(Part.ljust(Sector, b"\0") for Part in (Primary, Terminator, Little, Big))
    Image += Directory + b"".join(Data.ljust(Sectors(Data) * Sector, b"\0") for _, Data in Files)
    assert len(Image) == At * Sector
    return Image


def Scratch(Test):
    Folder = tempfile.mkdtemp(prefix="uuvorn-archive-")
    Test.addCleanup(shutil.rmtree, Folder, True)
    return Folder


def Files(Folder, Skip=()):
    return {N: ReadBytes(os.path.join(Folder, N)) for N in os.listdir(Folder)
            if os.path.isfile(os.path.join(Folder, N)) and N not in Skip}


class EveryToolEveryForm(unittest.TestCase):
    """The mailbox of every form, packed by each tool, decodes to every file, by content (the
    names give no hint: all are called box.dat)."""

    def Pack(self, Folder, Form):
        """box.dat: the mailbox packed by the tool; an archive also holds, after it, a UU file
        cut at a line end into two entries, the first ended by a Ctrl-Z, which decodes only when
        the entries are read as inputs (read raw, the Ctrl-Z would end the whole archive)."""
        Src = os.path.join(Folder, "src")
        Write(os.path.join(Src, "box.mbox"), EVERY_FORM)
        Write(os.path.join(Src, "1.txt"), CUT_PIECES[0])
        Write(os.path.join(Src, "2.txt"), CUT_PIECES[1])
        Names = ["box.mbox", "1.txt", "2.txt"]
        Out = os.path.join(Folder, "box.dat")
        Packed = os.path.join(Folder, "packed")
        Plain = os.path.join(Src, "box.mbox")
        Streams = {"gzip": ["gzip", "-c"], "bzip2": ["bzip2", "-c"], "xz": ["xz", "-c"], "lzip": ["lzip", "-c"],
                   "zstd": ["zstd", "-q", "-c"], "lz4": ["lz4", "-q", "-c"], "compress": ["compress", "-c"]}
        if Form in Streams:
            Write(Out, subprocess.run(Streams[Form] + [Plain], check=True, capture_output=True).stdout)
        elif Form == "zip":
            Tool(Src, "zip", "-q", Packed + ".zip", *Names)
            os.rename(Packed + ".zip", Out)
        elif Form.startswith("tar"):
            Flag = {"tar": "", "tar.gz": "z", "tar.bz2": "j", "tar.xz": "J"}.get(Form)
            Command = ["tar", "-c" + (Flag or "") + "f", Out] + Names
            if Form == "tar.zst":
                Command = ["tar", "--zstd", "-cf", Out] + Names
            Tool(Src, *Command)
        elif Form == "7z":
            Tool(Src, "7z", "a", "-bd", Packed + ".7z", *Names)
            os.rename(Packed + ".7z", Out)
        elif Form.startswith("cpio"):
            Tool(Src, "cpio", "-o", "-H", Form.split("-")[1], "-O", Out, Input="\n".join(Names).encode() + b"\n")
        elif Form == "ar":
            Tool(Src, "ar", "rc", Out, *Names)
        elif Form == "iso9660":
            Write(Out, Iso9660([(Name.upper().encode() + b";1", ReadBytes(os.path.join(Src, Name))) for Name in Names]))
            # Checked by 7z, a reader of its own, before uuvorn reads it.
            Listing = subprocess.run(["7z", "l", Out], capture_output=True, check=True).stdout
            self.assertIn(b"%d  BOX.MBOX" % len(EVERY_FORM), Listing)
        shutil.rmtree(Src)
        return EVERY_FORM_FILES if Form in Streams else dict(EVERY_FORM_FILES, **{"CUT.BIN": NOTES})

    def test_EachForm(self):
        for Form in ("gzip", "bzip2", "xz", "lzip", "zstd", "lz4", "compress", "zip", "tar", "tar.gz", "tar.bz2",
                     "tar.xz", "tar.zst", "7z", "cpio-newc", "cpio-odc", "cpio-bin", "ar", "iso9660"):
            with self.subTest(Form=Form):
                Folder = Scratch(self)
                Expected = self.Pack(Folder, Form)
                Result = Run(Folder, ["-q", "box.dat"])
                self.assertEqual((Result.returncode, Result.stdout, Result.stderr), (0, b"", b""))
                self.assertEqual(Files(Folder, {"box.dat"}), Expected)

    def test_StandardInput(self):
        # Streamed in through a pipe: zip read front to back, without its central directory.
        for Form in ("gzip", "zstd", "zip", "tar.xz"):
            with self.subTest(Form=Form):
                Folder = Scratch(self)
                Expected = self.Pack(Folder, Form)
                Result = Run(Folder, ["-q"], Input=ReadBytes(os.path.join(Folder, "box.dat")))
                self.assertEqual((Result.returncode, Result.stderr), (0, b""))
                self.assertEqual(Files(Folder, {"box.dat"}), Expected)

    def test_OptionsAsForAnyInput(self):
        Folder = Scratch(self)
        Expected = self.Pack(Folder, "zip")
        os.mkdir(os.path.join(Folder, "out"))
        # -t writes nothing; -c sends the bytes; -d puts the files in the folder.
        Result = Run(Folder, ["-q", "-t", "box.dat"])
        self.assertEqual((Result.returncode, Files(Folder)), (0, {"box.dat": ReadBytes(os.path.join(Folder, "box.dat"))}))
        Result = Run(Folder, ["-q", "-c", "box.dat"])
        self.assertEqual(Result.returncode, 0)
        self.assertEqual(Result.stdout, NOTES + REPORT + CLIP + TOOL + B64 + BINHEX_TEXT + NOTES)
        Result = Run(Folder, ["-q", "-d", "out", "box.dat"])
        self.assertEqual(Files(os.path.join(Folder, "out")), Expected)
        Result = Run(Folder, ["-q", "-t", "--report=-", "box.dat"])
        self.assertEqual(Result.stdout.count(b'"status":"whole"'), len(Expected))


class JoinedAcrossEntries(unittest.TestCase):
    """Sections, numbered posts, yEnc parts and message/partial pieces, each spread over entries
    of one archive and over archives of different kinds, with plain inputs among them."""

    def test_PiecesInManyArchives(self):
        Folder = Scratch(self)
        Src = os.path.join(Folder, "src")
        # A zip of two mailboxes: section 1 and 2; posts 3 and 1.
        Write(os.path.join(Src, "a", "one.mbox"), Section(1) + MailboxOf([POSTS[2]]))
        Write(os.path.join(Src, "a", "two.mbox"), Section(2) + MailboxOf([POSTS[0]]))
        Tool(Src, "zip", "-q", "-r", "../spool.zip", "a")
        # A Maildir in a tar.xz, one article a file: section 3, post 2, yEnc part 2.
        Write(os.path.join(Src, "Maildir", "cur", "1.eml"), Message(b"big.bin, the end", Flat(SECTIONS, [3])))
        Write(os.path.join(Src, "Maildir", "cur", "2.eml"), POSTS[1])
        Write(os.path.join(Src, "Maildir", "new", "3.eml"), Message(b"movie 2/2", YPARTS[1]))
        Tool(Src, "tar", "-cJf", "../maildir.tar.xz", "Maildir")
        # yEnc part 1 in a 7z; the partial message's pieces in a zstd stream, a cpio and a plain
        # file.
        Write(os.path.join(Src, "movie.mbox"), MailboxOf([Message(b"movie 1/2", YPARTS[0])]))
        Tool(Src, "7z", "a", "-bd", "../movie.7z", "movie.mbox")
        Write(os.path.join(Src, "p3.mbox"), FROM + Partial(3))
        Tool(Src, "zstd", "-q", "-o", "../p3.mbox.zst", "p3.mbox")
        Write(os.path.join(Src, "p1.mbox"), FROM + Partial(1))
        Tool(Src, "cpio", "-o", "-H", "newc", "-O", "../p1.cpio", Input=b"p1.mbox\n")
        Write(os.path.join(Folder, "p2.mbox"), FROM + Partial(2))
        shutil.rmtree(Src)
        Inputs = ["spool.zip", "maildir.tar.xz", "movie.7z", "p3.mbox.zst", "p2.mbox", "p1.cpio"]
        Result = Run(Folder, ["-q"] + Inputs)
        self.assertEqual((Result.returncode, Result.stdout, Result.stderr), (0, b"", b""))
        self.assertEqual(Files(Folder, set(Inputs)), JOINED_FILES)

    def test_EntryEndsItsLastLineAsAnInputDoes(self):
        # A UU file cut inside a data line into two entries reads as the same two pieces given
        # as two plain inputs: the console, the exit status and the files are the same.
        Folder = Scratch(self)
        Src = os.path.join(Folder, "src")
        Lines = SinglePart(b"cut.bin", NOTES)
        Write(os.path.join(Src, "1.txt"), Join(Lines[:5], b"\n") + b"\n" + Lines[5][:30])
        Write(os.path.join(Src, "2.txt"), Lines[5][30:] + b"\n" + Join(Lines[6:], b"\n"))
        Tool(Src, "tar", "-cf", "../both.tar", "1.txt", "2.txt")
        Plain = Run(Src, ["1.txt", "2.txt"])
        Packed = Run(Folder, ["both.tar"])
        self.assertEqual((Packed.returncode, Packed.stdout, Packed.stderr), (Plain.returncode, Plain.stdout, Plain.stderr))
        self.assertEqual(Files(Folder, {"both.tar"}), Files(Src, {"1.txt", "2.txt"}))
        self.assertTrue(Files(Folder, {"both.tar"}))


class Damaged(unittest.TestCase):
    """Damage is told on standard error in the library's words, with exit status 1; what was
    decoded before it is kept."""

    def Big(self, Folder):
        # Two files, then enough prose that the damage falls well after them.
        Prose = [b"line %d of a long discussion that goes on and on" % I for I in range(60000)]
        Box = MailboxOf([Message(b"notes", SinglePart(b"notes.txt", NOTES)),
                         Message(b"report", SinglePart(b"report.pdf", REPORT)),
                         Message(b"talk", Prose), Message(b"late", SinglePart(b"late.bin", CLIP))])
        Write(os.path.join(Folder, "src", "box.mbox"), Box)
        return os.path.join(Folder, "src", "box.mbox")

    def test_CutStreams(self):
        for Form, Command in (("gz", ["gzip", "-c"]), ("xz", ["xz", "-c"]), ("zst", ["zstd", "-q", "-c"]),
                              ("bz2", ["bzip2", "-c"])):
            with self.subTest(Form=Form):
                Folder = Scratch(self)
                Packed = subprocess.run(Command + [self.Big(Folder)], check=True, capture_output=True).stdout
                shutil.rmtree(os.path.join(Folder, "src"))
                Write(os.path.join(Folder, "box." + Form), Packed[:len(Packed) * 3 // 4])
                Result = Run(Folder, ["-q", "box." + Form])
                self.assertEqual(Result.returncode, 1)
                self.assertRegex(Result.stderr, rb"^uuvorn: box\." + Form.encode() + rb": \S.*\n$")
                self.assertEqual(Files(Folder, {"box." + Form}), {"NOTES.TXT": NOTES, "REPORT.PDF": REPORT})

    def test_DamagedGzip(self):
        # A changed byte in the deflated data: the CRC-32 of the member tells.
        Folder = Scratch(self)
        Packed = bytearray(subprocess.run(["gzip", "-c", self.Big(Folder)], check=True, capture_output=True).stdout)
        shutil.rmtree(os.path.join(Folder, "src"))
        Packed[len(Packed) * 3 // 4] ^= 0x55
        Write(os.path.join(Folder, "box.gz"), Packed)
        Result = Run(Folder, ["-q", "box.gz"])
        self.assertEqual(Result.returncode, 1)
        self.assertRegex(Result.stderr, rb"^uuvorn: box\.gz: \S.*\n$")
        self.assertEqual(Files(Folder, {"box.gz"})["NOTES.TXT"], NOTES)

    def test_DamagedZipEntry(self):
        # The second of three entries damaged (stored, so its CRC catches it): the first and the
        # third are read, the second is named in the problem line.
        Folder = Scratch(self)
        Src = os.path.join(Folder, "src")
        Write(os.path.join(Src, "a.mbox"), MailboxOf([Message(b"notes", SinglePart(b"notes.txt", NOTES))]))
        Write(os.path.join(Src, "b.mbox"), MailboxOf([Message(b"clip", SinglePart(b"clip.bin", CLIP))]))
        Write(os.path.join(Src, "c.mbox"), MailboxOf([Message(b"tool", SinglePart(b"tool.dat", TOOL))]))
        Tool(Src, "zip", "-q", "-0", "../box.zip", "a.mbox", "b.mbox", "c.mbox")
        shutil.rmtree(Src)
        Zip = bytearray(ReadBytes(os.path.join(Folder, "box.zip")))
        # A prose byte of b.mbox's article ("Here it is" becomes "Xere it is").
        At = Zip.index(b"Here it is", Zip.index(b"b.mbox"))
        Zip[At] = ord("X")
        Write(os.path.join(Folder, "box.zip"), Zip)
        Result = Run(Folder, ["-q", "box.zip"])
        self.assertEqual(Result.returncode, 1)
        self.assertRegex(Result.stderr, rb"^uuvorn: box\.zip:b\.mbox: \S.*\n$")
        self.assertEqual(Files(Folder, {"box.zip"}), {"NOTES.TXT": NOTES, "CLIP.BIN": CLIP, "TOOL.DAT": TOOL})

    def test_EncryptedEntrySkipped(self):
        Folder = Scratch(self)
        Src = os.path.join(Folder, "src")
        Write(os.path.join(Src, "secret.mbox"), MailboxOf([Message(b"clip", SinglePart(b"clip.bin", CLIP))]))
        Write(os.path.join(Src, "open.mbox"), MailboxOf([Message(b"notes", SinglePart(b"notes.txt", NOTES))]))
        Tool(Src, "zip", "-q", "-P", "secret", "../box.zip", "secret.mbox")
        Tool(Src, "zip", "-q", "../box.zip", "open.mbox")
        shutil.rmtree(Src)
        Result = Run(Folder, ["-q", "box.zip"])
        self.assertEqual((Result.returncode, Result.stderr), (1, b"uuvorn: box.zip:secret.mbox: encrypted entry, not read\n"))
        self.assertEqual(Files(Folder, {"box.zip"}), {"NOTES.TXT": NOTES})


class Safety(unittest.TestCase):
    """Names and links of entries never reach the disk; bombs cost time, not memory."""

    def test_EntryNamesAndLinks(self):
        Folder = Scratch(self)
        Src = os.path.join(Folder, "src")
        Outside = os.path.join(Folder, "outside.mbox")
        Write(Outside, MailboxOf([Message(b"secret", SinglePart(b"secret.bin", CLIP))]))
        Write(os.path.join(Src, "ok.mbox"), MailboxOf([Message(b"notes", SinglePart(b"notes.txt", NOTES))]))
        os.symlink(Outside, os.path.join(Src, "link.mbox"))
        os.mkdir(os.path.join(Src, "folder"))
        # An entry whose name climbs out of the folder, and one named as an output would be.
        Tool(Src, "tar", "-cf", "../box.tar", "-P", "ok.mbox", "link.mbox", "folder",
             "--transform=s,^ok.mbox,../../NOTES.TXT,")
        shutil.rmtree(Src)
        os.remove(Outside)
        Work = os.path.join(Folder, "work")
        os.mkdir(Work)
        os.rename(os.path.join(Folder, "box.tar"), os.path.join(Work, "box.tar"))
        Result = Run(Work, ["-q", "box.tar"])
        self.assertEqual((Result.returncode, Result.stderr), (0, b""))
        self.assertEqual(sorted(os.listdir(Folder)), ["work"])
        self.assertEqual(Files(Work, {"box.tar"}), {"NOTES.TXT": NOTES})

    def Baseline(self, Folder):
        Write(os.path.join(Folder, "small.mbox"), MailboxOf([Message(b"n", SinglePart(b"n.txt", NOTES))]))
        Status, Rss = Measure(Folder, ["-q", "-t", "small.mbox"])
        self.assertEqual(Status, 0)
        return Rss

    def test_GzipOfZeros(self):
        # 512 MiB of zeros in 8 gzip members of 64 MiB, between an article and one that holds
        # a file: half a MiB on disk, streamed through to the file at its end.
        Folder = Scratch(self)

        def Member(Data):
            Packer = zlib.compressobj(9, zlib.DEFLATED, 31)
            return Packer.compress(Data) + Packer.flush()
        Zeros = Member(bytes(64 << 20))
        Write(os.path.join(Folder, "zeros.gz"), Member(MailboxOf([Message(b"hello", [b"Zeros follow."])]))
              + Zeros * 8 + Member(b"\n" + MailboxOf([Message(b"notes", SinglePart(b"notes.txt", NOTES))])))
        Base = self.Baseline(Folder)
        Status, Rss = Measure(Folder, ["-q", "zeros.gz"])
        self.assertEqual(Status, 0)
        self.assertLess(Rss, Base + 16 * 1024, "peak RSS in KiB")
        self.assertEqual(Files(Folder, {"zeros.gz", "small.mbox"}), {"NOTES.TXT": NOTES})

    def test_NestedZips(self):
        # Twelve zips, one in the other, around 64 MiB of zeros: an entry that is an archive is
        # read as it is stored, not opened.
        Folder = Scratch(self)
        Write(os.path.join(Folder, "0"), bytes(64 << 20))
        for Level in range(1, 13):
            Tool(Folder, "zip", "-q", "-9", str(Level), str(Level - 1))
            os.rename(os.path.join(Folder, str(Level) + ".zip"), os.path.join(Folder, str(Level)))
            os.remove(os.path.join(Folder, str(Level - 1)))
        Base = self.Baseline(Folder)
        Status, Rss = Measure(Folder, ["-q", "12"])
        self.assertEqual(Status, 1)
        self.assertLess(Rss, Base + 16 * 1024, "peak RSS in KiB")
        self.assertEqual(sorted(os.listdir(Folder)), ["12", "small.mbox"])


class Progress(unittest.TestCase):
    """The status line counts an archive's bytes as they are on disk, as its size is: it never
    passes the total, however much the entries hold."""

    def test_CountedAsOnDisk(self):
        Folder = Scratch(self)
        Data = random.Random(1).randbytes(72 << 20)
        Text = b"begin 644 big.bin\n" + b"".join(binascii.b2a_uu(Data[I:I + 45]) for I in range(0, len(Data), 45))
        Write(os.path.join(Folder, "big.uue"), Text + b"`\nend\n")
        Tool(Folder, "zstd", "-q", "--rm", "big.uue")
        Total = os.path.getsize(os.path.join(Folder, "big.uue.zst")) >> 20
        self.assertGreater(Total, 64)
        Master, Slave = pty.openpty()
        tty.setraw(Slave)
        Process = subprocess.Popen([BINARY, "-t", "big.uue.zst"], cwd=Folder, env=ENV, stdout=subprocess.DEVNULL,
                                   stderr=Slave)
        os.close(Slave)
        Seen = b""
        while True:
            try:
                Got = os.read(Master, 65536)
            except OSError:  # the other end closed: EIO
                break
            if not Got:
                break
            Seen += Got
        Process.wait(timeout=300)
        os.close(Master)
        # A line past its total would show the bytes read alone, without "of".
        Shown = re.findall(rb"\r  (\d+) MiB( of (\d+) MiB)?", Seen)
        self.assertTrue(Shown, Seen[:200])
        for Read, _, Of in Shown:
            self.assertEqual(int(Of or -1), Total, Seen[:200])
            self.assertLessEqual(int(Read), Total)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else BINARY
    unittest.main()
