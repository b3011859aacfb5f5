"""Cases of the lines around and inside UU data: signatures, separators and prose that must stay
prose, lines shortened by a gateway's blank stripping, and damaged data lines. Imported by
make_cases.py, whose helpers (Case, Run, Ok, Err, ...) are passed in as M."""
import binascii
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
ENCODERS = os.path.join(HERE, "fixtures", "uu-encoders")
FROM = b"From someone@example.org Mon Jan  1 00:00:00 2001"
SIGNATURE = b"\n-- \nFred Bloggs\nFRED BLOGGS, ACME CORP.\n"


def Fixture(Name):
    with open(os.path.join(ENCODERS, Name), "rb") as File:
        return File.read()


def Mailbox(Messages):
    return b"".join(FROM + b"\n" + M + (b"" if M.endswith(b"\n") else b"\n") + b"\n" for M in Messages)


def BlankLine(Chunk, Strip=False):
    """binascii's line for Chunk, blanks for 0; Strip drops its trailing blanks as a gateway
    does."""
    Line = binascii.b2a_uu(Chunk).rstrip(b"\n")
    return Line.rstrip(b" ") if Strip else Line


def ProseCases(M):
    Cases = []
    # A news signature under each article of a numbered post: the separator and an all-capitals
    # name line pass the data-line test's characters but are no data. uuenview's articles carry
    # Message/Partial headers, which join them (the signatures then stand between the parts'
    # data in the joined message).
    Pics = Fixture("pics.zip")
    Articles = [Fixture("art.%d" % N) + SIGNATURE for N in (1, 2, 3)]
    Cases.append(M.Case(
        "LinesSignedNewsPosts", Input={"IN.UUE": Mailbox(Articles)},
        Expected={"PICS.ZIP": Pics}, Stdout=M.Run([M.Ok(b"PICS.ZIP")])))

    # uuenview's own split files, with their "_=_ " separator lines, one input each.
    Split = {"r.%03d" % N: Fixture("r.%03d" % N) for N in (1, 2, 3)}
    Cases.append(M.Case(
        "LinesUuenviewSplitFiles", Input=Split, Args=[b"r.001", b"r.002", b"r.003"],
        Expected={"R.BIN": Fixture("r.bin")}, Stdout=M.Run([M.Ok(b"R.BIN")])))

    # Mail whose lines start with "begin" and hold capitals: no file at all.
    Meeting = b"From: chair@example.org\nSubject: Monday\n\nHello all,\n\nbegin the meeting\nPLEASE NOTE: NEW ROOM\nend\n"
    Review = b"From: chair@example.org\nSubject: Friday\n\nbegin the review on Monday, please.\n" + SIGNATURE
    for Name, Mail in (("LinesBeginMeetingProse", Meeting), ("LinesBeginReviewProse", Review)):
        Cases.append(M.Case(Name, Input={"IN.UUE": Mailbox([Mail])}, Stdout=M.Run([]),
                            Stderr=M.NothingFound(b"IN.UUE"), Exit=1))
    return Cases


def BlankCases(M):
    Cases = []
    # Posts written with blanks for 0 (binascii), numbered in their Subject, each signed; the
    # blank-style terminator is a line of one blank.
    Rng = random.Random(3103)
    Post = bytes(Rng.randrange(256) for _ in range(45 * 90 + 7))
    Lines = [BlankLine(Post[I:I + 45]) for I in range(0, len(Post), 45)]
    assert sum(1 for L in Lines if b" " in L[1:]) > 40 and not any(b"`" in L for L in Lines)
    Messages = []
    for N in range(3):
        Body = ([b"begin 644 post.bin"] if N == 0 else []) + Lines[N * 31:(N + 1) * 31]
        if N == 2:
            Body += [BlankLine(b""), b"end"]
        Messages.append(b"From: poster@example.org\nSubject: post.bin (%d/3)\nNewsgroups: alt.test\n\n" % (N + 1)
                        + b"\n".join(Body) + b"\n" + SIGNATURE)
    Cases.append(M.Case(
        "LinesBlankStylePostsNumbered", Input={"IN.UUE": Mailbox(Messages)},
        Expected={"POST.BIN": Post}, Stdout=M.Run([M.Ok(b"POST.BIN", 3)])))

    # A file that starts with zeros, blank style, stripped: its first lines are the count alone.
    Zeros = bytes(90) + bytes(Rng.randrange(256) for _ in range(2000))
    Stripped = [BlankLine(Zeros[I:I + 45], Strip=True) for I in range(0, len(Zeros), 45)]
    assert Stripped[0] == b"M" and Stripped[1] == b"M"
    Text = b"Subject: zeros\n\n" + b"\n".join([b"begin 644 zeros.bin"] + Stripped + [b"", b"end"]) + b"\n"
    Cases.append(M.Case(
        "LinesBlankStyleZerosFirst", Input={"IN.UUE": Text},
        Expected={"ZEROS.BIN": Zeros}, Stdout=M.Run([M.Ok(b"ZEROS.BIN")])))
    return Cases


