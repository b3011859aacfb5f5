#!/usr/bin/env python3
"""The command line where a case folder cannot say it: the report read back with Python's json
and held against the files on disk, -t killed by a signal in the middle of a slow input, -t
against file times, and the progress line on a pseudo-terminal.

Run by ctest with the binary as its argument (POSIX builds only); the inputs come from the
encoders of make_cases.py, never from the decoder's output."""

import json
import os
import pty
import re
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


SCHEMA_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "man", "uuvorn-report.schema.json")
with open(SCHEMA_PATH, "rb") as SchemaFile:
    SCHEMA = json.load(SchemaFile)


def SchemaErrors(Value, Schema, Where="$"):
    """The ways Value breaks Schema, for the keywords the report's schema uses (a small
    validator: the standard library has none)."""
    Errors = []
    Types = {"object": dict, "array": list, "string": str, "null": type(None), "boolean": bool}
    if "oneOf" in Schema:
        Matches = [S for S in Schema["oneOf"] if not SchemaErrors(Value, S, Where)]
        if len(Matches) != 1:
            Errors.append("%s: matches %d of the oneOf schemas" % (Where, len(Matches)))
    if "const" in Schema and (Value != Schema["const"] or type(Value) is not type(Schema["const"])):
        Errors.append("%s: %r is not %r" % (Where, Value, Schema["const"]))
    if "enum" in Schema and not any(Value == E and type(Value) is type(E) for E in Schema["enum"]):
        Errors.append("%s: %r not in %r" % (Where, Value, Schema["enum"]))
    if "type" in Schema:
        Wanted = Schema["type"] if isinstance(Schema["type"], list) else [Schema["type"]]
        Fits = any((isinstance(Value, int) and not isinstance(Value, bool)) if T == "integer"
                   else type(Value) is Types[T] for T in Wanted)
        if not Fits:
            return Errors + ["%s: %r is not of type %s" % (Where, Value, Wanted)]
    if "minimum" in Schema and isinstance(Value, int) and Value < Schema["minimum"]:
        Errors.append("%s: %r below %r" % (Where, Value, Schema["minimum"]))
    if isinstance(Value, dict):
        for Key in Schema.get("required", []):
            if Key not in Value:
                Errors.append("%s: no %s" % (Where, Key))
        Properties = Schema.get("properties", {})
        for Key, Item in Value.items():
            if Key in Properties:
                Errors += SchemaErrors(Item, Properties[Key], Where + "." + Key)
            elif Schema.get("additionalProperties", True) is False:
                Errors.append("%s: %s is not in the schema" % (Where, Key))
    if isinstance(Value, list) and "items" in Schema:
        for I, Item in enumerate(Value):
            Errors += SchemaErrors(Item, Schema["items"], "%s[%d]" % (Where, I))
    return Errors


def ValidateReport(Test, Records):
    """Every line against the schema; the summary last and only there, its counts the lines'."""
    for N, Record in enumerate(Records):
        Test.assertEqual(SchemaErrors(Record, SCHEMA), [], "line %d: %r" % (N + 1, Record))
    Test.assertTrue(Records and Records[-1].get("summary") is True, Records[-1:])
    Files = Records[:-1]
    Test.assertFalse([R for R in Files if "summary" in R])
    Summary = Records[-1]
    Test.assertEqual(Summary["files"], len(Files))
    for Fate in ("whole", "incomplete", "failed"):
        Test.assertEqual(Summary[Fate], sum(1 for R in Files if R["status"] == Fate), Fate)


class _Checker(unittest.TestCase):
    def runTest(self):
        pass


def Lines(Text):
    """The records of a report, each validated against the report's schema."""
    Records = [json.loads(Line) for Line in Text.decode("utf-8").splitlines()]
    ValidateReport(_Checker(), Records)
    return Records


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


def Unprivileged():
    """For a child that must meet a folder it cannot write: as root, it runs as nobody (root
    may write anywhere); None when no such child can be had."""
    if os.geteuid() != 0:
        return {}
    return {"user": 65534, "group": 65534, "extra_groups": []}


def Entries(Folder):
    return sorted(os.listdir(Folder))


