/* sumchains: the BSD "sum -r" checksum chain, as a true 16-bit rotate right by one and add,
 * over whole files.
 *
 *   sumchains FILE...   prints "SUM SIZE NAME" for each file ("-" reads standard input)
 *
 * It is both the reference of the multi-part benchmark (given the encoded input and the
 * payload, it computes the two chains a joiner has to compute: of the encoded text and of the
 * joined bytes, and nothing else) and the checksum tool of the input maker. The chain is
 * strictly serial, so this loop is the floor for any program that must compute it. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { BlockSize = 1 << 20 };

static unsigned char Block[BlockSize];

/* Folds every byte of the open file Fd into *Sum and counts them in *Size; 0 on success. */
static int FoldFile(int Fd, uint16_t *Sum, uint64_t *Size)
{
    uint16_t S = *Sum;
    for (;;) {
        ssize_t Got = read(Fd, Block, BlockSize);
        if (Got < 0)
            return -1;
        if (Got == 0)
            break;
        for (ssize_t I = 0; I < Got; ++I)
            S = (uint16_t)((uint16_t)(S >> 1 | S << 15) + Block[I]);
        *Size += (uint64_t)Got;
    }
    *Sum = S;
    return 0;
}

int main(int ArgumentCount, char **Arguments)
{
    int Failed = 0;
    if (ArgumentCount < 2) {
        fprintf(stderr, "usage: sumchains FILE...\n");
        return 2;
    }
    for (int I = 1; I < ArgumentCount; ++I) {
        const char *Name = Arguments[I];
        int Fd = strcmp(Name, "-") == 0 ? 0 : open(Name, O_RDONLY);
        uint16_t Sum = 0;
        uint64_t Size = 0;
        if (Fd < 0 || FoldFile(Fd, &Sum, &Size) != 0) {
            perror(Name);
            Failed = 1;
        } else {
            printf("%u %llu %s\n", (unsigned)Sum, (unsigned long long)Size, Name);
        }
        if (Fd > 0)
            close(Fd);
    }
    return Failed;
}