def DamageCases(M):
    """Single lines of sharutils' encoding damaged as mail damages them, one message each."""
    Big = Fixture("big.bin")
    Lines = Fixture("big.uue").split(b"\n")
    assert Lines[0] == b"begin 644 big.bin" and all(len(L) == 61 for L in Lines[1:150])

    def Renamed(Name, Body):
        return [b"begin 644 " + Name] + Body[1:]

    def Without(*Indices):
        """The payload without the 45 bytes of each data line given (1 = the first)."""
        Out = b""
        for I in range(0, len(Big), 45):
            if I // 45 + 1 not in Indices:
                Out += Big[I:I + 45]
        return Out

    K = 49
    Damaged = [
        # sed '50s/.\{10\}$//': a line ten characters short.
        (b"cut.bin", Lines[:K] + [Lines[K][:-10]] + Lines[K + 1:], Without(K)),
        # A line a mailer wrapped in two.
        (b"wrap.bin", Lines[:K] + [Lines[K][:30], Lines[K][30:]] + Lines[K + 1:], Without(K)),
        # 58 characters, one of them outside the alphabet: within the bounds of a data line.
        (b"bad58.bin", Lines[:K] + [Lines[K][:40] + b"x" + Lines[K][41:58]] + Lines[K + 1:], Without(K)),
        # Two shortened lines in a row.
        (b"two.bin", Lines[:K] + [Lines[K][:-10], Lines[K + 1][:-10]] + Lines[K + 2:], Without(K, K + 1)),
    ]
    Messages, Expected, Stdout = [], {}, []
    for Name, Body, Bytes in Damaged:
        Messages.append(b"From: a@example.org\nSubject: " + Name + b"\n\nHere it is.\n\n"
                        + b"\n".join(Renamed(Name, Body)) + b"\n")
        Expected[Name.upper().decode()] = Bytes
        Stdout.append(M.Err(b"Failed to decode completely " + Name.upper()))
    # Prose between two data lines, one line of it within a data line's bounds: no damage.
    Between = Lines[:K] + [b"--- end of part 1 ---", b"Part 2 follows:", b""] + Lines[K:]
    Messages.append(b"From: a@example.org\nSubject: whole\n\n" + b"\n".join(Renamed(b"whole.bin", Between)) + b"\n")
    Expected["WHOLE.BIN"] = Big
    Stdout.append(M.Ok(b"WHOLE.BIN"))
    return [M.Case("LinesDamagedInMail", Input={"IN.UUE": Mailbox(Messages)}, Args=[b"IN.UUE"],
                   Expected=Expected, Stdout=M.Run(Stdout))]


def CutPostCases(M):
    """A numbered post whose middle article a news server cut in half, inside a line."""
    Data = M.Payload(3104, 45 * 60)
    Articles, Pieces = M.Posted(b"pics.zip", Data, 3, lambda N, T: b"pics.zip (%d/%d)" % (N, T))
    Middle = Articles[1]
    Cut = Middle[:Middle.index(b"\n", len(Middle) // 2) - 20] + b"\n"
    return [M.Case(
        "LinesPostMiddlePartCut", Input={"IN.UUE": M.Mailbox([Articles[0], Cut, Articles[2]])},
        Expected={"PICS.ZIP": Pieces[0] + Pieces[2]}, Glob=True,
        Stdout=M.Run([M.Err(b"Failed to decode completely " + M.TMP), M.Err(b"Section 2 of file PICS.ZIP (3) is absent"),
                      M.Err(b"Failed to decode completely PICS.ZIP")]))]


def LineCases(M):
    return ProseCases(M) + BlankCases(M) + DamageCases(M) + CutPostCases(M)
