/* limit: the machine's limit for a streaming decoder. It reads the encoded input once, in
 * blocks of 1 MiB, and writes as many bytes as the decoded output holds once, to a new entry
 * that is then renamed onto the output, as a decoder must: read everything, write everything,
 * decode nothing.
 *
 *   limit INPUT OUTPUT BYTES   writes BYTES bytes (taken from the blocks read) to OUTPUT
 *
 * The bytes written are those of the input, so nothing is computed; the write of each block
 * follows its read, so the two overlap as they do in a decoder. When the input is shorter than
 * BYTES (it never is for an encoding), the last block is written again until BYTES are out. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { Block = 1 << 20 };

static int WriteAll(int Fd, const char *Bytes, size_t Count)
{
    while (Count > 0) {
        ssize_t Put = write(Fd, Bytes, Count);
        if (Put <= 0)
            return -1;
        Bytes += Put;
        Count -= (size_t)Put;
    }
    return 0;
}

int main(int Count, char **Arguments)
{
    if (Count != 4) {
        fprintf(stderr, "usage: limit INPUT OUTPUT BYTES\n");
        return 2;
    }
    long long Left = atoll(Arguments[3]);
    char Temporary[4200];
    if (snprintf(Temporary, sizeof Temporary, "%s.limit-part", Arguments[2]) >= (int)sizeof Temporary)
        return 2;
    int In = open(Arguments[1], O_RDONLY);
    int Out = open(Temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char *Buffer = malloc(Block);
    if (In < 0 || Out < 0 || Buffer == NULL) {
        perror("limit");
        return 1;
    }
    ssize_t Got = 0;
    for (;;) {
        ssize_t Now = read(In, Buffer, Block);
        if (Now < 0) {
            perror("limit: read");
            return 1;
        }
        if (Now == 0)
            break;
        Got = Now;
        size_t Put = Left < Now ? (size_t)Left : (size_t)Now;
        if (WriteAll(Out, Buffer, Put) != 0) {
            perror("limit: write");
            return 1;
        }
        Left -= (long long)Put;
    }
    while (Left > 0 && Got > 0) {
        size_t Put = Left < Got ? (size_t)Left : (size_t)Got;
        if (WriteAll(Out, Buffer, Put) != 0)
            return 1;
        Left -= (long long)Put;
    }
    if (close(Out) != 0 || rename(Temporary, Arguments[2]) != 0) {
        perror("limit");
        return 1;
    }
    close(In);
    free(Buffer);
    return 0;
}
