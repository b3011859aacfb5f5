"""Cases of the forms other than UU's: xx, and the forms added beside it. Imported by
make_cases.py, whose helpers (Case, Run, Ok, Err, ...) are passed in as M."""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")

XX_ALPHABET = b"+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


def XxLine(Chunk):
    """One xx data line, from the format's definition: UU's layout in the xx alphabet."""
    Padded = Chunk + b"\0" * (-len(Chunk) % 3)
    Out = bytearray([XX_ALPHABET[len(Chunk)]])
    for I in range(0, len(Padded), 3):
        Group = Padded[I] << 16 | Padded[I + 1] << 8 | Padded[I + 2]
        Out += bytes(XX_ALPHABET[Group >> S & 63] for S in (18, 12, 6, 0))
    return bytes(Out)


def XxEncode(Name, Payload):
    Lines = [b"begin 644 " + Name]
    Lines += [XxLine(Payload[I:I + 45]) for I in range(0, len(Payload), 45)]
    return Lines + [b"+", b"end"]


def Fixture(*Parts):
    with open(os.path.join(FIXTURES, *Parts), "rb") as File:
        return File.read()


def XxCases(M):
    Cases = []
    Tool = Fixture("xx", "tool.bin")
    Cases.append(M.Case("XxFromUuenview", {"IN.UUE": Fixture("xx", "tool.xx")}, M.Run([M.Ok(b"TOOL.BIN")]),
                        Expected={"TOOL.BIN": Tool}))
    R = random.Random(1602)
    Small, Big = bytes(R.randrange(256) for _ in range(7)), bytes(R.randrange(256) for _ in range(4500))
    Uu = M.SinglePart(b"after.dat", Small)
    Mixed = XxEncode(b"small.bin", Small) + [b"", b"Some prose between."] + XxEncode(b"big.bin", Big) + Uu
    Cases.append(M.Case("XxMixedWithUu", {"IN.UUE": M.Join(Mixed)},
                        M.Run([M.Ok(b"SMALL.BIN"), M.Ok(b"BIG.BIN"), M.Ok(b"AFTER.DAT")]),
                        Expected={"SMALL.BIN": Small, "BIG.BIN": Big, "AFTER.DAT": Small}))
    # A line with an xx count and length but a character of no alphabet, with data after it:
    # a line of the file was lost.
    Lines = XxEncode(b"hole.bin", Big)
    Lines[3] = Lines[3][:20] + b"!" + Lines[3][21:]
    Kept = Big[:90] + Big[135:]
    Cases.append(M.Case("XxDamagedLine", {"IN.UUE": M.Join(Lines)},
                        M.Run([M.Err(b"Failed to decode completely HOLE.BIN")]), Expected={"HOLE.BIN": Kept}))
    # uuenview's xx with one line cut to 30 characters: decoding goes on past it, to the end line.
    Tool = Fixture("xx", "tool.bin")
    Lines = Fixture("xx", "tool.xx").split(b"\n")
    assert Lines[0].startswith(b"begin ") and len(Lines[20]) == 61
    Lines[20] = Lines[20][:30]
    Cases.append(M.Case("XxLineCutShort", {"IN.UUE": b"\n".join(Lines)},
                        M.Run([M.Err(b"Failed to decode completely TOOL.BIN")]),
                        Expected={"TOOL.BIN": Tool[:19 * 45] + Tool[20 * 45:]}))
    # Cut off before its end line: kept, but not whole.
    Cut = XxEncode(b"cut.bin", Big)[:40]
    Cases.append(M.Case("XxCutShort", {"IN.UUE": M.Join(Cut)}, M.Run([M.NotTerminated(b"CUT.BIN")]),
                        Expected={"CUT.BIN": Big[:39 * 45]}))
    return Cases


# ---------------------------------------------------------------------------------------------
# begin-base64 and MIME. Mail comes from Python's email package (a real encoder), with fixed
# boundaries so that a rerun writes the same bytes.

import base64
import binascii
import email.generator
import email.message
import email.parser
import email.policy
import io


def Mail(Message, Boundaries=None):
    """The message as a mailer sends it, its multiparts' boundaries fixed in order."""
    Counter = [0]

    def Fix(Part):
        if Part.is_multipart():
            Counter[0] += 1
            Part.set_boundary((Boundaries or {}).get(Counter[0], "==b%d==" % Counter[0]))
            for Sub in Part.iter_parts():
                Fix(Sub)
    Fix(Message)
    Out = io.BytesIO()
    email.generator.BytesGenerator(Out, policy=email.policy.SMTP.clone(linesep="\n")).flatten(Message)
    return Out.getvalue()


def Mbox(Messages):
    return b"".join(b"From sender@example.org Fri Dec 25 10:00:00 2026\n" + M + b"\n" for M in Messages)


def NewMessage(Subject, Text="See the attachment.\n"):
    M = email.message.EmailMessage()
    M["From"] = "a@example.org"
    M["To"] = "b@example.org"
    M["Subject"] = Subject
    M.set_content(Text)
    return M


def Attach(M, Data, Name, Type=("application", "octet-stream"), **Options):
    M.add_attachment(Data, maintype=Type[0], subtype=Type[1], filename=Name, **Options)


def Base64Cases(M):
    Cases = []
    Photo = Fixture("base64", "photo.jpg")
    Cases.append(M.Case("Base64FromUuencodeM", {"IN.UUE": Fixture("base64", "photo.b64")},
                        M.Run([M.Ok(b"PHOTO.JPG")]), Expected={"PHOTO.JPG": Photo}))
    # Cut short: no "====" line; what came is kept, not whole.
    Cut = b"\n".join(Fixture("base64", "photo.b64").split(b"\n")[:30]) + b"\n"
    Cases.append(M.Case("Base64CutShort", {"IN.UUE": Cut}, M.Run([M.NotTerminated(b"PHOTO.JPG")]),
                        Expected={"PHOTO.JPG": Photo[:29 * 45]}))
    # One character of a line damaged to "*", and a mail's prose after the end line: decoding
    # goes on past the line, whose 45 bytes are lost, to the end line.
    Lines = Fixture("base64", "photo.b64").split(b"\n")
    assert len(Lines[20]) == 60
    Lines[20] = Lines[20][:10] + b"*" + Lines[20][11:]
    Cases.append(M.Case("Base64DamagedLine", {"IN.UUE": b"\n".join(Lines) + b"\nRegards,\nFred\n"},
                        M.Run([M.Err(b"Failed to decode completely PHOTO.JPG")]),
                        Expected={"PHOTO.JPG": Photo[:19 * 45] + Photo[20 * 45:]}))
    return Cases


