/* filesfloor: the floor for any decoder that makes many files. It makes the files of the
 * many-files input, with the same names and bytes, each by one exclusive create, one write
 * and one close, and does little else.
 *
 *   filesfloor LIST PAYLOADS   in the current folder; LIST has one "SIZE NAME" a line, and
 *                              PAYLOADS holds the files' bytes one after another, in that order
 *
 * The payloads are read in blocks of 1 MiB into one buffer, as a decoder reads its input, so
 * memory stays small and each file's bytes lie in one piece for its one write. A decoder has
 * to read and decode more than this (the encoded text is a third larger), so its time can
 * approach this one but not go under it. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* The whole content of the file Name in a new buffer, with a NUL after it; NULL on failure. */
static char *ReadWhole(const char *Name, size_t *Size)
{
    int Fd = open(Name, O_RDONLY);
    struct stat Info;
    char *Buffer = NULL;
    size_t Done = 0;
    if (Fd < 0 || fstat(Fd, &Info) != 0)
        goto Fail;
    Buffer = malloc((size_t)Info.st_size + 1);
    if (Buffer == NULL)
        goto Fail;
    while (Done < (size_t)Info.st_size) {
        ssize_t Got = read(Fd, Buffer + Done, (size_t)Info.st_size - Done);
        if (Got <= 0)
            goto Fail;
        Done += (size_t)Got;
    }
    Buffer[Done] = '\0';
    close(Fd);
    *Size = Done;
    return Buffer;
Fail:
    perror(Name);
    free(Buffer);
    if (Fd >= 0)
        close(Fd);
    return NULL;
}

enum { BlockSize = 1 << 20 };

static char Block[BlockSize];

int main(int ArgumentCount, char **Arguments)
{
    size_t ListSize, Have = 0, At = 0;
    char *List, *Line;
    int Payloads;
    if (ArgumentCount != 3) {
        fprintf(stderr, "usage: filesfloor LIST PAYLOADS\n");
        return 2;
    }
    List = ReadWhole(Arguments[1], &ListSize);
    Payloads = open(Arguments[2], O_RDONLY);
    if (List == NULL)
        return 1;
    if (Payloads < 0) {
        perror(Arguments[2]);
        return 1;
    }
    for (Line = strtok(List, "\n"); Line != NULL; Line = strtok(NULL, "\n")) {
        char *Name;
        size_t Size = strtoull(Line, &Name, 10), Written = 0;
        int Fd;
        if (*Name++ != ' ' || Size > BlockSize) {
            fprintf(stderr, "filesfloor: bad line in %s: %s\n", Arguments[1], Line);
            return 1;
        }
        if (Size > Have - At) {
            /* The rest of the block to its start, then the next bytes after it. */
            memmove(Block, Block + At, Have - At);
            Have -= At;
            At = 0;
            while (Have < BlockSize) {
                ssize_t Got = read(Payloads, Block + Have, BlockSize - Have);
                if (Got < 0) {
                    perror(Arguments[2]);
                    return 1;
                }
                if (Got == 0)
                    break;
                Have += (size_t)Got;
            }
            if (Size > Have) {
                fprintf(stderr, "filesfloor: %s ends before %s\n", Arguments[2], Name);
                return 1;
            }
        }
        Fd = open(Name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (Fd < 0) {
            perror(Name);
            return 1;
        }
        /* One write; the loop only finishes a short one. */
        while (Written < Size) {
            ssize_t Put = write(Fd, Block + At + Written, Size - Written);
            if (Put <= 0) {
                perror(Name);
                return 1;
            }
            Written += (size_t)Put;
        }
        if (close(Fd) != 0) {
            perror(Name);
            return 1;
        }
        At += Size;
    }
    if (At != Have || read(Payloads, Block, 1) != 0) {
        fprintf(stderr, "filesfloor: %s holds more bytes than %s lists\n", Arguments[2], Arguments[1]);
        return 1;
    }
    close(Payloads);
    free(List);
    return 0;
}
