#!/usr/bin/env python3
"""Writes examples/mailbox.mbox and examples/yenc-post.txt. The MIME attachment is made by
Python's email package, the yEnc post by uuenview (package uudeview); the files are
committed, so make demo needs neither. The .uue examples were written by hand and by
uuencode."""

import email.message
import email.policy
import email.utils
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# A small table and a small binary file: what a mailbox and a newsgroup carry.
TABLE = b"".join(b"%d;%s;%d\r\n" % (N, b"item-%02d" % N, N * N * 7 % 1000) for N in range(1, 41))
SKETCH = bytes((N * 37 + (N >> 3)) & 0xFF for N in range(3000))


def Mailbox():
    Letter = (b"From alice@example.org Mon Jan  4 09:12:40 2027\n"
              b"From: Alice <alice@example.org>\n"
              b"To: Bob <bob@example.org>\n"
              b"Subject: the figures for Thursday\n"
              b"Date: Mon, 4 Jan 2027 09:12:40 +0100\n"
              b"Message-ID: <1@example.org>\n\n"
              b"Bob,\n\ncould you send me the table before Thursday? The old one is lost.\n\n"
              b"-- \nAlice\n\n")
    Reply = email.message.EmailMessage(policy=email.policy.SMTP.clone(linesep="\n"))
    Reply["From"] = "Bob <bob@example.org>"
    Reply["To"] = "Alice <alice@example.org>"
    Reply["Subject"] = "Re: the figures for Thursday"
    Reply["Date"] = "Mon, 4 Jan 2027 11:40:02 +0100"
    Reply["Message-ID"] = "<2@example.org>"
    Reply["In-Reply-To"] = "<1@example.org>"
    Reply.set_content("Alice,\n\n> could you send me the table before Thursday? The old one is lost.\n\n"
                      "Here it is, attached.\n\n-- \nBob\n")
    Reply.add_attachment(TABLE, maintype="application", subtype="octet-stream", filename="figures.csv")
    Reply.set_boundary("===============1234567890==")
    Text = Reply.as_bytes()
    Thanks = (b"From alice@example.org Mon Jan  4 12:01:15 2027\n"
              b"From: Alice <alice@example.org>\n"
              b"To: Bob <bob@example.org>\n"
              b"Subject: Re: the figures for Thursday\n"
              b"Date: Mon, 4 Jan 2027 12:01:15 +0100\n\n"
              b"> Here it is, attached.\n\nThanks!\n\n-- \nAlice\n")
    return Letter + b"From bob@example.org Mon Jan  4 11:40:02 2027\n" + Text + b"\n" + Thanks


def YencPost():
    with tempfile.TemporaryDirectory() as Folder:
        Path = os.path.join(Folder, "sketch.bin")
        with open(Path, "wb") as Out:
            Out.write(SKETCH)
        Encoded = subprocess.run(["uuenview", "-y", Path], capture_output=True, check=True, cwd=Folder).stdout
    Head = (b"From: carol@example.net (Carol)\r\n"
            b"Newsgroups: alt.binaries.test\r\n"
            b"Subject: sketch.bin - the drawing from yesterday yEnc (1/1)\r\n"
            b"Date: Sun, 3 Jan 2027 20:15:00 GMT\r\n"
            b"Message-ID: <sketch.1@example.net>\r\n\r\n"
            b"The drawing, as promised.\r\n\r\n")
    Body = Encoded.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    return Head + Body + b"\r\n-- \r\nCarol\r\n"


if __name__ == "__main__":
    with open(os.path.join(HERE, "mailbox.mbox"), "wb") as Out:
        Out.write(Mailbox())
    with open(os.path.join(HERE, "yenc-post.txt"), "wb") as Out:
        Out.write(YencPost())