class ReportSchema(unittest.TestCase):
    """The schema holds what it must: the reports the case folders expect (the runner holds the
    program's output to them byte for byte) are valid, and lines that break it are not."""

    def test_TheReportsOfTheCaseFoldersAreValid(self):
        Cases = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")
        Seen = 0
        for Case in sorted(os.listdir(Cases)):
            ArgsPath = os.path.join(Cases, Case, "args")
            if not os.path.exists(ArgsPath):
                continue
            for Argument in ReadBytes(ArgsPath).decode().splitlines():
                if not Argument.startswith("--report="):
                    continue
                Name = Argument[len("--report="):]
                Path = os.path.join(Cases, Case, "stdout.bytes" if Name == "-" else os.path.join("expected", Name))
                if Name == "-" and not os.path.exists(Path):
                    Path = os.path.join(Cases, Case, "stdout.exact")
                with self.subTest(Case):
                    Lines(ReadBytes(Path))
                    Seen += 1
        self.assertGreaterEqual(Seen, 2)

    def test_LinesThatBreakTheSchemaAreFound(self):
        Good = {"name": "A.BIN", "input_name": None, "form": "yenc", "size": 3, "parts_found": 1,
                "parts_missing": [], "checks": [{"check": "crc32", "result": "ok"}], "status": "whole"}
        self.assertEqual(SchemaErrors(Good, SCHEMA), [])
        for Change in ({"form": "uu"}, {"status": "partial"}, {"size": -1}, {"size": 1.5}, {"extra": 1},
                       {"checks": [{"check": "md5", "result": "ok"}]}, {"parts_missing": [0]}, {"name": 7}):
            with self.subTest(Change):
                self.assertNotEqual(SchemaErrors(dict(Good, **Change), SCHEMA), [])
        Summary = {"summary": True, "files": 0, "whole": 0, "incomplete": 0, "failed": 0, "exit_status": 1}
        self.assertEqual(SchemaErrors(Summary, SCHEMA), [])
        self.assertNotEqual(SchemaErrors(dict(Summary, exit_status=2), SCHEMA), [])
        self.assertNotEqual(SchemaErrors(dict(Summary, summary=1), SCHEMA), [])


