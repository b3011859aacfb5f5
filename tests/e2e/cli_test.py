#!/usr/bin/env python3
"""The command line where a case folder cannot say it: the report read back with Python's json
and held against the files on disk, -t killed by a signal in the middle of a slow input, -t
against file times, and the progress line on a pseudo-terminal.

Run by ctest with the binary as its argument (POSIX builds only); the inputs come from the
encoders of make_cases.py, never from the decoder's output."""

import json
import os
import pty
import signal
import subprocess
import sys
import tempfile
import time
import tty
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_cases import (DataLines, EntireLine, Flat, Join, Mailbox, MultiPart, Payload,  # noqa: E402
                        Posted, SinglePart)

BINARY = os.environ.get("UUVORN_BINARY", "")
ENV = {"LC_ALL": "C", "PATH": "/usr/bin:/bin"}


def Run(Folder, Arguments, Env=None, **Options):
    return subprocess.run([BINARY] + Arguments, cwd=Folder, env=dict(ENV, **(Env or {})),
                          capture_output=True, timeout=60, **Options)


def ReadBytes(Path):
    with open(Path, "rb") as In:
        return In.read()


def Lines(Text):
    return [json.loads(Line) for Line in Text.decode("utf-8").splitlines()]


def Snapshot(Folder):
    """Every entry below Folder with its bytes and modification time."""
    Seen = {}
    for Root, Dirs, Files in os.walk(Folder):
        for Name in Dirs + Files:
            Path = os.path.join(Root, Name)
            Info = os.lstat(Path)
            Bytes = ReadBytes(Path) if os.path.isfile(Path) else None
            Seen[os.path.relpath(Path, Folder)] = (Bytes, Info.st_mtime_ns)
    return Seen


# A mailbox with one file of each fate the report tells apart.
WHOLE, POSTED, HOLIDAY, CHECKED, WRONG = (Payload(600, 1000), Payload(601, 45 * 12), Payload(602, 45 * 10),
                                          Payload(603, 45 * 9 + 20), Payload(604, 45 * 6))
SECTIONS, _ = MultiPart(b"checked.bin", CHECKED, 3)
SECTIONS[2].append(EntireLine(CHECKED))
BAD, _ = MultiPart(b"wrong.bin", WRONG, 2)
BAD[1].append(EntireLine(WRONG, SumDelta=1))
POSTS, _ = Posted(b"posted.zip", POSTED, 3, lambda N, M: b"posted.zip (%d/%d)" % (N, M))
GAPPED, GAPPED_PIECES = Posted(b"holiday.zip", HOLIDAY, 5, lambda N, M: b"[ holiday.zip ] (%03d/%03d)" % (N, M))
MAILBOX = Mailbox([b"Subject: the notes\n\n" + Join(SinglePart(b"notes.txt", WHOLE), b"\n"),
                   POSTS[2], POSTS[0], POSTS[1],
                   b"Subject: checked\n\n" + Join(Flat(SECTIONS, [2, 1, 3]), b"\n"),
                   GAPPED[0], GAPPED[1], GAPPED[3], GAPPED[4],
                   b"Subject: a name that is no name\n\n" + Join(SinglePart(b"..", WHOLE), b"\n"),
                   b"Subject: wrong\n\n" + Join(Flat(BAD, [1, 2]), b"\n"),
                   b"Subject: nameless\n\n" + Join(DataLines(WHOLE) + [b"`", b"end"], b"\n"),
                   b"Subject: cut\n\n" + Join(SinglePart(b"cut.txt", WHOLE), b"\n")[:-12]])
