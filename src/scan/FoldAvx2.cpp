// The AVX2 fold: chunks of 16 lanes of 16 bytes, each lane folded as two halves of 8 bytes, for
// processors that have the instructions.
//
// A block of chunks is made ready first: each chunk cut into columns, and the carry-free sums
// that predict every lane's start from the chunk's start. Those need no start value, so the
// chunks of a block are made ready without waiting on one another. Then each chunk is folded
// from its start value: the first and the second halves of all lanes at once, two chains of
// eight steps, the second halves from the predicted ends of the first. A chunk whose ends all
// match their predictions hands its predicted end to the next chunk; the fold never waits on
// a lane's result unless a carry made a prediction wrong.
#include <immintrin.h>

#include "scan/DataLine.h"
#include "scan/Fold.h"

namespace {

constexpr size_t Lanes = 16;
constexpr size_t LaneBytes = 16;
constexpr size_t HalfBytes = LaneBytes / 2;
constexpr size_t ChunkBytes = Lanes * LaneBytes;
// 16 chunks made ready at a time: 10 KB of columns and sums, well inside the first-level cache.
constexpr size_t BlockChunks = 16;
// A chunk still wrong after this many folds again (carries in lane after lane) is finished
// serially, and so is the rest of its block.
constexpr int Refolds = 3;

// A + B modulo 65535: the carry out of the 16-bit sum is added back in, so 0 and 0xFFFF both
// stand for 0. A + 0 is A, exactly.
__attribute__((target("avx2"))) inline __m256i AddMod(__m256i A, __m256i B)
{
    __m256i Sum = _mm256_add_epi16(A, B);
    // -1 where the sum is at least B (unsigned), that is where it did not carry out.
    __m256i NoCarry = _mm256_cmpeq_epi16(_mm256_max_epu16(Sum, B), Sum);
    return _mm256_add_epi16(_mm256_add_epi16(Sum, _mm256_set1_epi16(1)), NoCarry);
}

inline uint16_t AddMod(uint16_t A, uint16_t B)
{
    unsigned Sum = unsigned{A} + B;
    return static_cast<uint16_t>(Sum + (Sum >> 16));
}

// Rotations of every element; modulo 65535 a rotation left by N is a multiplication by 2^N.
template <int N>
__attribute__((target("avx2"))) inline __m256i RotateLeft(__m256i V)
{
    return _mm256_or_si256(_mm256_slli_epi16(V, N), _mm256_srli_epi16(V, 16 - N));
}

// A rotation by eight bits: the two bytes of every element swapped.
__attribute__((target("avx2"))) inline __m256i SwapBytes(__m256i V)
{
    return _mm256_shuffle_epi8(V, _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3,
                                                   2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
}

// Every element but the first moved up by one, the first taken from element 7 of First's low
// half.
__attribute__((target("avx2"))) inline __m256i ShiftUp(__m256i V, __m256i First)
{
    return _mm256_alignr_epi8(V, _mm256_permute2x128_si256(V, First, 0x02), 14);
}

// Element 15 in every element.
__attribute__((target("avx2"))) inline __m256i BroadcastLast(__m256i V)
{
    __m256i High = _mm256_permute2x128_si256(V, V, 0x11);
    return _mm256_shuffle_epi32(_mm256_shufflehi_epi16(High, 0xFF), 0xFF);
}

// One chunk made ready for the fold. Columns[C] holds byte C of every lane, one per element;
// the sums run from the chunk's start, without carries, modulo 65535.
struct PreparedChunk {
    __m256i Columns[LaneBytes];
    __m256i ToStarts;     // to each lane's start (0 for lane 0)
    __m256i ToEnds;       // to each lane's end
    __m256i FirstHalves;  // over each lane's first half alone
    __m256i Total;        // over the chunk, in every element
};

// Lane L in the low half, lane L + 8 in the high half: two loads that need no shuffle.
__attribute__((target("avx2"))) inline __m256i LoadLanePair(const uint8_t* Chunk, size_t L)
{
    __m256i Low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Chunk + L * LaneBytes)));
    __m256i High =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Chunk + (L + 8) * LaneBytes)));
    return _mm256_blend_epi32(Low, High, 0xF0);
}

