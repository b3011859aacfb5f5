// FixedText: a byte string of fixed capacity that cuts on assignment.
//
// The decoder's texts are bounded (a file name holds 12 bytes, a token 255), and a value that
// is too long is cut, not rejected. Keeping them in place avoids any allocation per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

template <size_t Capacity>
struct FixedText {
    uint32_t Length = 0;
    char Bytes[Capacity];

    std::string_view View() const { return std::string_view(Bytes, Length); }
    bool Empty() const { return Length == 0; }
};

template <size_t Capacity>
void Assign(FixedText<Capacity>& Text, std::string_view Value)
{
    Text.Length = static_cast<uint32_t>(Value.size() < Capacity ? Value.size() : Capacity);
    if (Text.Length > 0)
        std::memcpy(Text.Bytes, Value.data(), Text.Length);
}

template <size_t Capacity>
void Append(FixedText<Capacity>& Text, std::string_view Value)
{
    size_t Room = Capacity - Text.Length;
    size_t Count = Value.size() < Room ? Value.size() : Room;
    if (Count > 0)
        std::memcpy(Text.Bytes + Text.Length, Value.data(), Count);
    Text.Length += static_cast<uint32_t>(Count);
}

template <size_t Capacity>
void AppendChar(FixedText<Capacity>& Text, char C)
{
    if (Text.Length < Capacity)
        Text.Bytes[Text.Length++] = C;
}

template <size_t Capacity>
bool operator==(const FixedText<Capacity>& Left, std::string_view Right)
{
    return Left.View() == Right;
}

template <size_t A, size_t B>
bool operator==(const FixedText<A>& Left, const FixedText<B>& Right)
{
    return Left.View() == Right.View();
}

// A file name: an 8.3 name holds 12 bytes, a long name (kept as its header gives it) up to
// the length of a line.
using NameText = FixedText<255>;

// A writable window on bytes owned elsewhere (the reader's block buffer). The scanner consumes
// the working line from the front, and the data-line test converts it in place, so a view is
// all it needs: no line is copied on the way in.
struct TextSpan {
    char* Data = nullptr;
    uint32_t Length = 0;

    std::string_view View() const { return std::string_view(Data, Length); }
    bool Empty() const { return Length == 0; }
};
