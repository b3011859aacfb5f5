// The SSE2 fold: chunks of 8 lanes of 16 bytes, every lane folded in one 16-bit element. Also
// the choice of fold for x86 processors, made on each call from the features the runtime read
// at start-up.
#include <emmintrin.h>

#include "scan/DataLine.h"
#include "scan/Fold.h"

namespace {

constexpr size_t Lanes = 8;
constexpr size_t LaneBytes = 16;
constexpr size_t ChunkBytes = Lanes * LaneBytes;
constexpr size_t SerialStretch = 1024;

// A + B modulo 65535: the carry out of the 16-bit sum is added back in, so 0 and 0xFFFF both
// stand for 0.
inline __m128i AddMod(__m128i A, __m128i B)
{
    const __m128i Bias = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i Sum = _mm_add_epi16(A, B);
    // The sum carried out when it came out below B (unsigned): -1 in those elements.
    __m128i Carry = _mm_cmpgt_epi16(_mm_xor_si128(B, Bias), _mm_xor_si128(Sum, Bias));
    return _mm_sub_epi16(Sum, Carry);
}

// One 128-byte chunk as 16 columns: Columns[C] holds byte C of every lane, one per element.
inline void Transpose(const uint8_t* Chunk, __m128i Columns[LaneBytes])
{
    __m128i R[Lanes];
    for (size_t L = 0; L < Lanes; ++L)
        R[L] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Chunk + L * LaneBytes));
    // Pairs of lanes, then fours, then all eight: each step doubles the run of one column.
    __m128i A[8], B[8], C[8];
    for (size_t P = 0; P < 4; ++P) {
        A[2 * P] = _mm_unpacklo_epi8(R[2 * P], R[2 * P + 1]);      // columns 0-7
        A[2 * P + 1] = _mm_unpackhi_epi8(R[2 * P], R[2 * P + 1]);  // columns 8-15
    }
    for (size_t H = 0; H < 2; ++H) {
        // H = 0: lanes 0-3 from A[0..3]; H = 1: lanes 4-7 from A[4..7].
        B[4 * H + 0] = _mm_unpacklo_epi16(A[4 * H + 0], A[4 * H + 2]);  // columns 0-3
        B[4 * H + 1] = _mm_unpackhi_epi16(A[4 * H + 0], A[4 * H + 2]);  // columns 4-7
        B[4 * H + 2] = _mm_unpacklo_epi16(A[4 * H + 1], A[4 * H + 3]);  // columns 8-11
        B[4 * H + 3] = _mm_unpackhi_epi16(A[4 * H + 1], A[4 * H + 3]);  // columns 12-15
    }
    for (size_t Q = 0; Q < 4; ++Q) {
        C[2 * Q] = _mm_unpacklo_epi32(B[Q], B[Q + 4]);      // columns 4Q, 4Q + 1
        C[2 * Q + 1] = _mm_unpackhi_epi32(B[Q], B[Q + 4]);  // columns 4Q + 2, 4Q + 3
    }
    const __m128i Zero = _mm_setzero_si128();
    for (size_t M = 0; M < 8; ++M) {
        Columns[2 * M] = _mm_unpacklo_epi8(C[M], Zero);
        Columns[2 * M + 1] = _mm_unpackhi_epi8(C[M], Zero);
    }
}

// Each lane's carry-free sum modulo 65535: byte C weighs 2^((C + 1) mod 16). The weights up
// to 2^7 and those from 2^8 on are summed apart, so neither sum passes 255 * 255; each by
// Horner's rule with additions, which leaves the shift unit to the fold.
inline __m128i LaneSums(const __m128i Columns[LaneBytes])
{
    __m128i Low = Columns[6];   // bytes 0-6 (2^1 .. 2^7) and 15 (1)
    __m128i High = Columns[14];  // bytes 8-14 (2^9 .. 2^15) and 7 (2^8), over 256
    for (int C = 5; C >= 0; --C) {
        Low = _mm_add_epi16(_mm_add_epi16(Low, Low), Columns[C]);
        High = _mm_add_epi16(_mm_add_epi16(High, High), Columns[C + 8]);
    }
    Low = _mm_add_epi16(_mm_add_epi16(Low, Low), Columns[15]);
    High = _mm_add_epi16(_mm_add_epi16(High, High), Columns[7]);
    // High * 256 modulo 65535 is High rotated by eight bits.
    return AddMod(Low, _mm_or_si128(_mm_slli_epi16(High, 8), _mm_srli_epi16(High, 8)));
}

void FoldSse2(const uint8_t* Block, size_t Count, uint16_t& Sum)
{
    uint16_t S = Sum;
    size_t At = 0;
    bool Missed = false;
    while (Count - At >= ChunkBytes) {
        __m128i Columns[LaneBytes];
        Transpose(Block + At, Columns);
        // Next[L]: where lane L would end without carries, the start predicted for lane L + 1.
        __m128i Ends = LaneSums(Columns);
        Ends = AddMod(Ends, _mm_slli_si128(Ends, 2));
        Ends = AddMod(Ends, _mm_slli_si128(Ends, 4));
        Ends = AddMod(Ends, _mm_slli_si128(Ends, 8));
        __m128i Next = AddMod(_mm_set1_epi16(static_cast<short>(S)), Ends);
        // Lane 0 starts from the true value, each other lane from its prediction.
        __m128i V = _mm_or_si128(_mm_slli_si128(Next, 2), _mm_cvtsi32_si128(S));
        for (size_t C = 0; C < LaneBytes; ++C)
            V = _mm_add_epi16(_mm_or_si128(_mm_srli_epi16(V, 1), _mm_slli_epi16(V, 15)), Columns[C]);
        unsigned Match = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(V, Next)));
        if (Match == 0xFFFF) {
            S = static_cast<uint16_t>(_mm_extract_epi16(Next, 7));
            At += ChunkBytes;
            Missed = false;
            continue;
        }
        // Lanes up to the first mismatch started from true values: go on after that lane.
        unsigned First = static_cast<unsigned>(__builtin_ctz(~Match)) / 2;
        alignas(16) uint16_t Values[Lanes];
        _mm_store_si128(reinterpret_cast<__m128i*>(Values), V);
        S = Values[First];
        At += (First + 1) * LaneBytes;
        // Inputs that carry early in chunk after chunk (long runs of one byte do) would redo
        // most of every chunk: after two such chunks a stretch is folded serially instead.
        if (First >= Lanes / 4) {
            Missed = false;
        } else if (!Missed) {
            Missed = true;
        } else {
            size_t Serial = Count - At < SerialStretch ? Count - At : SerialStretch;
            FoldBytes(Block + At, Serial, S);
            At += Serial;
            Missed = false;
        }
    }
    FoldBytes(Block + At, Count - At, S);
    Sum = S;
}

}  // namespace

FoldKernel Sse2FoldKernel()
{
    return FoldSse2;
}

void FoldBytesFast(const uint8_t* Block, size_t Count, uint16_t& Sum)
{
    if (Count < ChunkBytes) {
        FoldBytes(Block, Count, Sum);
        return;
    }
    FoldKernel Wide = Avx2FoldKernel();
    (Wide != nullptr ? Wide : FoldSse2)(Block, Count, Sum);
}