__attribute__((target("avx2"))) inline void Prepare(const uint8_t* Chunk, PreparedChunk& P)
{
    // The chunk transposed in 16-bit words, three unpacking steps: Words[W] holds word W (bytes
    // 2W, 2W + 1) of every lane. The columns are then split from the words without shuffles.
    __m256i R[8];
    for (size_t L = 0; L < 8; ++L)
        R[L] = LoadLanePair(Chunk, L);
    __m256i A[8], B[8], Words[8];
    for (size_t Q = 0; Q < 4; ++Q) {
        A[2 * Q] = _mm256_unpacklo_epi16(R[2 * Q], R[2 * Q + 1]);      // lanes 2Q, 2Q + 1: words 0-3
        A[2 * Q + 1] = _mm256_unpackhi_epi16(R[2 * Q], R[2 * Q + 1]);  // words 4-7
    }
    for (size_t H = 0; H < 2; ++H) {
        for (size_t Q = 0; Q < 2; ++Q) {
            // Lanes 4Q to 4Q + 3.
            B[4 * H + 2 * Q] = _mm256_unpacklo_epi32(A[4 * Q + H], A[4 * Q + 2 + H]);      // words 4H, 4H + 1
            B[4 * H + 2 * Q + 1] = _mm256_unpackhi_epi32(A[4 * Q + H], A[4 * Q + 2 + H]);  // words 4H + 2, 4H + 3
        }
    }
    for (size_t H = 0; H < 2; ++H) {
        for (size_t G = 0; G < 2; ++G) {
            Words[4 * H + 2 * G] = _mm256_unpacklo_epi64(B[4 * H + G], B[4 * H + 2 + G]);
            Words[4 * H + 2 * G + 1] = _mm256_unpackhi_epi64(B[4 * H + G], B[4 * H + 2 + G]);
        }
    }
    // Each word's bytes weighed 2^(2W mod 8) and twice that, by the multiplier; word 3's and
    // word 7's then times 2^6, as their weights 64 and 128 do not fit a signed byte.
    const __m256i Weights[4] = {_mm256_set1_epi16(0x0201), _mm256_set1_epi16(0x0804), _mm256_set1_epi16(0x2010),
                                _mm256_set1_epi16(0x0201)};
    __m256i Weighed[8];
    for (size_t W = 0; W < 8; ++W) {
        P.Columns[2 * W] = _mm256_and_si256(Words[W], _mm256_set1_epi16(0x00FF));
        P.Columns[2 * W + 1] = _mm256_mulhi_epu16(Words[W], _mm256_set1_epi16(0x0100));  // the high byte
        Weighed[W] = _mm256_maddubs_epi16(Words[W], Weights[W % 4]);
    }
    // X: bytes 0-7 of each lane weighed 2^0 .. 2^7; Y: bytes 8-15 alike. Both below 65536.
    __m256i X = _mm256_add_epi16(_mm256_add_epi16(Weighed[0], Weighed[1]),
                                 _mm256_add_epi16(Weighed[2], _mm256_slli_epi16(Weighed[3], 6)));
    __m256i Y = _mm256_add_epi16(_mm256_add_epi16(Weighed[4], Weighed[5]),
                                 _mm256_add_epi16(Weighed[6], _mm256_slli_epi16(Weighed[7], 6)));
    // Over eight bytes the fold weighs byte C 2^(9 + C), so a half's carry-free sum is X (or Y)
    // times 2^9; a lane's is its first half's times 2^8, plus its second half's.
    P.FirstHalves = RotateLeft<9>(X);
    __m256i Sums = AddMod(RotateLeft<1>(X), RotateLeft<9>(Y));
    // The running sum over the lanes; the low half's total, element 7, is then added to every
    // element of the high half.
    Sums = AddMod(Sums, _mm256_slli_si256(Sums, 2));
    Sums = AddMod(Sums, _mm256_slli_si256(Sums, 4));
    Sums = AddMod(Sums, _mm256_slli_si256(Sums, 8));
    __m256i Carried = _mm256_permute2x128_si256(Sums, Sums, 0x08);
    Carried = _mm256_shuffle_epi32(_mm256_shufflehi_epi16(Carried, 0xFF), 0xFF);
    __m256i Ends = AddMod(Sums, Carried);
    P.ToEnds = Ends;
    P.ToStarts = ShiftUp(Ends, _mm256_setzero_si256());
    P.Total = BroadcastLast(Ends);
}

// Folds the first halves of all lanes from First and the second halves from Second, at once.
__attribute__((target("avx2"))) inline void FoldHalves(__m256i& First, __m256i& Second, const __m256i Columns[LaneBytes])
{
    for (size_t C = 0; C < HalfBytes; ++C) {
        First = _mm256_add_epi16(RotateLeft<15>(First), Columns[C]);
        Second = _mm256_add_epi16(RotateLeft<15>(Second), Columns[C + HalfBytes]);
    }
}

// The first N elements set.
alignas(64) constexpr uint8_t FirstMaskBytes[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

__attribute__((target("avx2"))) inline __m256i FirstElements(size_t N)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(FirstMaskBytes + 32 - 2 * N));
}

