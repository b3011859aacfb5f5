// The AVX2 fold: chunks of 16 lanes of 16 bytes, every lane folded in one 16-bit element, for
// processors that have the instructions. The scheme is that of the SSE2 fold, twice as wide.
#include <immintrin.h>

#include "scan/DataLine.h"
#include "scan/Fold.h"

namespace {

constexpr size_t Lanes = 16;
constexpr size_t LaneBytes = 16;
constexpr size_t ChunkBytes = Lanes * LaneBytes;
constexpr size_t SerialStretch = 1024;

// A + B modulo 65535: the carry out of the 16-bit sum is added back in, so 0 and 0xFFFF both
// stand for 0.
__attribute__((target("avx2"))) inline __m256i AddMod(__m256i A, __m256i B)
{
    __m256i Sum = _mm256_add_epi16(A, B);
    // -1 where the sum is at least B (unsigned), that is where it did not carry out.
    __m256i NoCarry = _mm256_cmpeq_epi16(_mm256_max_epu16(Sum, B), Sum);
    return _mm256_add_epi16(_mm256_add_epi16(Sum, _mm256_set1_epi16(1)), NoCarry);
}

// One 256-byte chunk as 16 columns: Columns[C] holds byte C of every lane, one per element.
// Lanes 0-7 go through the low halves, lanes 8-15 through the high halves, so the in-half
// unpacking of the SSE2 fold serves both at once.
__attribute__((target("avx2"))) inline void Transpose(const uint8_t* Chunk, __m256i Columns[LaneBytes])
{
    __m256i R[8];
    for (size_t L = 0; L < 8; ++L) {
        __m128i Low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Chunk + L * LaneBytes));
        __m128i High = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Chunk + (L + 8) * LaneBytes));
        R[L] = _mm256_inserti128_si256(_mm256_castsi128_si256(Low), High, 1);
    }
    __m256i A[8], B[8], C[8];
    for (size_t P = 0; P < 4; ++P) {
        A[2 * P] = _mm256_unpacklo_epi8(R[2 * P], R[2 * P + 1]);      // columns 0-7
        A[2 * P + 1] = _mm256_unpackhi_epi8(R[2 * P], R[2 * P + 1]);  // columns 8-15
    }
    for (size_t H = 0; H < 2; ++H) {
        B[4 * H + 0] = _mm256_unpacklo_epi16(A[4 * H + 0], A[4 * H + 2]);  // columns 0-3
        B[4 * H + 1] = _mm256_unpackhi_epi16(A[4 * H + 0], A[4 * H + 2]);  // columns 4-7
        B[4 * H + 2] = _mm256_unpacklo_epi16(A[4 * H + 1], A[4 * H + 3]);  // columns 8-11
        B[4 * H + 3] = _mm256_unpackhi_epi16(A[4 * H + 1], A[4 * H + 3]);  // columns 12-15
    }
    for (size_t Q = 0; Q < 4; ++Q) {
        C[2 * Q] = _mm256_unpacklo_epi32(B[Q], B[Q + 4]);      // columns 4Q, 4Q + 1
        C[2 * Q + 1] = _mm256_unpackhi_epi32(B[Q], B[Q + 4]);  // columns 4Q + 2, 4Q + 3
    }
    const __m256i Zero = _mm256_setzero_si256();
    for (size_t M = 0; M < 8; ++M) {
        Columns[2 * M] = _mm256_unpacklo_epi8(C[M], Zero);
        Columns[2 * M + 1] = _mm256_unpackhi_epi8(C[M], Zero);
    }
}

// Each lane's carry-free sum modulo 65535: byte C weighs 2^((C + 1) mod 16). The weights up
// to 2^7 and those from 2^8 on are summed apart, so neither sum passes 255 * 255; each by
// Horner's rule with additions, which leaves the shift unit to the fold.
__attribute__((target("avx2"))) inline __m256i LaneSums(const __m256i Columns[LaneBytes])
{
    __m256i Low = Columns[6];   // bytes 0-6 (2^1 .. 2^7) and 15 (1)
    __m256i High = Columns[14];  // bytes 8-14 (2^9 .. 2^15) and 7 (2^8), over 256
    for (int C = 5; C >= 0; --C) {
        Low = _mm256_add_epi16(_mm256_add_epi16(Low, Low), Columns[C]);
        High = _mm256_add_epi16(_mm256_add_epi16(High, High), Columns[C + 8]);
    }
    Low = _mm256_add_epi16(_mm256_add_epi16(Low, Low), Columns[15]);
    High = _mm256_add_epi16(_mm256_add_epi16(High, High), Columns[7]);
    // High * 256 modulo 65535 is High rotated by eight bits.
    return AddMod(Low, _mm256_or_si256(_mm256_slli_epi16(High, 8), _mm256_srli_epi16(High, 8)));
}

// The running sum over the lanes, modulo 65535.
__attribute__((target("avx2"))) inline __m256i PrefixSums(__m256i Sums)
{
    Sums = AddMod(Sums, _mm256_slli_si256(Sums, 2));
    Sums = AddMod(Sums, _mm256_slli_si256(Sums, 4));
    Sums = AddMod(Sums, _mm256_slli_si256(Sums, 8));
    // The low half's total, element 7, added to every element of the high half.
    __m256i Carried = _mm256_permute2x128_si256(Sums, Sums, 0x08);
    Carried = _mm256_shuffle_epi32(_mm256_shufflehi_epi16(Carried, 0xFF), 0xFF);
    return AddMod(Sums, Carried);
}

__attribute__((target("avx2"))) void FoldAvx2(const uint8_t* Block, size_t Count, uint16_t& Sum)
{
    uint16_t S = Sum;
    size_t At = 0;
    bool Missed = false;
    while (Count - At >= ChunkBytes) {
        __m256i Columns[LaneBytes];
        Transpose(Block + At, Columns);
        // Next[L]: where lane L would end without carries, the start predicted for lane L + 1.
        __m256i Next = AddMod(_mm256_set1_epi16(static_cast<short>(S)), PrefixSums(LaneSums(Columns)));
        // Lane 0 starts from the true value, each other lane from its prediction.
        __m256i V = _mm256_alignr_epi8(Next, _mm256_permute2x128_si256(Next, Next, 0x08), 14);
        V = _mm256_or_si256(V, _mm256_zextsi128_si256(_mm_cvtsi32_si128(S)));
        for (size_t C = 0; C < LaneBytes; ++C)
            V = _mm256_add_epi16(_mm256_or_si256(_mm256_srli_epi16(V, 1), _mm256_slli_epi16(V, 15)), Columns[C]);
        unsigned Match = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(V, Next)));
        if (Match == 0xFFFFFFFFu) {
            S = static_cast<uint16_t>(_mm256_extract_epi16(Next, 15));
            At += ChunkBytes;
            Missed = false;
            continue;
        }
        // Lanes up to the first mismatch started from true values: go on after that lane.
        unsigned First = static_cast<unsigned>(__builtin_ctz(~Match)) / 2;
        alignas(32) uint16_t Values[Lanes];
        _mm256_store_si256(reinterpret_cast<__m256i*>(Values), V);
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

FoldKernel Avx2FoldKernel()
{
    return __builtin_cpu_supports("avx2") ? FoldAvx2 : nullptr;
}
