"""Cases where two forms meet in one archive, and where one input ends and the next begins.
Imported by make_cases.py, whose helpers (Case, Run, Ok, Err, ...) are passed in as M; the
mails come from Python's email package (form_cases' Mail and NewMessage), the posts from
uuenview (fixtures/uuenview-*), the UU lines from binascii."""
import base64
import email.charset
import email.encoders
import email.mime.nonmultipart
import email.mime.text
import os
import random

import form_cases

HERE = os.path.dirname(os.path.abspath(__file__))


def Fixture(*Parts):
    with open(os.path.join(HERE, "fixtures", *Parts), "rb") as File:
        return File.read()


FROM = b"From poster@example.org Fri Dec 25 10:00:00 2026"


def Mailbox(Messages):
    """Messages (bytes, LF line ends) in one mailbox, each after its From line and an empty
    line after it, as mail programs store them."""
    return b"".join(FROM + b"\n" + M.rstrip(b"\n") + b"\n\n" for M in Messages)


def Article(Subject, Lines, Prose=b"", Signature=True):
    """A news article: headers, some prose, the lines, a signature."""
    Head = [b"From: Fred Bloggs <fred@example.org>", b"Newsgroups: alt.binaries.test",
            b"Subject: " + Subject, b"Date: Fri, 25 Dec 2026 10:00:00 +0000", b""]
    Tail = [b"", b"-- ", b"Fred Bloggs"] if Signature else []
    return b"\n".join(Head + ([Prose] if Prose else []) + Lines + Tail) + b"\n"


def YencDecode(Lines):
    """yEnc data lines decoded from the format's definition: each byte less 42, an escaped
    one ("=" before it) less 64 more."""
    Out = bytearray()
    for Line in Lines:
        Escape = False
        for C in Line.rstrip(b"\r"):
            if C == 61 and not Escape:
                Escape = True
                continue
            Out.append((C - (106 if Escape else 42)) & 255)
            Escape = False
    return bytes(Out)