class ReportNeverDestroys(unittest.TestCase):
    """The report takes its name only at the end, and is refused before anything is read or
    written where it would destroy a file: an input, a file that is no report, a name the run
    writes."""

    def setUp(self):
        self.Folder = tempfile.mkdtemp(prefix="uuvorn-report-safe-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.Folder])
        self.Archives = {}
        for N, Name in enumerate((b"a.uue", b"b.uue")):
            Text = Join(SinglePart(b"file%d.txt" % N, Payload(640 + N, 45 * 7)))
            self.Archives[Name.decode()] = Text
            with open(os.path.join(self.Folder, Name.decode()), "wb") as Out:
                Out.write(Text)

    def Untouched(self, Extra=()):
        self.assertEqual(Entries(self.Folder), sorted(list(self.Archives) + list(Extra)))
        for Name, Text in self.Archives.items():
            self.assertEqual(ReadBytes(os.path.join(self.Folder, Name)), Text, Name)

    def test_AShellGlobAfterTheBlankFormIsRefusedAndNothingIsLost(self):
        # The shell expands the pattern; getopt takes its first match as the report's name.
        for Options in ("-t --report", "--report", "-q --report"):
            with self.subTest(Options):
                Result = subprocess.run(["/bin/sh", "-c", '"$0" %s *.uue' % Options, BINARY], cwd=self.Folder,
                                        env=ENV, capture_output=True, timeout=60, stdin=subprocess.DEVNULL)
                self.assertEqual(Result.returncode, 2)
                self.assertEqual(Result.stdout, b"")
                self.assertEqual(Result.stderr, b"uuvorn: a.uue: not a report of an earlier run, it is not replaced"
                                                b" (write --report=FILE)\n")
                self.Untouched()

    def test_TheBlankFormWithOneFileNeverReadsStandardInput(self):
        Piped = Join(SinglePart(b"piped.txt", WHOLE))
        Result = Run(self.Folder, ["-t", "--report", "a.uue"], input=Piped)
        self.assertEqual(Result.returncode, 2)
        self.assertIn(b"a.uue: not a report of an earlier run", Result.stderr)
        self.Untouched()

    def test_AReportThatIsAnInputOrAnEntryNameOfTheRunIsRefused(self):
        for Arguments, Line in (
                (["--report=r.json", "a.uue", "r.json"], b"uuvorn: r.json: the report would replace an input\n"),
                (["--report=./a.uue", "a.uue"], b"uuvorn: ./a.uue: the report would replace an input\n"),
                (["--report=.uuvorn-0001.part", "a.uue"],
                 b"uuvorn: .uuvorn-0001.part: the run writes its own entries under such names\n"),
                (["--report=0000ABCD.TMP", "a.uue"],
                 b"uuvorn: 0000ABCD.TMP: the run writes its own entries under such names\n")):
            with self.subTest(Arguments):
                Result = Run(self.Folder, ["-q"] + Arguments)
                self.assertEqual((Result.returncode, Result.stderr), (2, Line))
                self.Untouched()

    def test_AnEarlierReportIsReplacedAnOutputOfTheRunNever(self):
        Report = os.path.join(self.Folder, "r.json")
        First = Run(self.Folder, ["-q", "--report=r.json", "a.uue"])
        self.assertEqual(First.returncode, 0, First.stderr)
        Second = Run(self.Folder, ["-q", "--report=r.json", "b.uue"])
        self.assertEqual(Second.returncode, 0, Second.stderr)
        Records = Lines(ReadBytes(Report))
        self.assertEqual([R.get("input_name") for R in Records[:-1]], ["file1.txt"])
        ValidateReport(self, Records)
        # The report's name is the name of the run's output (-l keeps it): the output stays.
        Taken = Run(self.Folder, ["-q", "-l", "--report=file0.txt", "a.uue"])
        self.assertEqual(Taken.returncode, 1)
        self.assertEqual(Taken.stderr, b"uuvorn: file0.txt: an output of the run took this name, the report is not kept\n")
        self.assertEqual(ReadBytes(os.path.join(self.Folder, "file0.txt")), Payload(640, 45 * 7))
        self.Untouched(["FILE0.TXT", "FILE1.TXT", "file0.txt", "r.json"])

    def test_ARunThatDiesLeavesTheEarlierReportWhole(self):
        Report = os.path.join(self.Folder, "r.json")
        Old = b'{"summary":true,"files":0,"whole":0,"incomplete":0,"failed":0,"exit_status":1}\n'
        with open(Report, "wb") as Out:
            Out.write(Old)
        Fifo = os.path.join(self.Folder, "slow")
        os.mkfifo(Fifo)
        Process = subprocess.Popen([BINARY, "-q", "--report=r.json", "slow"], cwd=self.Folder, env=ENV,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(Fifo, "wb", buffering=0) as Writer:
            Writer.write(self.Archives["a.uue"])
            # The report's new entry stands beside it while the run waits for more input.
            Deadline = time.time() + 20
            while time.time() < Deadline and not [N for N in Entries(self.Folder) if N.startswith(".uuvorn-report-")]:
                time.sleep(0.01)
            self.assertEqual(ReadBytes(Report), Old)
            Process.send_signal(signal.SIGTERM)
            self.assertEqual(Process.wait(timeout=20), -signal.SIGTERM)
        self.assertEqual(ReadBytes(Report), Old)
        self.assertNotIn(".uuvorn-report-", " ".join(Entries(self.Folder)))


class StandardOutputAndTestRuns(unittest.TestCase):
    """-c as gzip -c has it: nothing made in the current folder, a closed pipe ends the run with
    status 1 and leaves nothing; -t in a folder the user cannot write says what the real run
    says."""

    BIG = Payload(650, 45 * 1000) * 60  # 2.7 MB: more than a pipe holds

    def setUp(self):
        self.Folder = tempfile.mkdtemp(prefix="uuvorn-stdout-")
        self.Private = tempfile.mkdtemp(prefix="uuvorn-tmpdir-")
        os.chmod(self.Private, 0o1777)
        self.addCleanup(subprocess.run, ["rm", "-rf", self.Folder, self.Private])
        Sections, _ = MultiPart(b"parts.bin", self.BIG[:45 * 3000], 3)
        self.Inputs = {"big.uue": Join(SinglePart(b"big.bin", self.BIG)),
                       "parts.uue": Join(Flat(Sections, [1, 3, 2])),
                       "both.uue": Join(Flat(Sections, [1, 2])) + Join(SinglePart(b"big.bin", self.BIG))
                       + Join(Sections[2])}
        for Name, Text in self.Inputs.items():
            with open(os.path.join(self.Folder, Name), "wb") as Out:
                Out.write(Text)
            os.chmod(os.path.join(self.Folder, Name), 0o644)

    def ReadOnly(self):
        os.chmod(self.Folder, 0o555)
        self.addCleanup(os.chmod, self.Folder, 0o755)

    def test_AClosedPipeEndsTheRunWithStatusOneAndLeavesNothing(self):
        # The last one with a report: its new entry goes too.
        for Input, Options in (("big.uue", []), ("parts.uue", []), ("both.uue", []), ("both.uue", ["--report=r.json"])):
            with self.subTest(Input, Options=Options):
                Process = subprocess.Popen([BINARY, "-c"] + Options + [Input], cwd=self.Folder,
                                           env=dict(ENV, TMPDIR=self.Private), stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE)
                Head = Process.stdout.read(10)
                Process.stdout.close()
                Process.wait(timeout=60)
                Process.stderr.close()
                self.assertEqual(Head, (self.BIG if Input != "parts.uue" else self.BIG[:45 * 3000])[:10]
                                 if Input != "both.uue" else self.BIG[:10])
                self.assertEqual(Process.returncode, 1)
                self.assertEqual(Entries(self.Folder), sorted(self.Inputs))
                self.assertEqual(os.listdir(self.Private), [])

    def test_InAFolderThatCannotBeWrittenTheBytesStillCome(self):
        self.ReadOnly()
        Result = subprocess.run([BINARY, "-c", "big.uue", "parts.uue"], cwd=self.Folder,
                                env=dict(ENV, TMPDIR=self.Private), capture_output=True, timeout=60,
                                **Unprivileged())
        self.assertEqual(Result.returncode, 0, Result.stderr)
        self.assertEqual(Result.stdout, self.BIG + self.BIG[:45 * 3000])
        self.assertNotIn(b"Can not create", Result.stderr)
        self.assertEqual(Entries(self.Folder), sorted(self.Inputs))
        self.assertEqual(os.listdir(self.Private), [])

    def test_ATestRunInAFolderThatCannotBeWrittenSaysWhatTheRealRunSays(self):
        self.ReadOnly()
        for Input in ("big.uue", "parts.uue"):
            with self.subTest(Input):
                Runs = [subprocess.run([BINARY] + Options + [Input], cwd=self.Folder, env=dict(ENV, TMPDIR=self.Private),
                                       capture_output=True, timeout=60, **Unprivileged())
                        for Options in (["-t"], [])]
                Tested, Real = Runs
                self.assertEqual(Real.returncode, 1)
                self.assertIn(b"Can not create", Real.stdout)
                # Temporary names come from the clock.
                Masked = [re.sub(rb"[0-9A-F]{8}\.TMP", b"????????.TMP", R.stdout) for R in Runs]
                self.assertEqual((Tested.returncode, Masked[0], Tested.stderr), (Real.returncode, Masked[1], Real.stderr))
                self.assertEqual(Entries(self.Folder), sorted(self.Inputs))
                self.assertEqual(os.listdir(self.Private), [])


HQX_ALPHABET = b"!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr"


def BinHexEncode(Name, Data):
    """A BinHex 4.0 text of a data fork, from the format's definition: header, fork and their
    CRC-16s (binascii's crc_hqx is the format's CCITT CRC), 0x90 escaped, six bits a character
    in 64-character lines between colons."""
    import binascii
    Header = bytes([len(Name)]) + Name + b"\0" + b"BINAmacU" + b"\0\0" + len(Data).to_bytes(4, "big") + bytes(4)
    Plain = b""
    for Part in (Header, Data, b""):
        Plain += Part + binascii.crc_hqx(Part, 0).to_bytes(2, "big")
    Packed = Plain.replace(b"\x90", b"\x90\x00")
    Packed += b"\0" * (-len(Packed) % 3)
    Text = bytearray()
    for I in range(0, len(Packed), 3):
        Group = Packed[I] << 16 | Packed[I + 1] << 8 | Packed[I + 2]
        Text += bytes(HQX_ALPHABET[Group >> S & 63] for S in (18, 12, 6, 0))
    Text = b":" + bytes(Text) + b":"
    Lines = [Text[I:I + 64] for I in range(0, len(Text), 64)]
    return [b"(This file must be converted with BinHex 4.0)", b""] + Lines


def Base64Encode(Name, Data):
    import binascii
    Lines = [binascii.b2a_base64(Data[I:I + 45], newline=False) for I in range(0, len(Data), 45)]
    return [b"begin-base64 644 " + Name] + Lines + [b"===="]


class StandardOutputStreams(unittest.TestCase):
    """-c sends a single-part file's bytes to standard output as they are decoded: nothing of it
    is kept in TMPDIR, not even while the reader of the pipe makes the run wait. What must wait
    still waits there and comes out whole: sections, a file posted in parts whose part 1 came
    first."""

    PAYLOAD = Payload(660, 45 * 8000)  # 360 KB: far more than a pipe holds

    def setUp(self):
        self.Folder = tempfile.mkdtemp(prefix="uuvorn-stream-")
        self.Private = tempfile.mkdtemp(prefix="uuvorn-tmpdir-")
        self.addCleanup(subprocess.run, ["rm", "-rf", self.Folder, self.Private])

    def Write(self, Name, Text):
        with open(os.path.join(self.Folder, Name), "wb") as Out:
            Out.write(Text)

    def RealConsole(self, Input):
        """The console of a run without -c, in a folder of its own."""
        Other = tempfile.mkdtemp(prefix="uuvorn-stream-real-")
        self.addCleanup(subprocess.run, ["rm", "-rf", Other])
        subprocess.run(["cp", os.path.join(self.Folder, Input), Other], check=True)
        Real = Run(Other, [Input])
        return Real.returncode, Real.stdout

    def test_EachFormsSinglePartFileGoesStraightToStandardOutput(self):
        import form_cases as F
        Data = self.PAYLOAD
        Forms = {"uu": SinglePart(b"pay.bin", Data), "base64": Base64Encode(b"pay.bin", Data),
                 "yenc": F.YencSingle(b"pay.bin", Data), "xx": F.XxEncode(b"pay.bin", Data),
                 "binhex": BinHexEncode(b"pay.bin", Data)}
        # The encoder above against the format's decoder of the test helpers (a slow one).
        Some = Data[:4500] + b"\x90\x90\x00\x90"
        self.assertEqual(F.BinHexDataFork(b"\n".join(BinHexEncode(b"pay.bin", Some))), Some)
        for Form, Lines in Forms.items():
            with self.subTest(Form):
                Input = Form + ".txt"
                self.Write(Input, Mailbox([b"Subject: the file\nFrom: fred@example.org\n\nHere it is.\n\n"
                                           + Join(Lines, b"\n") + b"\n-- \nFred\n"]).replace(b"\n", b"\r\n"))
                Process = subprocess.Popen([BINARY, "-c", Input], cwd=self.Folder, env=dict(ENV, TMPDIR=self.Private),
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                # The first bytes are out while the rest waits for the pipe: nothing holds them,
                # and no private folder is made for nothing.
                Head = Process.stdout.read(10)
                During = os.listdir(self.Private)
                Rest = Process.stdout.read()
                Console = Process.stderr.read()
                Process.wait(timeout=60)
                Left = Entries(self.Folder)
                Real = self.RealConsole(Input)
                os.remove(os.path.join(self.Folder, Input))
                self.assertEqual(During, [])
                self.assertEqual(Head + Rest, Data)
                self.assertEqual((Process.returncode, Console), Real)
                self.assertEqual(os.listdir(self.Private), [])
                self.assertEqual(Left, [Input])

    def test_WithoutATemporaryFolderASinglePartFileStillGoesOut(self):
        Sections, _ = MultiPart(b"parts.bin", self.PAYLOAD[:45 * 300], 3)
        self.Write("single.uue", Join(SinglePart(b"single.bin", self.PAYLOAD)))
        self.Write("parts.uue", Join(Flat(Sections, [1, 2, 3])))
        Gone = os.path.join(self.Private, "gone")
        Single = Run(self.Folder, ["-c", "single.uue"], Env={"TMPDIR": Gone})
        self.assertEqual((Single.returncode, Single.stdout), (0, self.PAYLOAD))
        self.assertEqual(Single.stderr, self.RealConsole("single.uue")[1])
        Parts = Run(self.Folder, ["-c", "parts.uue"], Env={"TMPDIR": Gone})
        self.assertEqual((Parts.returncode, Parts.stdout), (1, b""))
        self.assertIn(b" * Can not create ", Parts.stderr)
        self.assertEqual(Entries(self.Folder), ["parts.uue", "single.uue"])
        self.assertEqual(os.listdir(self.Private), [])

    def test_WhatMustWaitComesOutWhole(self):
        Sections, _ = MultiPart(b"parts.bin", self.PAYLOAD[:45 * 3000], 3)
        Posts, _ = Posted(b"posted.zip", self.PAYLOAD[:45 * 900], 3, lambda N, M: b"posted.zip (%d/%d)" % (N, M))
        Other = Payload(661, 45 * 40)
        Single = b"Subject: notes\n\n" + Join(SinglePart(b"notes.txt", Other), b"\n")
        Inputs = {
            # Part 1 first: its encoding runs on past its article and becomes part 1, joined
            # after the file between.
            "inorder.txt": (Mailbox([Posts[0], Single, Posts[1], Posts[2]]), Other + self.PAYLOAD[:45 * 900]),
            "shuffled.txt": (Mailbox([Posts[1], Posts[2], Single, Posts[0]]), Other + self.PAYLOAD[:45 * 900]),
            "sections.txt": (Join(Flat(Sections, [2, 1])) + Join(SinglePart(b"notes.txt", Other)) + Join(Sections[2]),
                             Other + self.PAYLOAD[:45 * 3000]),
        }
        for Input, (Text, Expected) in Inputs.items():
            with self.subTest(Input):
                self.Write(Input, Text)
                Result = Run(self.Folder, ["-c", Input], Env={"TMPDIR": self.Private})
                Real = self.RealConsole(Input)
                Left = Entries(self.Folder)
                os.remove(os.path.join(self.Folder, Input))
                self.assertEqual(Result.stdout, Expected)
                self.assertEqual((Result.returncode, Result.stderr), Real)
                self.assertEqual(os.listdir(self.Private), [])
                self.assertEqual(Left, [Input])


class Examples(unittest.TestCase):
    """The examples make demo decodes give the files they were made from."""

    def test_TheMailboxAndTheYencPostGiveTheirFiles(self):
        Examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
        sys.path.insert(0, Examples)
        import importlib
        Made = importlib.import_module("make-examples")
        Folder = tempfile.mkdtemp(prefix="uuvorn-examples-")
        self.addCleanup(subprocess.run, ["rm", "-rf", Folder])
        Result = Run(Folder, ["-q", "--report=-", os.path.join(Examples, "mailbox.mbox"),
                              os.path.join(Examples, "yenc-post.txt")])
        self.assertEqual(Result.returncode, 0, Result.stderr)
        self.assertEqual(ReadBytes(os.path.join(Folder, "FIGURES.CSV")), Made.TABLE)
        self.assertEqual(ReadBytes(os.path.join(Folder, "SKETCH.BIN")), Made.SKETCH)
        Forms = sorted((R["name"], R["form"]) for R in Lines(Result.stdout)[:-1])
        self.assertEqual(Forms, [("FIGURES.CSV", "mime"), ("SKETCH.BIN", "yenc")])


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


class EveryFileMetHasItsLine(unittest.TestCase):
    """The report's line of a file whatever became of it, with every check its form made, and
    the status words as every form uses them: a message in parts with a part missing, a BinHex
    data fork whose CRC-16 fails, begin-base64, a yEnc file one of whose parts fails its
    pcrc32. The inputs are the case folders' (made by the encoders of make_cases.py)."""

    def test_EachFateAndCheckHasItsLine(self):
        Cases = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")
        Expected = {
            "MimePartialPartMissing": (None, "part.1@example.org", "mime", [2], {}, "failed"),
            "BinHexBadCrc": ("RUNS.BIN", "runs.bin", "binhex", [], {"crc16": "mismatch", "terminator": "ok"},
                             "failed"),
            "Base64FromUuencodeM": ("PHOTO.JPG", "photo.jpg", "base64", [], {"terminator": "ok", "alphabet": "ok"},
                                    "whole"),
            "YencDamagedByte": ("BIG.BIN", "big.bin", "yenc", [], {"terminator": "ok", "size": "ok",
                                                                    "crc32": "mismatch", "part-crc32": "mismatch"},
                                "failed"),
        }
        for Case, (Name, InputName, Form, Missing, Checks, Status) in Expected.items():
            with self.subTest(Case):
                Input = os.path.join(Cases, Case, "input", "IN.UUE")
                Folder = tempfile.mkdtemp(prefix="uuvorn-every-")
                self.addCleanup(subprocess.run, ["rm", "-rf", Folder])
                Result = Run(Folder, ["-q", "--report=-", Input])
                self.assertEqual(Result.returncode, 1 if Status != "whole" else 0)
                Records = Lines(Result.stdout)
                self.assertEqual(len(Records), 2, Records)
                R = Records[0]
                self.assertEqual((R["name"], R["input_name"], R["form"], R["parts_missing"], R["status"]),
                                 (Name, InputName, Form, Missing, Status))
                self.assertEqual({C["check"]: C["result"] for C in R["checks"]}, Checks)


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