// A chunk some half of which did not end where predicted. The halves up to the first such one
// started from true values, so its end is true; the predictions after it are all off by the
// carries in it, the same error moved on by every half (multiplied by 2^8: its bytes swapped
// from one half to the next). They are corrected and the chunk folded again, until every
// half matches; each round makes at least one more half true. Returns how many bytes of the
// chunk are folded, with the value after them in every element of End: all of them, or fewer
// when the chunk carried in too many halves and is better folded serially.
__attribute__((target("avx2"), noinline)) size_t Refold(const PreparedChunk& P, __m256i Start, __m256i NextA,
                                                        __m256i NextB, __m256i Va, __m256i Vb, __m256i& End)
{
    for (int Round = 0;; ++Round) {
        unsigned MissA = ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(Va, NextA)));
        unsigned MissB = ~static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(Vb, NextB)));
        // The second half of lane 15 predicts the next chunk's start: its end is true anyway.
        if ((MissA | (MissB & 0x3FFFFFFFu)) == 0) {
            End = BroadcastLast(Vb);
            return ChunkBytes;
        }
        unsigned K = static_cast<unsigned>(__builtin_ctz(MissA | MissB)) / 2;
        bool InFirst = (MissA >> (2 * K) & 1) != 0;
        alignas(32) uint16_t Ends[Lanes];
        alignas(32) uint16_t Predicted[Lanes];
        _mm256_store_si256(reinterpret_cast<__m256i*>(Ends), InFirst ? Va : Vb);
        _mm256_store_si256(reinterpret_cast<__m256i*>(Predicted), InFirst ? NextA : NextB);
        uint16_t Exact = Ends[K];
        if (Round == Refolds) {
            End = _mm256_set1_epi16(static_cast<short>(Exact));
            return K * LaneBytes + (InFirst ? HalfBytes : LaneBytes);
        }
        uint16_t Error = AddMod(Exact, static_cast<uint16_t>(~Predicted[K]));
        uint16_t Swapped = static_cast<uint16_t>(Error << 8 | Error >> 8);
        __m256i ErrorA = _mm256_set1_epi16(static_cast<short>(InFirst ? Error : Swapped));
        __m256i ErrorB = _mm256_set1_epi16(static_cast<short>(InFirst ? Swapped : Error));
        // Halves up to the wrong one keep their (now true) ends; those after it are corrected.
        NextA = _mm256_blendv_epi8(AddMod(NextA, ErrorA), Va, FirstElements(K + 1));
        NextB = _mm256_blendv_epi8(AddMod(NextB, ErrorB), Vb, FirstElements(InFirst ? K : K + 1));
        // Every half starts where the half before it is predicted to end, exactly.
        Va = ShiftUp(NextB, Start);
        Vb = NextA;
        FoldHalves(Va, Vb, P.Columns);
    }
}

__attribute__((target("avx2"))) void FoldAvx2(const uint8_t* Block, size_t Count, uint16_t& Sum)
{
    size_t At = 0;
    PreparedChunk Prepared[BlockChunks];
    // The start value of the next chunk, in every element.
    __m256i Start = _mm256_set1_epi16(static_cast<short>(Sum));
    while (Count - At >= ChunkBytes) {
        size_t Chunks = (Count - At) / ChunkBytes;
        Chunks = Chunks < BlockChunks ? Chunks : BlockChunks;
        for (size_t K = 0; K < Chunks; ++K)
            Prepare(Block + At + K * ChunkBytes, Prepared[K]);
        for (size_t K = 0; K < Chunks; ++K) {
            const PreparedChunk& P = Prepared[K];
            // Each half starts from the predicted end of the half before it, lane 0 from the
            // true value; the comparisons below are of the very same values.
            __m256i Va = AddMod(Start, P.ToStarts);
            __m256i NextB = AddMod(Start, P.ToEnds);
            __m256i NextA = AddMod(SwapBytes(Va), P.FirstHalves);
            __m256i Vb = NextA;
            FoldHalves(Va, Vb, P.Columns);
            __m256i Same = _mm256_and_si256(_mm256_cmpeq_epi16(Va, NextA), _mm256_cmpeq_epi16(Vb, NextB));
            if (__builtin_expect(_mm256_movemask_epi8(Same) == -1, 1)) {
                Start = AddMod(Start, P.Total);  // element 15 of NextB, which matched
                continue;
            }
            size_t Done = Refold(P, Start, NextA, NextB, Va, Vb, Start);
            if (Done < ChunkBytes) {
                // Carries in lane after lane, as long runs of one byte make them: the rest of
                // the block is folded serially.
                uint16_t S = static_cast<uint16_t>(_mm256_extract_epi16(Start, 0));
                size_t From = K * ChunkBytes + Done;
                FoldBytes(Block + At + From, Chunks * ChunkBytes - From, S);
                Start = _mm256_set1_epi16(static_cast<short>(S));
                break;
            }
        }
        At += Chunks * ChunkBytes;
    }
    uint16_t S = static_cast<uint16_t>(_mm256_extract_epi16(Start, 0));
    FoldBytes(Block + At, Count - At, S);
    Sum = S;
}

}  // namespace

FoldKernel Avx2FoldKernel()
{
    return __builtin_cpu_supports("avx2") ? FoldAvx2 : nullptr;
}