def MeetCases(M):
    Cases = []
    R = random.Random(3101)

    def Data(Size):
        return bytes(R.randrange(256) for _ in range(Size))
    Holiday = Fixture("uuenview-posts", "holiday.zip")

    # Posts numbered twice, in the Subject and in a Message/Partial header (uuenview's base64
    # and xx posts): joined by the header's id, number and total, whole.
    B64 = [Fixture("uuenview-posts-b", "art%03d" % N) for N in range(1, 5)]
    Xx = [Fixture("uuenview-posts-x", "art%03d" % N) for N in range(1, 6)]
    Cases.append(M.Case("MeetPartialHeaderWinsBase64", {"IN.UUE": Mailbox([B64[I] for I in (2, 0, 3, 1)])},
                        M.Run([M.Ok(b"HOLIDAY.ZIP")]), Expected={"HOLIDAY.ZIP": Holiday}))
    Cases.append(M.Case("MeetPartialHeaderWinsXx", {"IN.UUE": Mailbox(Xx)},
                        M.Run([M.Ok(b"HOLIDAY.ZIP")]), Expected={"HOLIDAY.ZIP": Holiday}))

    # A sectioned file whose articles stand among those of another post, each of those with
    # its Message/Partial header: each article has one owner, and both files come out whole.
    Doc = Data(45 * 30 + 7)
    Sections, _ = M.MultiPart(b"data.zip", Doc, 3, Sums=False)
    Sec = [Article(b"data.zip (%d/3)" % (N + 1), Sections[N], Prose=b"Here is the next section.",
                   Signature=False) for N in range(3)]
    Cases.append(M.Case("MeetSectionAmongPartialArticles",
                        {"IN.UUE": Mailbox([Sec[0], B64[1], Sec[1], B64[0], B64[3], Sec[2], B64[2]])},
                        M.Run([M.Ok(b"DATA.ZIP", 3), M.Ok(b"HOLIDAY.ZIP")]),
                        Expected={"DATA.ZIP": Doc, "HOLIDAY.ZIP": Holiday}))

    # An open section, then a begin-base64 file before its next section: the file is read for
    # what it is, and the section's data ends as at its next header. In one input as the
    # smallest case, and as separate inputs with a mail of Python's between.
    X, Hello = Data(90), b"Hello world\n"
    Two, _ = M.MultiPart(b"x.zip", X, 2, Sums=False)
    Minimal = Two[0] + [b"begin-base64 644 b.bin", base64.b64encode(Hello), b"===="] + Two[1]
    Cases.append(M.Case("MeetBase64FileInsideAnOpenSection", {"IN.UUE": M.Join(Minimal, b"\n")},
                        M.Run([M.Ok(b"B.BIN"), M.Ok(b"X.ZIP", 2)]), Expected={"B.BIN": Hello, "X.ZIP": X}))
    Sheet = Data(2000)
    Mail = form_cases.NewMessage("the sheet", "Here is the sheet you asked for.\n\n-- \nAnn\n")
    form_cases.Attach(Mail, Sheet, "sheet.xls", ("application", "vnd.ms-excel"))
    Cases.append(M.Case("MeetMailBetweenSectionInputs",
                        {"sec1.uue": M.Join(Two[0]), "mail.eml": form_cases.Mail(Mail),
                         "sec2.uue": M.Join(Two[1])},
                        M.Run([M.Ok(b"SHEET.XLS"), M.Ok(b"X.ZIP", 2)]),
                        Args=[b"sec1.uue", b"mail.eml", b"sec2.uue"], Expected={"SHEET.XLS": Sheet, "X.ZIP": X}))

    # A numbered post's part 1 still open at its article's end, then a mail with a begin-base64
    # file before part 2: the file is read for what it is, and part 1 stays part 1.
    Post = Data(45 * 16)
    PostParts, _ = M.Posted(b"post.zip", Post, 2, lambda N, T: b"post.zip (%d/%d)" % (N, T))
    Between = b"Subject: the list\n\nThe list, as promised.\n\n" + b"\n".join(
        [b"begin-base64 644 list.txt"] + base64.encodebytes(Hello * 20).rstrip(b"\n").split(b"\n") + [b"===="]) + b"\n"
    Cases.append(M.Case("MeetBase64FileBetweenPostParts", {"IN.UUE": Mailbox([PostParts[0], Between, PostParts[1]])},
                        M.Run([M.Ok(b"LIST.TXT"), M.Ok(b"POST.ZIP", 2)]), Expected={"LIST.TXT": Hello * 20, "POST.ZIP": Post}))
    # The same as three inputs, the middle one what sharutils' uuencode -m writes: no header
    # ends part 1's article before the file.
    Cases.append(M.Case("MeetBase64InputBetweenPostParts",
                        {"part1.uue": PostParts[0], "list.b64": Fixture("base64", "photo.b64"), "part2.uue": PostParts[1]},
                        M.Run([M.Ok(b"PHOTO.JPG"), M.Ok(b"POST.ZIP", 2)]), Args=[b"part1.uue", b"list.b64", b"part2.uue"],
                        Expected={"PHOTO.JPG": Fixture("base64", "photo.jpg"), "POST.ZIP": Post}))

    # A UU article cut off, then a mail with a MIME attachment and one with a begin-base64
    # file: the cut file is not terminated, the others are read for what they are.
    Pic = Data(45 * 20)
    Lines = M.SinglePart(b"pic.jpg", Pic)
    Cut = Article(b"pic.jpg", Lines[:9], Prose=b"The picture from Sunday:", Signature=False)
    Note = Data(300)
    Other = b"Subject: notes\n\nThe notes, as begin-base64:\n\n" + b"\n".join(
        [b"begin-base64 644 notes.bin"] + base64.encodebytes(Note).rstrip(b"\n").split(b"\n") + [b"===="]) + b"\n"
    Cases.append(M.Case("MeetCutUuThenOtherForms", {"IN.UUE": Mailbox([Cut, form_cases.Mail(Mail), Other])},
                        M.Run([M.NotTerminated(b"PIC.JPG"), M.Ok(b"SHEET.XLS"), M.Ok(b"NOTES.BIN")]),
                        Expected={"PIC.JPG": Pic[:45 * 8], "SHEET.XLS": Sheet, "NOTES.BIN": Note}))
    # A yEnc article cut off, then the same three: each read for what it is.
    Video = Fixture("yenc", "video.yenc").split(b"\n")
    assert Video[0].startswith(b"=ybegin ") and not any(L.startswith(b"=y") for L in Video[1:40])
    CutYenc = b"Subject: video\n\n" + b"\n".join(Video[:40]) + b"\n"
    Kept = YencDecode(Video[1:40])
    assert Kept == Fixture("yenc", "video.bin")[:len(Kept)]
    Uu = b"Subject: pic\n\n" + b"\n".join(Lines) + b"\n"
    Cases.append(M.Case("MeetCutYencThenOtherForms", {"IN.UUE": Mailbox([CutYenc, form_cases.Mail(Mail), Other, Uu])},
                        M.Run([M.NotTerminated(b"VIDEO.BIN"), M.Ok(b"SHEET.XLS"), M.Ok(b"NOTES.BIN"), M.Ok(b"PIC.JPG")]),
                        Expected={"VIDEO.BIN": Kept, "SHEET.XLS": Sheet, "NOTES.BIN": Note, "PIC.JPG": Pic}))
    # A bare From line and plain headers (a text part's among them) end nothing: UU data split
    # over articles that carry no numbers still runs on.
    Split = Article(b"pic.jpg", Lines[:12], Prose=b"The picture, first half:", Signature=False)
    Rest = (b"From: Fred Bloggs <fred@example.org>\nSubject: pic.jpg, the rest\nMIME-Version: 1.0\n"
            b"Content-Type: text/plain; charset=us-ascii\n\n" + b"\n".join(Lines[12:]) + b"\n")
    Cases.append(M.Case("MeetPlainHeadersEndNothing", {"IN.UUE": Mailbox([Split, Rest])},
                        M.Run([M.Ok(b"PIC.JPG")]), Expected={"PIC.JPG": Pic}))

    # A part's header block followed at once by its base64 body, with no empty line.
    Attachment = Data(1500)
    Packed = form_cases.NewMessage("packed", "The report is attached.\n")
    form_cases.Attach(Packed, Attachment, "report.pdf", ("application", "pdf"))
    Text = form_cases.Mail(Packed)
    Head = Text.index(b"\n\n", Text.index(b'Content-Disposition: attachment; filename="report.pdf"')) + 1
    Cases.append(M.Case("MeetBase64BodyWithoutEmptyLine", {"IN.UUE": Mailbox([Text[:Head] + Text[Head + 1:]])},
                        M.Run([M.Ok(b"REPORT.PDF")]), Expected={"REPORT.PDF": Attachment}))

    # A numbered post whose later parts open with a ruled line of 40 equals signs (a data line
    # of 29 bytes by its shape): prose, so each part becomes its section.
    Zip = Data(45 * 24)
    Posts, _ = M.Posted(b"pics.zip", Zip, 3, lambda N, T: b"pics.zip (%d/%d)" % (N, T))
    Ruled = [P.replace(b"alt.binaries.test\n\n", b"alt.binaries.test\n\nPart follows.\n" + b"=" * 40 + b"\n")
             if N > 0 else P for N, P in enumerate(Posts)]
    assert all(b"=" * 40 in P for P in Ruled[1:])
    Cases.append(M.Case("MeetRuledLineInNumberedArticles", {"IN.UUE": Mailbox(Ruled)},
                        M.Run([M.Ok(b"PICS.ZIP", 3)]), Expected={"PICS.ZIP": Zip}))

    # A Content-Type line quoted in body text, an indented section header after it.
    Quoted = (b"Subject: my mailer\n\nMy mailer put this above the file:\nContent-Type: text/plain\n   "
              + M.Join(Two[0][:1], b"\n") + M.Join(Two[0][1:], b"\n") + b"\nand the rest:\n" + M.Join(Two[1], b"\n"))
    Cases.append(M.Case("MeetIndentedSectionAfterContentType", {"IN.UUE": Quoted},
                        M.Run([M.Ok(b"X.ZIP", 2)]), Expected={"X.ZIP": X}))

    # A UU file pasted into a text part that the mailer wrote in base64, beside an
    # attachment: the text is undone before the UU lines are read.
    Also, Sheet2 = Data(700), Data(900)

    def PastedText(Name, Payload):
        Lines = [L.decode() for L in M.SinglePart(Name, Payload)]
        return ("Hi Ann,\n\n> Could you send the file again?\n\nHere it is, pasted below. Caf\u00e9 at ten?\n\n"
                + "\n".join(Lines) + "\n\n-- \nFred Bloggs\n")
    Mixed = form_cases.NewMessage("two files", "")
    Mixed.set_content(PastedText(b"also.bin", Also), cte="base64")
    form_cases.Attach(Mixed, Sheet2, "sheet2.xls", ("application", "vnd.ms-excel"))
    MixedText = form_cases.Mail(Mixed)
    assert b"begin 644" not in MixedText
    Cases.append(M.Case("MeetUuInBase64TextPart", {"IN.UUE": Mailbox([MixedText])},
                        M.Run([M.Ok(b"ALSO.BIN"), M.Ok(b"SHEET2.XLS")]),
                        Expected={"ALSO.BIN": Also, "SHEET2.XLS": Sheet2}))

    # The same in quoted-printable, which mailers choose for long lines or non-ASCII prose: every
    # "=" of the UU lines is written "=3D", a long line is broken softly. Bytes "u9-" are UU's
    # "=3DM", so the lines hold what quoted-printable would undo once more. A multipart mail,
    # a single-part one (Python's MIMEText with its charset set to quoted-printable), a mail
    # of prose alone in quoted-printable (one with a begin line of prose), one from an older
    # encoder that writes every blank "=20" (the begin line's too), and a plain mail
    # whose UU lines hold "=3DM" as they stand, which must be read as they are.
    Q = random.Random(3102)

    def WithEquals(Size):
        Bytes = bytearray(Q.randrange(256) for _ in range(Size))
        for At in range(0, Size - 3, 45):
            Bytes[At:At + 3] = b"u9-"
        return bytes(Bytes)
    Pasted, Letter, Plain = WithEquals(900), WithEquals(1400), WithEquals(500)
    assert b"=3DM" in M.Join(M.SinglePart(b"plain.bin", Plain), b"\n")
    Quoted = form_cases.NewMessage("the file again", "")
    Quoted.set_content(PastedText(b"pasted.bin", Pasted), cte="quoted-printable")
    form_cases.Attach(Quoted, Sheet2, "sheet2.xls", ("application", "vnd.ms-excel"))
    QuotedMail = form_cases.Mail(Quoted)
    assert b"=3D3DM" in QuotedMail
    Charset = email.charset.Charset("utf-8")
    Charset.body_encoding = email.charset.QP
    Single = email.mime.text.MIMEText(PastedText(b"letter.bin", Letter), _charset=Charset)
    Single["From"], Single["To"], Single["Subject"] = "a@example.org", "b@example.org", "letter"
    SingleMail = form_cases.Mail(Single)
    assert b"Content-Transfer-Encoding: quoted-printable" in SingleMail and b"=3D3DM" in SingleMail
    Prose = email.mime.text.MIMEText("Caf\u00e9 at ten = fine?\n\nbegin the meeting without me.\n\n-- \nAnn\n",
                                     _charset=Charset)
    Prose["From"], Prose["Subject"] = "ann@example.org", "re: the file again"
    # The legacy encoder writes every blank "=20", the begin line's too.
    Legacy = email.mime.nonmultipart.MIMENonMultipart("text", "plain")
    Legacy.set_payload(PastedText(b"legacy.bin", Pasted[:600]).encode())
    email.encoders.encode_quopri(Legacy)
    Legacy["From"], Legacy["Subject"] = "c@example.org", "old mailer"
    LegacyMail = form_cases.Mail(Legacy)
    assert b"begin=20644=20legacy.bin" in LegacyMail
    Thanks = email.mime.text.MIMEText("Got it, merci = thanks. Caf\u00e9 at ten?\n\n-- \nAnn\n", _charset=Charset)
    Thanks["From"], Thanks["Subject"] = "ann@example.org", "re: letter"
    PlainMail = (b"From: b@example.org\nSubject: plain\n\nAnd one without MIME:\n\n"
                 + M.Join(M.SinglePart(b"plain.bin", Plain), b"\n") + b"\n-- \nBob\n")
    QuotedBox = Mailbox([QuotedMail, form_cases.Mail(Prose), SingleMail, LegacyMail, form_cases.Mail(Thanks),
                         PlainMail])
    # As saved with LF line ends, and with CR LF (as sent).
    for Name, Box in (("MeetUuInQuotedPrintableTextPart", QuotedBox),
                      ("MeetUuInQuotedPrintableTextPartCrLf", QuotedBox.replace(b"\n", b"\r\n"))):
        Cases.append(M.Case(Name, {"IN.UUE": Box},
                            M.Run([M.Ok(b"PASTED.BIN"), M.Ok(b"SHEET2.XLS"), M.Ok(b"LETTER.BIN"),
                                   M.Ok(b"LEGACY.BIN"), M.Ok(b"PLAIN.BIN")]),
                            Expected={"PASTED.BIN": Pasted, "SHEET2.XLS": Sheet2, "LETTER.BIN": Letter,
                                      "LEGACY.BIN": Pasted[:600], "PLAIN.BIN": Plain}))

    # An input ends its last line: a download cut inside a line takes nothing of the next
    # input; two mails saved without their final line end, one per file; a UU file whose
    # "end" has no line end before the next file's begin line.
    Big = Data(45 * 40)
    Whole = M.Join(M.SinglePart(b"big.bin", Big), b"\n")
    At = 0
    for _ in range(20):
        At = Whole.index(b"\n", At) + 1
    Small = Data(100)
    Cases.append(M.Case("MeetInputCutInsideALine",
                        {"cut.uue": Whole[:At + 30], "small.uue": M.Join(M.SinglePart(b"small.bin", Small))},
                        M.Run([M.NotTerminated(b"BIG.BIN"), M.Ok(b"SMALL.BIN")]), Args=[b"cut.uue", b"small.uue"],
                        Expected={"BIG.BIN": Big[:45 * 19], "SMALL.BIN": Small}))
    Tool, Notes = Fixture("uuenview-mail", "tool.bin"), Fixture("uuenview-mail", "notes.txt")
    Cases.append(M.Case("MeetMailsSavedWithoutFinalLineEnd",
                        {"tool.eml": Fixture("uuenview-mail", "tool.eml").rstrip(b"\n"),
                         "notes.eml": Fixture("uuenview-mail", "notes.eml").rstrip(b"\n")},
                        M.Run([M.Ok(b"TOOL.BIN"), M.Ok(b"NOTES.TXT")]), Args=[b"tool.eml", b"notes.eml"],
                        Expected={"TOOL.BIN": Tool, "NOTES.TXT": Notes}))
    Cases.append(M.Case("MeetMailsOneMessagePerFile",
                        {"tool.eml": Fixture("uuenview-mail", "tool.eml"),
                         "notes.eml": Fixture("uuenview-mail", "notes.eml"),
                         "after.uue": M.Join(M.SinglePart(b"after.bin", Small))},
                        M.Run([M.Ok(b"TOOL.BIN"), M.Ok(b"NOTES.TXT"), M.Ok(b"AFTER.BIN")]),
                        Args=[b"tool.eml", b"notes.eml", b"after.uue"],
                        Expected={"TOOL.BIN": Tool, "NOTES.TXT": Notes, "AFTER.BIN": Small}))
    First = M.Join(M.SinglePart(b"first.bin", Small), b"\n").rstrip(b"\n")
    Cases.append(M.Case("MeetEndWithoutLineEndBeforeNextInput",
                        {"a.uue": First, "b.uue": M.Join(M.SinglePart(b"second.bin", Note), b"\n")},
                        M.Run([M.Ok(b"FIRST.BIN"), M.Ok(b"SECOND.BIN")]), Args=[b"a.uue", b"b.uue"],
                        Expected={"FIRST.BIN": Small, "SECOND.BIN": Note}))
    return Cases