# Name on disk: (input name, form, bytes on disk or None, parts found, parts missing, status).
EXPECTED = {
    "NOTES.TXT": ("notes.txt", "single-part", WHOLE, 1, [], "whole"),
    "POSTED.ZIP": ("posted.zip", "numbered-posts", POSTED, 3, [], "whole"),
    "CHECKED.BIN": ("checked.bin", "sections", CHECKED, 3, [], "whole"),
    "HOLIDAY.ZIP": ("holiday.zip", "numbered-posts", b"".join(GAPPED_PIECES[I] for I in (0, 1, 3, 4)), 4, [3],
                    "incomplete"),
    None: ("..", "single-part", None, 1, [], "failed"),
    "WRONG.BIN": ("wrong.bin", "sections", WRONG, 2, [], "failed"),
    "CUT.TXT": ("cut.txt", "single-part", None, 1, [], "incomplete"),  # its bytes up to the cut
    "UNKNOWN.001": (None, "single-part", WHOLE, 1, [], "whole"),
}


class Report(unittest.TestCase):
    def setUp(self):
        self.Folder = tempfile.mkdtemp(prefix="uuvorn-report-")
        with open(os.path.join(self.Folder, "mbox"), "wb") as Out:
            Out.write(MAILBOX)

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.Folder])

    def CheckRecords(self, Records, Status, OnDisk=True):
        Summary = Records[-1]
        Files = Records[:-1]
        self.assertEqual(Summary["summary"], True)
        self.assertEqual(Summary["exit_status"], Status)
        self.assertEqual(Summary["files"], len(Files))
        for Fate in ("whole", "incomplete", "failed"):
            self.assertEqual(Summary[Fate], sum(1 for R in Files if R["status"] == Fate), Fate)
        self.assertEqual(sorted(R["name"] or "" for R in Files), sorted(N or "" for N in EXPECTED))
        for R in Files:
            InputName, Form, Bytes, Found, Missing, Fate = EXPECTED[R["name"]]
            with self.subTest(R["name"]):
                self.assertEqual((R["input_name"], R["form"], R["parts_found"], R["parts_missing"], R["status"]),
                                 (InputName, Form, Found, Missing, Fate))
                Checks = {C["check"]: C["result"] for C in R["checks"]}
                if R["name"] is None:
                    self.assertEqual(R["size"], 0)
                    continue
                self.assertEqual(Checks["terminator"], "absent" if R["name"] == "CUT.TXT" else "ok")
                Path = os.path.join(self.Folder, R["name"])
                if OnDisk:
                    self.assertEqual(os.path.getsize(Path), R["size"])
                    if R["name"] != "CUT.TXT":
                        self.assertEqual(ReadBytes(Path), Bytes)
                else:
                    self.assertFalse(os.path.exists(Path))
                    self.assertEqual(R["size"], len(Bytes) if R["name"] != "CUT.TXT" else R["size"])
        Checked = {C["check"]: C["result"] for R in Files if R["name"] == "CHECKED.BIN" for C in R["checks"]}
        self.assertEqual(Checked, {"terminator": "ok", "section-checksum": "ok", "section-size": "ok",
                                   "size": "ok", "checksum": "ok"})
        Wrong = {C["check"]: C["result"] for R in Files if R["name"] == "WRONG.BIN" for C in R["checks"]}
        self.assertEqual((Wrong["size"], Wrong["checksum"]), ("ok", "mismatch"))

    def test_ReportOfAMailboxMatchesTheFilesOnDisk(self):
        Result = Run(self.Folder, ["--report=out.jsonl", "mbox"])
        self.assertEqual(Result.returncode, 1, Result.stdout)
        self.assertIn(b"Section 3 of file HOLIDAY.ZIP (5) is absent", Result.stdout)
        Records = Lines(ReadBytes(os.path.join(self.Folder, "out.jsonl")))
        self.CheckRecords(Records, 1)

    def test_ReportOnStandardOutputSendsTheConsoleToStandardError(self):
        Result = Run(self.Folder, ["-l", "--report=-", "mbox"])
        self.assertEqual(Result.returncode, 1)
        Records = Lines(Result.stdout)
        self.assertEqual(Records[-1]["files"], 8)
        self.assertIn(b"UU VORN", Result.stderr)
        self.assertIn(b" * Failed to decode completely holiday.zip", Result.stderr)

    def test_ReportToStandardOutputWithStdoutIsRefused(self):
        Result = Run(self.Folder, ["-c", "--report=-", "mbox"], stdin=subprocess.DEVNULL)
        self.assertEqual(Result.returncode, 2)
        self.assertEqual(Result.stderr, b"uuvorn: --report=- and -c cannot share standard output\n"
                                        b"uuvorn: try 'uuvorn --help' for more information\n")
        self.assertEqual(sorted(os.listdir(self.Folder)), ["mbox"])

    def test_ReportThatCannotBeOpenedIsAUsageError(self):
        Result = Run(self.Folder, ["--report=no/such/folder/r.jsonl", "mbox"])
        self.assertEqual(Result.returncode, 2)
        self.assertTrue(Result.stderr.startswith(b"uuvorn: no/such/folder/r.jsonl: "), Result.stderr)
        self.assertEqual(sorted(os.listdir(self.Folder)), ["mbox"])

    def test_AReportThatCannotBeWrittenWholeFailsTheRun(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full")
        Whole = os.path.join(self.Folder, "whole.uue")
        with open(Whole, "wb") as Out:
            Out.write(Join(SinglePart(b"fine.txt", WHOLE)))
        Result = Run(self.Folder, ["-q", "--report=/dev/full", "whole.uue"])
        self.assertEqual(Result.returncode, 1)
        self.assertEqual(Result.stderr, b"uuvorn: the report could not be written whole\n")
        self.assertEqual(ReadBytes(os.path.join(self.Folder, "FINE.TXT")), WHOLE)

    def test_ReportThatWouldReplaceAnInputIsRefused(self):
        Result = Run(self.Folder, ["--report=mbox", "-q", "mbox"])
        self.assertEqual(Result.returncode, 2)
        self.assertEqual(Result.stderr, b"uuvorn: mbox: the report would replace an input\n")
        self.assertEqual(ReadBytes(os.path.join(self.Folder, "mbox")), MAILBOX)
        self.assertEqual(sorted(os.listdir(self.Folder)), ["mbox"])

    def test_TestRunPrintsAndReportsWhatARealRunDoesAndTouchesNothing(self):
        # Files of the same names stand in the folder, with an old time: they must stay so.
        for Name in ("NOTES.TXT", "CHECKED.BIN", "HOLIDAY.ZIP"):
            Path = os.path.join(self.Folder, Name)
            with open(Path, "wb") as Out:
                Out.write(b"old " + Name.encode())
            os.utime(Path, ns=(1_000_000_000_000_000_000, 1_000_000_000_000_000_000))
        Private = tempfile.mkdtemp(prefix="uuvorn-tmpdir-")
        try:
            Before = Snapshot(self.Folder)
            Tested = Run(self.Folder, ["-t", "--report=-", "mbox"], Env={"TMPDIR": Private})
            self.assertEqual(Snapshot(self.Folder), Before)
            self.assertEqual(os.listdir(Private), [])
            Real = Run(self.Folder, ["--report=-", "mbox"])
        finally:
            os.rmdir(Private)
        self.assertEqual(Tested.returncode, Real.returncode)
        self.assertEqual(Tested.stderr, Real.stderr)
        # The partial HOLIDAY.ZIP may not replace the whole one of the folder in either run.
        self.assertIn(b"Failed to decode completely HOLIDA~1.ZIP", Tested.stderr)
        self.assertEqual(Tested.stdout, Real.stdout)


class ReportOfTheNewerForms(unittest.TestCase):
    """The report's line of each file of the forms beside UU, against the files on disk: a MIME
    attachment, a yEnc file in parts with a damaged byte, a BinHex file with a resource fork,
    an xx file cut short."""

    def test_EachFormHasItsLineItsChecksAndItsStatus(self):
        import form_cases as F
        Folder = tempfile.mkdtemp(prefix="uuvorn-report-forms-")
        self.addCleanup(subprocess.run, ["rm", "-rf", Folder])
        Attachment, Big = bytes(range(200)), bytes(range(256)) * 40
        Message = F.NewMessage("attached")
        F.Attach(Message, Attachment, "att.bin")
        Bad = bytearray(Big)
        Bad[5000] ^= 1
        Parts = F.YencParts(b"parts.bin", bytes(Bad), 3)
        Good = F.YencParts(b"parts.bin", Big, 3)
        Parts[1][-1], Parts[2][-1] = Good[1][-1], Good[2][-1]
        Xx = F.XxEncode(b"cut.bin", Big[:900])[:10]
        Text = (F.Mbox([F.Mail(Message)]) + b"\n".join(sum(Parts, [])) + b"\n"
                + F.BinHexFixture("both.hqx") + b"\n".join(Xx) + b"\n")
        with open(os.path.join(Folder, "in.txt"), "wb") as Out:
            Out.write(Text)
        Result = Run(Folder, ["--report=out.jsonl", "in.txt"])
        self.assertEqual(Result.returncode, 1, Result.stdout)
        Records = Lines(ReadBytes(os.path.join(Folder, "out.jsonl")))
        Files = {R["name"]: R for R in Records[:-1]}
        self.assertEqual(set(Files), {"ATT.BIN", "PARTS.BIN", "BOTH", "CUT.BIN"})
        Expected = {"ATT.BIN": ("mime", "whole", Attachment), "PARTS.BIN": ("yenc", "failed", bytes(Bad)),
                    "BOTH": ("binhex", "whole", F.BinHexFixture("small.bin")),
                    "CUT.BIN": ("xx", "incomplete", Big[:9 * 45])}
        for Name, (Form, Status, Bytes) in Expected.items():
            with self.subTest(Name):
                R = Files[Name]
                self.assertEqual((R["form"], R["status"]), (Form, Status))
                self.assertEqual(ReadBytes(os.path.join(Folder, Name)), Bytes)
                self.assertEqual(R["size"], len(Bytes))
        Checks = {C["check"]: C["result"] for C in Files["PARTS.BIN"]["checks"]}
        self.assertEqual((Checks["size"], Checks["crc32"]), ("ok", "mismatch"))
        self.assertEqual(Files["PARTS.BIN"]["parts_found"], 3)
        Summary = Records[-1]
        self.assertEqual((Summary["files"], Summary["whole"], Summary["incomplete"], Summary["failed"],
                          Summary["exit_status"]), (4, 2, 1, 1, 1))


    def test_AMessageInPartsThatFailsHasItsLine(self):
        import form_cases as F
        Folder = tempfile.mkdtemp(prefix="uuvorn-report-partial-")
        self.addCleanup(subprocess.run, ["rm", "-rf", Folder])
        Message = F.NewMessage("split")
        F.Attach(Message, bytes(range(256)) * 8, "split.bin")
        Whole = F.Mail(Message)
        Thirds = [Whole[:len(Whole) // 3], Whole[2 * len(Whole) // 3:]]
        Parts = [b"From: a@example.org\nSubject: split\nMIME-Version: 1.0\nContent-Type: message/partial; "
                 b"id=\"split@example.org\"; number=%d%s\n\n" % (N, b"; total=3" if N == 3 else b"") + T
                 for N, T in zip((1, 3), Thirds)]
        with open(os.path.join(Folder, "mbox"), "wb") as Out:
            Out.write(F.Mbox(Parts))
        Result = Run(Folder, ["--report=out.jsonl", "mbox"])
        self.assertEqual(Result.returncode, 1, Result.stdout)
        Records = Lines(ReadBytes(os.path.join(Folder, "out.jsonl")))
        self.assertEqual(len(Records), 2)
        R = Records[0]
        self.assertEqual((R["name"], R["input_name"], R["form"], R["status"], R["parts_found"], R["parts_missing"]),
                         (None, "split@example.org", "mime", "failed", 2, [2]))
        self.assertEqual((Records[-1]["files"], Records[-1]["failed"]), (1, 1))
        self.assertEqual(sorted(os.listdir(Folder)), ["mbox", "out.jsonl"])


class Inputs(unittest.TestCase):
    def test_AnInputThatCannotBeReadIsSaidOnStandardErrorAndTheRunGoesOn(self):
        # Linux opens /proc/self/mem for reading, and a read at its start fails.
        if not os.path.exists("/proc/self/mem"):
            self.skipTest("no /proc/self/mem")
        Folder = tempfile.mkdtemp(prefix="uuvorn-inputs-")
        try:
            with open(os.path.join(Folder, "good.uue"), "wb") as Out:
                Out.write(Join(SinglePart(b"good.txt", WHOLE)))
            Result = Run(Folder, ["/proc/self/mem", "good.uue"])
            self.assertEqual(Result.returncode, 1)
            self.assertEqual(Result.stderr, b"uuvorn: /proc/self/mem: Input/output error\n")
            self.assertIn(b" \xfe good     txt\n", Result.stdout)
            self.assertEqual(ReadBytes(os.path.join(Folder, "GOOD.TXT")), WHOLE)
        finally:
            subprocess.run(["rm", "-rf", Folder])


class VanishedSection(unittest.TestCase):
    def test_ASectionFileRemovedBeforeItsJoinIsAnInternalError(self):
        Folder = tempfile.mkdtemp(prefix="uuvorn-vanished-")
        Fifo = os.path.join(Folder, "slow")
        os.mkfifo(Fifo)
        Sections, Pieces = MultiPart(b"gone.bin", Payload(611, 45 * 300), 2)
        Prose = b"".join(b"line %d of a long letter that is no encoding\n" % N for N in range(30000))
        try:
            Process = subprocess.Popen([BINARY, "slow"], cwd=Folder, env=ENV, stdout=subprocess.PIPE)
            with open(Fifo, "wb", buffering=0) as Writer:
                Writer.write(Join(Sections[0], b"\n") + Prose)
                Deadline = time.time() + 20
                while time.time() < Deadline and not [N for N in os.listdir(Folder) if N.endswith(".TMP")]:
                    time.sleep(0.01)
                Temporary = [N for N in os.listdir(Folder) if N.endswith(".TMP")]
                self.assertEqual(len(Temporary), 1)
                os.remove(os.path.join(Folder, Temporary[0]))
                Writer.write(Join(Sections[1], b"\n"))
            Output, _ = Process.communicate(timeout=20)
            self.assertEqual(Process.returncode, 1)
            self.assertIn(b" * Internal error opening TMP file\n", Output)
            self.assertIn(b" * Failed to decode completely GONE.BIN\n", Output)
        finally:
            subprocess.run(["rm", "-rf", Folder])


class TestRunKilled(unittest.TestCase):
    """A run of -t that a signal ends while its input is still coming leaves no private folder."""

    def test_EachEndingSignalRemovesThePrivateFolder(self):
        for Signal in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal.Signals(Signal).name):
                self.RunKilled(Signal)

    def RunKilled(self, Signal):
        Folder = tempfile.mkdtemp(prefix="uuvorn-killed-")
        Private = os.path.join(Folder, "tmp")
        os.mkdir(Private)
        Fifo = os.path.join(Folder, "slow")
        os.mkfifo(Fifo)
        Sections, _ = MultiPart(b"slow.bin", Payload(610, 45 * 300), 3)
        # The reader waits for a whole block (1 MiB) or the end: prose after section 1 fills it.
        Prose = b"".join(b"line %d of a long letter that is no encoding\n" % N for N in range(30000))
        try:
            Process = subprocess.Popen([BINARY, "-t", "slow"], cwd=Folder, env=dict(ENV, TMPDIR=Private),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       start_new_session=True)
            with open(Fifo, "wb", buffering=0) as Writer:
                # Section 1 whole: its temporary file stands in the private folder, waiting.
                Writer.write(Join(Sections[0], b"\n") + Prose + Join(Sections[1][:5], b"\n"))
                Deadline = time.time() + 20
                while time.time() < Deadline:
                    Made = os.listdir(Private)
                    if Made and os.listdir(os.path.join(Private, Made[0])):
                        break
                    time.sleep(0.01)
                self.assertEqual(len(os.listdir(Private)), 1)
                self.assertNotEqual(os.listdir(os.path.join(Private, os.listdir(Private)[0])), [])
                Process.send_signal(Signal)
                self.assertEqual(Process.wait(timeout=20), -Signal)
            self.assertEqual(os.listdir(Private), [])
            self.assertEqual(sorted(os.listdir(Folder)), ["slow", "tmp"])
        finally:
            subprocess.run(["rm", "-rf", Folder])


def BigInput(Path, Files, Size):
    """Files single-part encodings of Size bytes each, written straight to Path."""
    Block = Payload(620, 45 * 1000)
    with open(Path, "wb") as Out:
        for N in range(Files):
            Data = Block * (Size // len(Block))
            Out.write(Join(SinglePart(b"big%d.bin" % N, Data), b"\n"))


class Progress(unittest.TestCase):
    """The status line: on a terminal for an input above 64 MiB, erased before every console
    line and at the end; never in a pipe, under -q or for a small input."""

    @classmethod
    def setUpClass(cls):
        cls.Folder = tempfile.mkdtemp(prefix="uuvorn-progress-")
        # Two files of 24.7 MiB decoded, 68 MiB of text: past the threshold by the sizes alone.
        BigInput(os.path.join(cls.Folder, "big.uue"), 2, 45 * 1000 * 576)
        assert os.path.getsize(os.path.join(cls.Folder, "big.uue")) > 64 << 20
        BigInput(os.path.join(cls.Folder, "small.uue"), 1, 45 * 1000)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["rm", "-rf", cls.Folder])

    def OnTerminal(self, Arguments, BothOnTerminal):
        """Runs with standard error (and with BothOnTerminal standard output) on a raw
        pseudo-terminal; returns what the terminal received and what the pipe did."""
        Master, Slave = pty.openpty()
        tty.setraw(Slave)
        Process = subprocess.Popen([BINARY, "-t"] + Arguments, cwd=self.Folder, env=ENV,
                                   stdout=Slave if BothOnTerminal else subprocess.PIPE, stderr=Slave)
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
        Piped = b""
        if Process.stdout:
            Piped = Process.stdout.read()
            Process.stdout.close()
        Process.wait(timeout=60)
        os.close(Master)
        self.assertEqual(Process.returncode, 0)
        return Seen, Piped

    def test_ShownOnATerminalAndErasedBeforeEveryLine(self):
        Seen, _ = self.OnTerminal(["big.uue"], True)
        Status = b"\r  "
        self.assertIn(Status, Seen)
        self.assertRegex(Seen, rb"\r  \d+ MiB of 68 MiB(  \d+ MiB/s)?  [012] files?\x1b\[K")
        # After every status line comes the next one or its erasure, never a console line.
        At = Seen.find(Status)
        while At >= 0:
            End = Seen.index(b"\x1b[K", At) + 3
            self.assertTrue(Seen.startswith(b"\r", End), Seen[At:End + 40])
            At = Seen.find(Status, End)
        self.assertTrue(Seen.endswith(b"\r\x1b[K") or Seen.rfind(b"\r\x1b[K") > Seen.rfind(Status))
        self.assertIn(b" \xfe big0     bin\n", Seen)
        self.assertIn(b" \xfe big1     bin\n", Seen)

    def test_OnlyStandardErrorCarriesIt(self):
        Seen, Piped = self.OnTerminal(["big.uue"], False)
        self.assertIn(b"\r  ", Seen)
        self.assertNotIn(b"\r", Piped)
        self.assertIn(b" \xfe big1     bin\n", Piped)

    def test_NeverInAPipeUnderQuietOrForASmallInput(self):
        Piped = Run(self.Folder, ["-t", "big.uue"])
        self.assertEqual(Piped.stderr, b"")
        Quiet, _ = self.OnTerminal(["-q", "big.uue"], True)
        self.assertEqual(Quiet, b"")
        Small, _ = self.OnTerminal(["small.uue"], True)
        self.assertNotIn(b"\r", Small)
        self.assertIn(b" \xfe big0     bin\n", Small)


if __name__ == "__main__":
    if len(sys.argv) > 1 and os.access(sys.argv[1], os.X_OK) and not os.path.isdir(sys.argv[1]):
        BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main()
