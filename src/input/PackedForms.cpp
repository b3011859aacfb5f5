// The magic bytes of the compressed and archive forms, for both builds of ArchiveInput. Only
// what cannot start a text file counts: a mailbox, an article or a UU file never looks packed.
#include "input/ArchiveInput.h"

#include <cstring>

namespace {

struct Magic {
    PackedForm Form;
    const char* Bytes;
    size_t Length;
    size_t At;  // where they stand
};

constexpr Magic Magics[] = {
    {PackedForm::Gzip, "\x1f\x8b", 2, 0},
    {PackedForm::Compress, "\x1f\x9d", 2, 0},
    {PackedForm::Bzip2, "BZh", 3, 0},  // and a block size digit
    {PackedForm::Xz, "\xfd" "7zXZ\0", 6, 0},
    {PackedForm::Lzip, "LZIP", 4, 0},
    {PackedForm::Zstd, "\x28\xb5\x2f\xfd", 4, 0},
    {PackedForm::Lz4, "\x04\x22\x4d\x18", 4, 0},
    {PackedForm::Lz4, "\x02\x21\x4c\x18", 4, 0},  // the legacy frame
    {PackedForm::Zip, "PK\x03\x04", 4, 0},
    {PackedForm::Zip, "PK\x05\x06", 4, 0},  // an empty archive
    {PackedForm::Zip, "PK\x07\x08", 4, 0},  // a spanned one's marker
    {PackedForm::SevenZip, "7z\xbc\xaf\x27\x1c", 6, 0},
    {PackedForm::Cpio, "070707", 6, 0},
    {PackedForm::Cpio, "070701", 6, 0},
    {PackedForm::Cpio, "070702", 6, 0},
    {PackedForm::Cpio, "\xc7\x71", 2, 0},  // binary, either byte order
    {PackedForm::Cpio, "\x71\xc7", 2, 0},
    {PackedForm::Ar, "!<arch>\n", 8, 0},
    {PackedForm::Tar, "ustar", 5, 257},
    {PackedForm::Iso9660, "CD001", 5, 32769},
};

// A tar header of the oldest form has no magic: its checksum field (octal, at 148) holds the
// sum of its 512 bytes, the field itself counted as blanks.
bool IsOldTarHeader(const unsigned char* Header)
{
    uint32_t Listed = 0;
    size_t At = 148;
    while (At < 156 && Header[At] == ' ')
        ++At;
    size_t Digits = 0;
    for (; At < 156 && Header[At] >= '0' && Header[At] <= '7'; ++At, ++Digits)
        Listed = Listed * 8 + static_cast<uint32_t>(Header[At] - '0');
    if (Digits == 0 || (At < 156 && Header[At] != ' ' && Header[At] != '\0') || Header[0] == '\0')
        return false;
    uint32_t Sum = 0;
    for (size_t I = 0; I < 512; ++I)
        Sum += I >= 148 && I < 156 ? ' ' : Header[I];
    return Sum == Listed;
}

}  // namespace

PackedForm LookForPackedForm(const char* Bytes, size_t Count)
{
    for (const Magic& M : Magics) {
        if (Count < M.At + M.Length || std::memcmp(Bytes + M.At, M.Bytes, M.Length) != 0)
            continue;
        if (M.Form == PackedForm::Bzip2 && (Count < 4 || Bytes[3] < '1' || Bytes[3] > '9'))
            continue;
        if (M.Form == PackedForm::Lzip && (Count < 5 || (Bytes[4] != 0 && Bytes[4] != 1)))
            continue;
        return M.Form;
    }
    if (Count >= 512 && IsOldTarHeader(reinterpret_cast<const unsigned char*>(Bytes)))
        return PackedForm::Tar;
    return PackedForm::None;
}

std::string_view PackedFormName(PackedForm Form)
{
    switch (Form) {
    case PackedForm::None: break;
    case PackedForm::Gzip: return "gzip";
    case PackedForm::Bzip2: return "bzip2";
    case PackedForm::Xz: return "xz";
    case PackedForm::Lzip: return "lzip";
    case PackedForm::Zstd: return "zstd";
    case PackedForm::Lz4: return "lz4";
    case PackedForm::Compress: return "compress";
    case PackedForm::Zip: return "zip";
    case PackedForm::SevenZip: return "7z";
    case PackedForm::Tar: return "tar";
    case PackedForm::Cpio: return "cpio";
    case PackedForm::Ar: return "ar";
    case PackedForm::Iso9660: return "iso9660";
    }
    return "text";
}
