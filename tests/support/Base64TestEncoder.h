// A base64 encoder written from RFC 4648 sections 4 and 5, for the tests' expected bytes: the
// decoder under test is held to it, never to its own output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline const char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each 24-bit group of input, most significant bit first, as four 6-bit indexes; a final group
// of one or two bytes is padded with zero bits to a whole character and then, when Pad, with
// '=' to four.
inline std::string EncodeBase64(const std::vector<uint8_t>& Bytes, bool Pad = true)
{
    std::string Text;
    for (size_t At = 0; At < Bytes.size(); At += 3) {
        size_t Count = Bytes.size() - At < 3 ? Bytes.size() - At : 3;
        uint32_t Group = uint32_t{Bytes[At]} << 16;
        if (Count > 1)
            Group |= uint32_t{Bytes[At + 1]} << 8;
        if (Count > 2)
            Group |= Bytes[At + 2];
        for (size_t K = 0; K < 4; ++K) {
            if (K <= Count)
                Text += Base64Alphabet[Group >> (18 - 6 * K) & 63];
            else if (Pad)
                Text += '=';
        }
    }
    return Text;
}

// xorshift32: the same bytes in every run.
struct TestRandom {
    uint32_t State = 2463534242u;
    uint32_t Next()
    {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        return State;
    }
};

inline std::vector<uint8_t> RandomBytes(TestRandom& Random, size_t Count)
{
    std::vector<uint8_t> Bytes(Count);
    for (uint8_t& Byte : Bytes)
        Byte = static_cast<uint8_t>(Random.Next() >> 24);
    return Bytes;
}