def MimeCases(M):
    Cases = []
    R = random.Random(1903)

    def Data(Size):
        return bytes(R.randrange(256) for _ in range(Size))
    # One mailbox, four messages: a plain name, a quoted name with blanks, an RFC 2231 name in
    # UTF-8 (Python writes filename*=utf-8''...), an RFC 2047 encoded word in the name.
    Plain, Quoted, Rfc2231, Word = Data(3000), Data(100), Data(777), Data(1)
    One = NewMessage("plain"); Attach(One, Plain, "report.pdf", ("application", "pdf"))
    Two = NewMessage("quoted"); Attach(Two, Quoted, "my holiday photo.jpg", ("image", "jpeg"))
    Three = NewMessage("2231"); Attach(Three, Rfc2231, "naïve résumé.txt", ("application", "octet-stream"))
    Four = NewMessage("2047")
    Attach(Four, Word, "x.bin")
    Text = Mail(Four).replace(b'filename="x.bin"', b'filename="=?UTF-8?Q?gr=C3=BC=C3=9Fe?=.bin"')
    Box = Mbox([Mail(One), Mail(Two), Mail(Three), Text])
    Long = {"report.pdf": Plain, "my holiday photo.jpg": Quoted, "naïve résumé.txt": Rfc2231, "grüße.bin": Word}
    Cases.append(M.Case("MimeAttachmentNamesLong", {"IN.UUE": Box}, Args=[b"-l", b"IN.UUE"], Expected=Long,
                        Stdout=M.Run([b" \xfe " + N.encode() for N in Long])))
    Cases.append(M.Case("MimeAttachmentNames", {"IN.UUE": Box}, Expected={
        "REPORT.PDF": Plain, "MY": Quoted, "NAïVE": Rfc2231, "GRüßE.BIN": Word},
        Stdout=M.Run([M.Ok(b"REPORT.PDF"), M.Ok(b"MY"), M.Ok("NAïVE".encode()), M.Ok("GRüßE.BIN".encode())])))

    # Names repeat in real mail: two messages each attach their own photo.jpg, a third one the
    # same name again. Every one is kept, the later ones under the next free numbered names,
    # with -n too; a file of the name from before the run is replaced by the first.
    Own = random.Random(2601)
    Photos = [bytes(Own.randrange(256) for _ in range(Size)) for Size in (5000, 2000, 300)]
    Mails = []
    for I, P in enumerate(Photos):
        Msg = NewMessage("photo %d" % I, "Here is the photo.\n\n-- \nsent from a phone\n")
        Attach(Msg, P, "photo.jpg", ("image", "jpeg"))
        Mails.append(Mail(Msg))
    Names = [b"PHOTO.JPG", b"PHOTO~1.JPG", b"PHOTO~2.JPG"]
    Cases.append(M.Case("MimeSameNameInSeveralMessages", {"IN.UUE": Mbox(Mails), "PHOTO.JPG": b"old"},
                        M.Run([M.Ok(N) for N in Names]),
                        Expected={N.decode(): P for N, P in zip(Names, Photos)}))
    Cases.append(M.Case("MimeSameNameInSeveralMessagesNoClobber", {"IN.UUE": Mbox(Mails)},
                        M.Run([M.Ok(N) for N in Names]), Args=[b"-n", b"IN.UUE"],
                        Expected={N.decode(): P for N, P in zip(Names, Photos)}))

    # Ctrl-Z in mail. Inside a mailbox a Ctrl-Z with more after it is a character of its line:
    # an old log pasted into the first message ends in one, and every attachment after it is
    # kept. A mailbox a DOS tool saved ends in a Ctrl-Z: the last attachment, a base64 body
    # without a closing boundary and a text file, loses nothing to it and gains nothing.
    Own = random.Random(2603)
    Log, Zip, Note = (bytes(Own.randrange(256) for _ in range(Size)) for Size in (700, 3000, 0))
    Note = b"first line of the notes\nsecond line\n"
    Pasted = NewMessage("the log", "Here is the end of the log:\n\nEND OF DATA\x1a\nregards\n")
    Attach(Pasted, Log, "log.bin")
    Second = NewMessage("the zip")
    Attach(Second, Zip, "data.zip")
    Third = NewMessage("notes")
    Attach(Third, Note, "notes.txt", ("text", "plain"))
    Flat = email.message.EmailMessage()
    Flat["From"] = "a@example.org"
    Flat["Subject"] = "bare"
    Flat.set_content(Log, maintype="application", subtype="octet-stream", filename="bare.bin")
    assert b"\x1a" in Mail(Pasted)
    for Name, Last in [("MboxCtrlZIsText", Third), ("MboxCtrlZIsTextBareBase64", Flat)]:
        Box = Mbox([Mail(Pasted), Mail(Second), Mail(Last)]) + b"\x1a"
        Files = {"LOG.BIN": Log, "DATA.ZIP": Zip}
        Files.update({"NOTES.TXT": Note} if Last is Third else {"BARE.BIN": Log})
        Cases.append(M.Case(Name, {"IN.UUE": Box}, M.Run([M.Ok(N.encode()) for N in Files]), Expected=Files))
    # Outside a mailbox the Ctrl-Z still ends its input, as on DOS, and the pieces of one file
    # in two inputs keep joining in every form; where more than Ctrl-Z, CR, LF and NUL follows
    # it, standard error says where it ended.
    Hello = b"Hello world\n"
    Cases.append(M.Case("Base64PiecesCtrlZ", {"a": b"begin-base64 644 x.bin\nSGVsbG8g\x1a\0\0",
                                              "b": b"d29ybGQK\n====\n"}, Args=[b"a", b"b"],
                        Stdout=M.Run([M.Ok(b"X.BIN")]), Expected={"X.BIN": Hello}))
    Tail = b"begin-base64 644 y.bin\n" + base64.encodebytes(Hello) + b"====\n"
    Cases.append(M.Case("Base64CtrlZNoted", {"a": Tail + b"\x1aSome junk a tool left\n" + Tail.replace(b"y.bin", b"z.bin")},
                        Args=[b"a"], Stdout=M.Run([M.Ok(b"Y.BIN")]), Expected={"Y.BIN": Hello},
                        Stderr=b"uuvorn: a: input ends at a Ctrl-Z at byte %d\n" % len(Tail)))

    # Nested: mixed holding an alternative (text and HTML), a quoted-printable text file, a
    # message/rfc822 with an attachment of its own, and an image without a name.
    Inner = NewMessage("inner"); InnerData = Data(500); Attach(Inner, InnerData, "inner.bin")
    Outer = NewMessage("nested", "Plain text.\n")
    Outer.add_alternative("<p>HTML</p>\n", subtype="html")
    Outer.make_mixed()
    Notes = "Line one = equal\nA long line " + "x" * 90 + "\nTrailing blank \n"
    Outer.add_attachment(Notes.encode("latin-1"), maintype="text", subtype="plain", filename="notes.txt",
                         cte="quoted-printable")
    Outer.attach(email.message.EmailMessage())
    Wrapped = Outer.get_payload()[-1]
    Wrapped.set_content(Inner)
    Image = Data(300)
    Nameless = email.message.EmailMessage()
    Nameless.set_content(Image, maintype="image", subtype="png")
    Outer.attach(Nameless)
    Cases.append(M.Case("MimeNested", {"IN.UUE": Mail(Outer)},
                        Expected={"NOTES.TXT": Notes.encode("latin-1"), "INNER.BIN": InnerData, "UNKNOWN.001": Image},
                        Stdout=M.Run([M.Ok(b"NOTES.TXT"), M.Ok(b"INNER.BIN"), M.Ok(b"UNKNOWN.001")])))

    # An attachment one character short: its last group is not whole and has no padding.
    Short = Data(999)
    Whole = NewMessage("short")
    Attach(Whole, Short, "short.bin")
    Text = Mail(Whole)
    Body = Text.rstrip(b"\n").split(b"\n")
    Last = max(I for I, L in enumerate(Body) if L and not L.startswith(b"--"))
    assert base64.b64encode(Short).endswith(Body[Last]) and len(Body[Last]) % 4 == 0
    Body[Last] = Body[Last][:-1]
    Cases.append(M.Case("MimeBase64OneCharacterShort", {"IN.UUE": b"\n".join(Body) + b"\n"},
                        Expected={"SHORT.BIN": Short[:-1]},
                        Stdout=M.Run([M.Err(b"Failed to decode completely SHORT.BIN")])))

    # A UU encoding in the message's own text is found as ever; the base64 part beside it too.
    Uu, Att = Data(200), Data(64)
    Text = NewMessage("uu inside", "Here it is:\n\n" + b"\n".join(M.SinglePart(b"inside.dat", Uu)).decode() + "\n")
    Attach(Text, Att, "beside.bin")
    Cases.append(M.Case("MimeUuInTextPart", {"IN.UUE": Mail(Text)},
                        Expected={"INSIDE.DAT": Uu, "BESIDE.BIN": Att},
                        Stdout=M.Run([M.Ok(b"INSIDE.DAT"), M.Ok(b"BESIDE.BIN")])))

    # Bad input gets its line and costs nothing else: a line of junk inside base64 (dropped,
    # and the file reported), a part cut off by the end of the input (the boundary never
    # closes).
    Junk, Good, CutData = Data(1000), Data(400), Data(2000)
    A = NewMessage("junk"); Attach(A, Junk, "junk.bin")
    AText = Mail(A).split(b"\n")
    At = next(I for I, L in enumerate(AText) if L.startswith(b"Content-Disposition: attachment")) + 4
    AText.insert(At, b"*** ??? ***")
    B = NewMessage("good"); Attach(B, Good, "good.bin")
    C = NewMessage("cut"); Attach(C, CutData, "cut.bin")
    CLines = Mail(C).split(b"\n")
    Body = next(I for I, L in enumerate(CLines) if L.startswith(b"Content-Disposition: attachment")) + 3
    assert CLines[Body - 1] == b""
    CLines = CLines[:Body + 10]
    CutKept = base64.b64decode(b"".join(CLines[Body:]))
    Cases.append(M.Case("MimeBadBodies", {"IN.UUE": Mbox([b"\n".join(AText), Mail(B), b"\n".join(CLines)])},
                        Expected={"JUNK.BIN": Junk, "GOOD.BIN": Good, "CUT.BIN": CutKept},
                        Stdout=M.Run([M.Err(b"Failed to decode completely JUNK.BIN"), M.Ok(b"GOOD.BIN"),
                                      M.NotTerminated(b"CUT.BIN")])))

    # An 8bit body holds raw bytes, Ctrl-Z among them: it does not end the input there. Its
    # lines are the file's lines, the line end before the boundary the boundary's.
    Raw = b"\n".join(bytes(B for B in Data(200) if B not in (10, 13)) + b"\x1a" * 3 for _ in range(5))
    After = Data(45)
    EightBit = (b"From: a@example.org\nSubject: raw\nMIME-Version: 1.0\n"
                b"Content-Type: multipart/mixed; boundary=\"raw\"\n\n--raw\n"
                b"Content-Type: application/octet-stream\nContent-Transfer-Encoding: 8bit\n"
                b"Content-Disposition: attachment; filename=raw.bin\n\n" + Raw + b"\n--raw--\n"
                + M.Join(M.SinglePart(b"after.bin", After), b"\n"))
    Cases.append(M.Case("MimeEightBitCtrlZ", {"IN.UUE": EightBit}, Expected={"RAW.BIN": Raw, "AFTER.BIN": After},
                        Stdout=M.Run([M.Ok(b"RAW.BIN"), M.Ok(b"AFTER.BIN")])))

    # A message sent in three parts (message/partial, RFC 2046 5.2.2), built by hand around a
    # message from Python's email package: shuffled in a mailbox it is joined and read; with a
    # part missing it is reported and nothing of it is written. The total stands only in the
    # last part, as the RFC allows.
    Big = Data(6000)
    Inner = NewMessage("split"); Attach(Inner, Big, "split.bin")
    InnerLines = Mail(Inner).split(b"\n")
    Third = len(InnerLines) // 3
    Fragments = [InnerLines[:Third], InnerLines[Third:2 * Third], InnerLines[2 * Third:]]

    def Partial(N):
        Total = b"; total=3" if N == 3 else b""
        return (b"From: a@example.org\nSubject: split message\nMIME-Version: 1.0\n"
                b"Content-Type: message/partial; id=\"part.1@example.org\"; number=%d%s\n\n" % (N, Total)
                + b"\n".join(Fragments[N - 1]).rstrip(b"\n") + b"\n")
    Cases.append(M.Case("MimePartialShuffled", {"IN.UUE": Mbox([Partial(2), Partial(3), Partial(1)])},
                        Expected={"SPLIT.BIN": Big}, Stdout=M.Run([M.Ok(b"SPLIT.BIN")])))
    # The same pieces with their Subjects numbered as mail programs number them: the
    # message/partial headers own them, and the message joins whole.
    def NumberedPartial(N):
        return Partial(N).replace(b"Subject: split message", b"Subject: split message [%d/3]" % N)
    Cases.append(M.Case("MimePartialNumberedSubjects", {"IN.UUE": Mbox([NumberedPartial(N) for N in (3, 1, 2)])},
                        Expected={"SPLIT.BIN": Big}, Stdout=M.Run([M.Ok(b"SPLIT.BIN")])))
    Cases.append(M.Case("MimePartialPartMissing", {"IN.UUE": Mbox([Partial(3), Partial(1)])},
                        Stdout=M.Run([M.Err(b"Section 2 of file part.1@example.org (3) is absent"),
                                      M.Err(b"Failed to decode completely part.1@example.org")])))

    # A message in parts is joined byte for byte: a part's empty lines at its end are the
    # message's (here the parts are cut after "line1" and its two empty lines, and right after
    # the enclosed header block's empty line); only the empty line a mailbox puts before its
    # next From line is not. The file is what Python's email parser finds in the whole message.
    Own = random.Random(2604)
    Text = NewMessage("notes", "The notes:\n")
    Text.add_attachment("line1\n\n\nline4\n", subtype="plain", filename="notes.txt", cte="7bit")
    Binary = bytes(Own.randrange(256) for _ in range(900))
    Attach(Text, Binary, "after.bin")
    Whole = Mail(Text)
    Parsed = email.parser.BytesParser(policy=email.policy.default).parsebytes(Whole)
    Files = {P.get_filename().upper(): P.get_payload(decode=True) for P in Parsed.iter_attachments()}
    assert Files["NOTES.TXT"].startswith(b"line1\n\n\nline4")

    def Pieces(Id, Parts, Totals):
        return [b"From: a@example.org\nSubject: in parts\nMIME-Version: 1.0\n"
                b"Content-Type: message/partial; id=\"%s\"; number=%d%s\n\n" % (Id, N + 1, Totals[N]) + P
                for N, P in enumerate(Parts)]
    Cut = Whole.index(b"line1\n\n\n") + len(b"line1\n\n\n")
    Header = Whole.index(b"\n\n") + 2
    for Name, At in [("MimePartialEndsInEmptyLines", Cut), ("MimePartialEndsAfterTheHeader", Header)]:
        Parts = Pieces(b"notes@example.org", [Whole[:At], Whole[At:]], [b"", b"; total=2"])
        Cases.append(M.Case(Name, {"IN.UUE": Mbox([Parts[1], Parts[0]])}, Expected=Files,
                            Stdout=M.Run([M.Ok(N.encode()) for N in Files])))
    # Without a readable total (none at all, or one past 32 bits) no part says the message is
    # all there: it is never joined as whole.
    Thirds = [Whole[:len(Whole) // 3], Whole[len(Whole) // 3:2 * len(Whole) // 3]]
    for Name, Total in [("MimePartialNoTotal", b""), ("MimePartialTotalTooLarge", b"; total=4294967296")]:
        Parts = Pieces(b"thirds@example.org", Thirds, [b"", Total])
        Cases.append(M.Case(Name, {"IN.UUE": Mbox(Parts)},
                            Stdout=M.Run([M.Err(b"Failed to decode completely thirds@example.org")])))
    # A gateway fragmented the fragments: each part of the message is itself sent in two parts.
    # The inner parts meet once the outer ones are joined.
    Inner = Pieces(b"inner@example.org", [Whole[:Cut], Whole[Cut:]], [b"; total=2", b"; total=2"])
    Outer = []
    for I, Part in enumerate(Inner):
        Half = len(Part) // 2
        Outer += Pieces(b"outer%d@example.org" % I, [Part[:Half], Part[Half:]], [b"; total=2", b"; total=2"])
    Cases.append(M.Case("MimePartialNested", {"IN.UUE": Mbox([Outer[3], Outer[0], Outer[2], Outer[1]])},
                        Expected=Files, Stdout=M.Run([M.Ok(N.encode()) for N in Files])))

    # Lines far longer than a header line's: a 7bit text attachment and a base64 body written
    # in one long line each are read whole, not cut.
    LongText = b"".join(b"word%d " % I for I in range(150)) + b"\n" + b"short line\n"
    Flat64 = base64.b64encode(Data(900))
    Long = (b"From: a@example.org\nSubject: long lines\nMIME-Version: 1.0\n"
            b"Content-Type: multipart/mixed; boundary=\"L\"\n\n--L\n"
            b"Content-Type: text/plain; name=long.txt\nContent-Transfer-Encoding: 7bit\n"
            b"Content-Disposition: attachment; filename=long.txt\n\n" + LongText + b"--L\n"
            b"Content-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
            b"Content-Disposition: attachment; filename=flat.bin\n\n" + Flat64 + b"\n--L--\n")
    assert len(LongText.split(b"\n")[0]) > 1024 and len(Flat64) > 1024
    Cases.append(M.Case("MimeLongLines", {"IN.UUE": Long},
                        Expected={"LONG.TXT": LongText[:-1], "FLAT.BIN": base64.b64decode(Flat64)},
                        Stdout=M.Run([M.Ok(b"LONG.TXT"), M.Ok(b"FLAT.BIN")])))

    # Hostile names from MIME and yEnc headers go through the begin line's rules: folders
    # dropped, an input never replaced. A name that cannot be used (the program's own entry
    # names, the input's) keeps its bytes all the same, as UNKNOWN.nnn; so do ".." and a folder's
    # name, and a name of nothing but folders.
    A, B, C, D = Data(10), Data(20), Data(30), Data(40)
    Hostile = NewMessage("hostile")
    Attach(Hostile, A, "../../up.txt")
    Attach(Hostile, B, "/etc/passwd")
    Attach(Hostile, C, ".uuvorn-00000001.part")
    Attach(Hostile, D, "IN.UUE")
    YencLines = YencSingle(b"../../../y.bin", A)
    Cases.append(M.Case("MimeAndYencHostileNames", {"IN.UUE": Mail(Hostile) + b"\n".join(YencLines) + b"\n"},
                        Args=[b"-l", b"IN.UUE"], Expected={"up.txt": A, "passwd": B, "y.bin": A,
                                                            "UNKNOWN.001": C, "UNKNOWN.002": D},
                        Stdout=M.Run([b" \xfe up.txt", b" \xfe passwd", b" \xfe UNKNOWN.001",
                                      b" \xfe UNKNOWN.002", b" \xfe y.bin"])))
    Dots = NewMessage("dots")
    Own = random.Random(2602)
    E, F, G = (bytes(Own.randrange(256) for _ in range(Size)) for Size in (11, 12, 13))
    Attach(Dots, E, "..")
    Attach(Dots, F, "photos")
    Attach(Dots, G, "x.bin")
    DotsText = Mail(Dots).replace(b'filename="x.bin"', b"filename*=utf-8''%2e%2e")
    assert b"%2e%2e" in DotsText
    NoName = b"begin-base64 644\n" + base64.encodebytes(A) + b"====\n"
    Cases.append(M.Case("MimeUnusableNamesKeepTheirBytes",
                        {"IN.UUE": Mbox([DotsText, b"Subject: no name\n\n" + NoName]), "PHOTOS": M.FOLDER},
                        Expected={"UNKNOWN.001": E, "UNKNOWN.002": F, "UNKNOWN.003": G, "UNKNOWN.004": A},
                        Stdout=M.Run([M.Ok(b"UNKNOWN.001"), M.Ok(b"UNKNOWN.002"), M.Ok(b"UNKNOWN.003"),
                                      M.Err(b"File name expected"), M.Ok(b"UNKNOWN.004")])))

    # Three hundred messages, each with a base64 attachment: three hundred files, whole.
    Many = []
    Names = []
    Expected = {}
    for I in range(300):
        Payload = Data(50 + I)
        Msg = NewMessage("file %d" % I)
        Name = "f%03d.dat" % I
        Attach(Msg, Payload, Name)
        Many.append(Mail(Msg))
        Names.append(Name.upper().encode())
        Expected[Name.upper()] = Payload
    Cases.append(M.Case("MimeMailbox300", {"IN.UUE": Mbox(Many)}, Expected=Expected,
                        Stdout=M.Run([M.Ok(N) for N in Names])))
    return Cases


# ---------------------------------------------------------------------------------------------
# yEnc, from uuenview and from an encoder written here from the yEnc 1.3 description.

import zlib


def YencData(Data, Line=128, EscapeDot=True):
    """The data lines: each byte + 42; NUL, LF, CR and "=" escaped as "=" and the byte + 64,
    and a TAB or blank that would start or end a line, and a dot that would start one, too."""
    Lines, Current = [], bytearray()
    for B in Data:
        C = (B + 42) & 255
        First, Critical = not Current, C in (0, 10, 13, 61)
        if Critical or (C in (9, 32) and (First or len(Current) >= Line - 1)) or (C == 46 and First and EscapeDot):
            Current += bytes([61, (C + 64) & 255])
        else:
            Current.append(C)
        if len(Current) >= Line:
            Lines.append(bytes(Current))
            Current = bytearray()
    if Current:
        Lines.append(bytes(Current))
    return Lines


def YencSingle(Name, Data, Size=None, Crc=None, EscapeDot=True):
    Head = b"=ybegin line=128 size=%d name=%s" % (len(Data) if Size is None else Size, Name)
    if Size is False:
        Head = b"=ybegin line=128 name=" + Name
    return [Head] + YencData(Data, EscapeDot=EscapeDot) + [b"=yend size=%d crc32=%08x" % (len(Data), zlib.crc32(Data) if Crc is None else Crc)]


def YencParts(Name, Data, Count, Begins=None):
    """Count parts with total=, =ypart and pcrc32 each, crc32 in the last."""
    Step = -(-len(Data) // Count)
    Parts = []
    for I in range(Count):
        Chunk = Data[I * Step:(I + 1) * Step]
        Begin = (Begins or {}).get(I + 1, I * Step + 1)
        Lines = [b"=ybegin part=%d total=%d line=128 size=%d name=%s" % (I + 1, Count, len(Data), Name),
                 b"=ypart begin=%d end=%d" % (Begin, Begin + len(Chunk) - 1)]
        Lines += YencData(Chunk)
        Tail = b"=yend size=%d part=%d pcrc32=%08x" % (len(Chunk), I + 1, zlib.crc32(Chunk))
        if I == Count - 1:
            Tail += b" crc32=%08x" % zlib.crc32(Data)
        Parts.append(Lines + [Tail])
    return Parts


def Article(Number, Lines):
    return [b"From poster@example.org Fri Dec 25 10:00:00 2026", b"Subject: post %d" % Number, b""] + Lines + [b""]


def YencCases(M):
    Cases = []
    Video = Fixture("yenc", "video.bin")
    Cases.append(M.Case("YencFromUuenview", {"IN.UUE": Fixture("yenc", "video.yenc")},
                        M.Run([M.Ok(b"VIDEO.BIN")]), Expected={"VIDEO.BIN": Video}))
    Parts = [Fixture("yenc", "video.%03d" % N) for N in (1, 2, 3)]
    Cases.append(M.Case("YencPartsFromUuenviewShuffled", {"IN.UUE": Parts[2] + Parts[0] + Parts[1]},
                        M.Run([M.Ok(b"VIDEO.BIN", 3)]), Expected={"VIDEO.BIN": Video}))
    R = random.Random(1618)

    def Data(Size):
        return bytes(R.randrange(256) for _ in range(Size))
    # Raw bytes 26 (Ctrl-Z) in the data, dots doubled at line starts as news sends them, CR LF
    # line ends, a name with blanks, and a UU file after it in the same input.
    Odd = bytes([26 - 42 & 255, 46 - 42 & 255, 46 - 42 & 255]) * 700 + Data(3000) + bytes([26 - 42 & 255]) * 300
    Lines = YencSingle(b"my odd file.bin", Odd, EscapeDot=False)
    Lines = [b"." + L if L.startswith(b".") else L for L in Lines]
    assert any(L.startswith(b"..") for L in Lines) and any(b"\x1a" in L for L in Lines)
    After = Data(90)
    Input = b"\r\n".join(Lines + M.SinglePart(b"after.bin", After)) + b"\r\n"
    Cases.append(M.Case("YencCtrlZDotsCrLfLongName", {"IN.UUE": Input}, Args=[b"-l", b"IN.UUE"],
                        Expected={"my odd file.bin": Odd, "after.bin": After},
                        Stdout=M.Run([b" \xfe my odd file.bin", b" \xfe after.bin"])))
    # An input ends its last line, and a Ctrl-Z with nothing after it ends its input, and the
    # line before it, in every form (a DOS tool's end of file): the yEnc line ends at it, and the
    # =yend line of the next input ends the file, one byte short.
    First = b"=ybegin line=128 size=3 name=z.bin\nab\x1a"
    Second = b"=yend size=3\n"

    def YencDecode(Text):
        Out, Escape = bytearray(), False
        for C in Text:
            if C == 61 and not Escape:
                Escape = True
                continue
            Out.append((C - (106 if Escape else 42)) & 255)
            Escape = False
        return bytes(Out)
    Cases.append(M.Case("YencInputEndsItsLine", {"A.UUE": First, "B.UUE": Second}, Args=[b"A.UUE", b"B.UUE"],
                        Expected={"Z.BIN": YencDecode(b"ab")},
                        Stdout=M.Run([M.Err(b"Size mismatch of file Z.BIN, Listed=3, Calculated=2")])))
    # Parts in articles of a mailbox, shuffled; then one with a part missing.
    Big = Data(50000)
    P = YencParts(b"big.bin", Big, 5)
    Box = b"\n".join(sum((Article(N, P[N - 1]) for N in (4, 2, 5, 1, 3)), [])) + b"\n"
    Cases.append(M.Case("YencPartsShuffledInMailbox", {"IN.UUE": Box}, M.Run([M.Ok(b"BIG.BIN", 5)]),
                        Expected={"BIG.BIN": Big}))
    # The parts after the missing one keep their places: its bytes are zeros, for a repair tool.
    Missing = b"\n".join(sum((Article(N, P[N - 1]) for N in (4, 2, 5, 1)), [])) + b"\n"
    Cases.append(M.Case("YencPartMissing", {"IN.UUE": Missing},
                        M.Run([M.Err(b"Section 3 of file BIG.BIN (5) is absent"),
                               M.Err(b"Failed to decode completely BIG.BIN")]),
                        Expected={"BIG.BIN": Big[:20000] + bytes(10000) + Big[30000:]}))
    # One byte changed in part 2: its pcrc32 and the file's crc32 both fail; no success line,
    # and the bytes as they came are kept.
    BadBig = bytearray(Big)
    BadBig[12345] ^= 0x40
    BadBig = bytes(BadBig)
    Bad = YencParts(b"big.bin", BadBig, 5)
    Bad[1][-1], Bad[4][-1] = P[1][-1], P[4][-1]
    Box = lambda Parts: b"\n".join(sum(Parts, [])) + b"\n"
    Cases.append(M.Case("YencDamagedByte", {"IN.UUE": Box(Bad)}, Expected={"BIG.BIN": BadBig},
                        Stdout=M.Run([M.Err(b"CRC error \xc4 BIG.BIN, Section 2"),
                                      M.Err(b"CRC mismatch of file BIG.BIN, Listed=%08X, Calculated=%08X"
                                            % (zlib.crc32(Big), zlib.crc32(BadBig))),
                                      M.Err(b"Failed to decode completely BIG.BIN")])))
    # A good repost of the damaged part ("can someone repost part 2?") mends the file: it takes
    # the damaged copy's place, and the file, which waited for it, is joined whole. A repost as
    # damaged as the first changes nothing; a second good copy of a good part is a duplicate.
    Reply = [b"From poster@example.org Fri Dec 25 11:00:00 2026", b"Subject: Re: part 2 again", b"",
             b"Here it is again.", b""]
    Cases.append(M.Case("YencRepostMendsADamagedPart", {"IN.UUE": Box(Bad + [Reply + P[1]])},
                        Expected={"BIG.BIN": Big},
                        Stdout=M.Run([M.Err(b"CRC error \xc4 BIG.BIN, Section 2"), M.Ok(b"BIG.BIN", 5)])))
    Cases.append(M.Case("YencRepostDamagedToo", {"IN.UUE": Box(Bad + [Reply + Bad[1]])}, Expected={"BIG.BIN": BadBig},
                        Stdout=M.Run([M.Err(b"CRC error \xc4 BIG.BIN, Section 2"),
                                      M.Err(b"CRC error \xc4 BIG.BIN, Section 2"),
                                      M.Err(b"CRC mismatch of file BIG.BIN, Listed=%08X, Calculated=%08X"
                                            % (zlib.crc32(Big), zlib.crc32(BadBig))),
                                      M.Err(b"Failed to decode completely BIG.BIN")])))
    Cases.append(M.Case("YencGoodDuplicateKeepsTheFirst", {"IN.UUE": Box([P[0], P[1], Reply + Bad[1], P[2], P[3], P[4]])},
                        Expected={"BIG.BIN": Big},
                        Stdout=M.Run([M.Err(b"Duplicate section 2 of file BIG.BIN"), M.Ok(b"BIG.BIN", 5)])))
    # Only the whole file's crc32 is wrong.
    WrongCrc = [list(X) for X in P]
    WrongCrc[4][-1] = WrongCrc[4][-1][:-8] + b"%08x" % (zlib.crc32(Big) ^ 1)
    Cases.append(M.Case("YencFileCrcMismatch", {"IN.UUE": Box(WrongCrc)}, Expected={"BIG.BIN": Big},
                        Stdout=M.Run([M.Err(b"CRC mismatch of file BIG.BIN, Listed=%08X, Calculated=%08X"
                                            % (zlib.crc32(Big) ^ 1, zlib.crc32(Big)))])))
    # Part 3 cut off before its =yend line by part 4's =ybegin; parts that overlap; no size.
    Cut = [list(X) for X in P]
    Cut[2] = Cut[2][:-1]
    Cases.append(M.Case("YencPartCutShort", {"IN.UUE": Box(Cut)}, Expected={"BIG.BIN": Big},
                        Stdout=M.Run([M.Err(b"Failed to decode completely BIG.BIN")])))
    # A part without its =ypart line: its data from its first line on, but no place for it.
    NoPlace = [list(X) for X in P]
    del NoPlace[1][1]
    Cases.append(M.Case("YencPartWithoutPlace", {"IN.UUE": Box(NoPlace)}, Expected={"BIG.BIN": Big},
                        Stdout=M.Run([M.Err(b"Failed to decode completely BIG.BIN")])))
    Overlap = YencParts(b"big.bin", Big, 5, Begins={3: 19990})
    Cases.append(M.Case("YencPartsOverlap", {"IN.UUE": Box(Overlap)}, Expected={"BIG.BIN": Big},
                        Stdout=M.Run([M.Err(b"Failed to decode completely BIG.BIN")])))
    Small = Data(500)
    Cases.append(M.Case("YencNoSize", {"IN.UUE": M.Join(YencSingle(b"nosize.bin", Small, Size=False), b"\n")},
                        Expected={"NOSIZE.BIN": Small},
                        Stdout=M.Run([M.Err(b"Failed to decode completely NOSIZE.BIN")])))
    Cases.append(M.Case("YencSingleCrcMismatch",
                        {"IN.UUE": M.Join(YencSingle(b"one.bin", Small, Crc=zlib.crc32(Small) ^ 2), b"\n")},
                        Expected={"ONE.BIN": Small},
                        Stdout=M.Run([M.Err(b"CRC mismatch of file ONE.BIN, Listed=%08X, Calculated=%08X"
                                            % (zlib.crc32(Small) ^ 2, zlib.crc32(Small)))])))
    # The =yend size of a single part is checked as its =ybegin size is, and a pcrc32 as a crc32.
    EndSize = YencSingle(b"end.bin", Small)
    EndSize[-1] = EndSize[-1].replace(b"=yend size=500", b"=yend size=501")
    Cases.append(M.Case("YencEndSizeDiffers", {"IN.UUE": M.Join(EndSize, b"\n")}, Expected={"END.BIN": Small},
                        Stdout=M.Run([M.Err(b"Size mismatch of file END.BIN, Listed=501, Calculated=500")])))
    BeginSize = YencSingle(b"begin.bin", Small, Size=501)
    Cases.append(M.Case("YencBeginSizeDiffers", {"IN.UUE": M.Join(BeginSize, b"\n")}, Expected={"BEGIN.BIN": Small},
                        Stdout=M.Run([M.Err(b"Size mismatch of file BEGIN.BIN, Listed=501, Calculated=500")])))
    PartCrc = YencSingle(b"pcrc.bin", Small)
    PartCrc[-1] = b"=yend size=500 pcrc32=%08x" % (zlib.crc32(Small) ^ 4)
    Cases.append(M.Case("YencSinglePartCrcMismatch", {"IN.UUE": M.Join(PartCrc, b"\n")}, Expected={"PCRC.BIN": Small},
                        Stdout=M.Run([M.Err(b"CRC mismatch of file PCRC.BIN, Listed=%08X, Calculated=%08X"
                                            % (zlib.crc32(Small) ^ 4, zlib.crc32(Small)))])))
    # Parts whose =ybegin lines give no size: no file size to hold the join to.
    NoSize = [[Line.replace(b" size=%d" % len(Big), b"") for Line in X] for X in P]
    Cases.append(M.Case("YencPartsNoSize", {"IN.UUE": Box(NoSize)}, Expected={"BIG.BIN": Big},
                        Stdout=M.Run([M.Err(b"Failed to decode completely BIG.BIN")])))
    # A part whose =ypart end says more than it holds.
    Longer = [list(X) for X in P]
    Longer[1][1] = b"=ypart begin=10001 end=20010"
    Cases.append(M.Case("YencPartPlaceLongerThanItsData", {"IN.UUE": Box(Longer)}, Expected={"BIG.BIN": Big},
                        Stdout=M.Run([M.Err(b"Failed to decode completely BIG.BIN")])))
    return Cases


# ---------------------------------------------------------------------------------------------
# BinHex, from the fixtures that macutils' binhex and Perl's Convert::BinHex wrote (see
# tests/unit/binhex/fixtures/README.md).

def BinHexFixture(Name):
    with open(os.path.join(HERE, "..", "unit", "binhex", "fixtures", Name), "rb") as File:
        return File.read()


HQX_ALPHABET = b"!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr"


def BinHexPlain(Text):
    """The bytes a BinHex text stands for, its 6-bit characters packed and its runs expanded."""
    Body = Text[Text.index(b":", Text.index(b"(This file")) + 1:]
    Body = Body[:Body.index(b":")]
    Bits, Count, Packed = 0, 0, bytearray()
    for C in Body:
        if C in b" \t\r\n":
            continue
        Bits, Count = Bits << 6 | HQX_ALPHABET.index(C), Count + 6
        if Count >= 8:
            Count -= 8
            Packed.append(Bits >> Count & 255)
    Plain, I = bytearray(), 0
    while I < len(Packed):
        if Packed[I] == 0x90 and I + 1 < len(Packed):
            N = Packed[I + 1]
            Plain += b"\x90" if N == 0 else bytes([Plain[-1]]) * (N - 1)
            I += 2
        else:
            Plain.append(Packed[I])
            I += 1
    return bytes(Plain)


def BinHexResourceCrcOk(Text):
    """Whether the resource fork of a BinHex text agrees with its CRC-16 (the XMODEM CRC of
    binascii.crc_hqx: the format's CRC over the fork and two zero bytes); None when the fork is
    cut short."""
    Plain = BinHexPlain(Text)
    NameLength = Plain[0]
    Header = Plain[1 + NameLength + 1:]
    DataLength, ResourceLength = int.from_bytes(Header[10:14], "big"), int.from_bytes(Header[14:18], "big")
    At = 1 + NameLength + 21 + DataLength + 2
    if len(Plain) < At + ResourceLength + 2:
        return None
    Fork, Stored = Plain[At:At + ResourceLength], int.from_bytes(Plain[At + ResourceLength:At + ResourceLength + 2], "big")
    return binascii.crc_hqx(Fork, 0) == Stored


def BinHexDataFork(Text):
    """The data fork of a BinHex text, decoded here from the format's definition with no check
    of its CRCs: what a decoder that keeps damaged bytes writes."""
    Body = Text[Text.index(b":", Text.index(b"(This file")) + 1:]
    Body = Body[:Body.index(b":")]
    Bits, Count, Packed = 0, 0, bytearray()
    for C in Body:
        if C in b" \t\r\n":
            continue
        Bits, Count = Bits << 6 | HQX_ALPHABET.index(C), Count + 6
        if Count >= 8:
            Count -= 8
            Packed.append(Bits >> Count & 255)
    Plain, I = bytearray(), 0
    while I < len(Packed):
        if Packed[I] == 0x90 and I + 1 < len(Packed):
            N = Packed[I + 1]
            Plain += b"\x90" if N == 0 else bytes([Plain[-1]]) * (N - 1)
            I += 2
        else:
            Plain.append(Packed[I])
            I += 1
    NameLength = Plain[0]
    Header = Plain[1 + NameLength + 1:]
    DataLength = int.from_bytes(Header[10:14], "big")
    # The length byte, the name, and version, type, creator, flags, two lengths and the CRC.
    Start = 1 + NameLength + 21
    return bytes(Plain[Start:Start + DataLength])


def BinHexCases(M):
    Cases = []
    Text, Runs, Small = BinHexFixture("text.txt"), BinHexFixture("runs.bin"), BinHexFixture("small.bin")
    Uu = bytes(range(60))
    Mail = (b"Subject: two files\n\nHere:\n\n" + BinHexFixture("text.hqx") + b"\nand\n"
            + M.Join(M.SinglePart(b"uu.bin", Uu), b"\n") + BinHexFixture("runs.hqx"))
    Cases.append(M.Case("BinHexFromMacutils", {"IN.UUE": Mail},
                        M.Run([M.Ok(b"TEXT.TXT"), M.Ok(b"UU.BIN"), M.Ok(b"RUNS.BIN")]),
                        Expected={"TEXT.TXT": Text, "UU.BIN": Uu, "RUNS.BIN": Runs}))
    Cases.append(M.Case("BinHexResourceFork", {"IN.UUE": BinHexFixture("both.hqx")},
                        M.Run([M.Ok(b"BOTH"), M.Err(b"Resource fork not written BOTH")]),
                        Expected={"BOTH": Small}))
    # A character of the resource fork changed, the data fork left whole: the resource fork's
    # CRC failure is said (the fork is not written, but the transfer was damaged).
    Both = BinHexFixture("both.hqx")
    assert BinHexResourceCrcOk(Both)
    BadFork = None
    Close = Both.rindex(b":")
    for At in range(Close - 1, Close - 200, -1):
        if Both[At:At + 1] in b"\r\n":
            continue
        Try = bytearray(Both)
        Try[At] = HQX_ALPHABET[(HQX_ALPHABET.index(Try[At]) + 1) % 64]
        Try = bytes(Try)
        if BinHexDataFork(Try) == Small and BinHexResourceCrcOk(Try) is False:
            BadFork = Try
            break
    assert BadFork is not None
    Cases.append(M.Case("BinHexResourceForkBadCrc", {"IN.UUE": BadFork},
                        M.Run([M.Ok(b"BOTH"), M.Err(b"Resource fork not written BOTH"),
                               M.Err(b"CRC error \xc4 BOTH, resource fork")]),
                        Expected={"BOTH": Small}))
    # A character of the data changed: the data fork's CRC fails. The first change, in the
    # first line that has one, that leaves the data fork's length as it was.
    Lines = BinHexFixture("runs.hqx").split(b"\n")
    Found = False
    for Row in range(3, len(Lines)):
        for At in range(len(Lines[Row])):
            Line = bytearray(Lines[Row])
            Line[At] = HQX_ALPHABET[(HQX_ALPHABET.index(Line[At]) + 32) % 64]
            Fork = BinHexDataFork(b"\n".join(Lines[:Row] + [bytes(Line)] + Lines[Row + 1:]))
            if Fork != Runs and len(Fork) == len(Runs):
                Lines[Row], Found = bytes(Line), True
                break
        if Found:
            break
    Damaged = b"\n".join(Lines)
    assert BinHexDataFork(BinHexFixture("runs.hqx")) == Runs and BinHexDataFork(Damaged) != Runs
    Cases.append(M.Case("BinHexBadCrc", {"IN.UUE": Damaged},
                        Stdout=M.Run([M.Err(b"Failed to decode completely RUNS.BIN")]),
                        Expected={"RUNS.BIN": BinHexDataFork(Damaged)}))
    # Cut off before its closing colon.
    Whole = BinHexFixture("text.hqx")
    Cut = Whole[:Whole.rindex(b":") - 20] + b"\n"
    Cases.append(M.Case("BinHexCutShort", {"IN.UUE": Cut}, Stdout=M.Run([M.NotTerminated(b"TEXT.TXT")]),
                        Expected={"TEXT.TXT": Text[:len(BinHexDataFork(Cut + b":"))]}))
    return Cases


def FormCases(M):
    return XxCases(M) + Base64Cases(M) + MimeCases(M) + YencCases(M) + BinHexCases(M)
