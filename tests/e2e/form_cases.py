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
    # Cut off before its end line: kept, but not whole.
    Cut = XxEncode(b"cut.bin", Big)[:40]
    Cases.append(M.Case("XxCutShort", {"IN.UUE": M.Join(Cut)}, M.Run([M.NotTerminated(b"CUT.BIN")]),
                        Expected={"CUT.BIN": Big[:39 * 45]}))
    return Cases


def FormCases(M):
    return XxCases(M)
