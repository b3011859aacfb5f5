/* filesfloor: the floor for any decoder that makes many files. It makes the files of the
 * many-files input, with the same names and bytes, each by one exclusive create, one write
 * and one close, and does nothing else.
 *
 *   filesfloor LIST PAYLOADS   in the current folder; LIST has one "SIZE NAME" a line, and
 *                              PAYLOADS holds the files' bytes one after another, in that order
 *
 * The list and the payloads are read into memory first, in large sequential reads, as any
 * decoder reads its input; from then on every system call is one of the three above. A
 * decoder has to read and decode more than this (the encoded text is a third larger), so its
 * time can approach this one but not go under it. */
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

int main(int ArgumentCount, char **Arguments)
{
    size_t ListSize, PayloadSize, At = 0;
    char *List, *Payloads, *Line;
    if (ArgumentCount != 3) {
        fprintf(stderr, "usage: filesfloor LIST PAYLOADS\n");
        return 2;
    }
    List = ReadWhole(Arguments[1], &ListSize);
    Payloads = ReadWhole(Arguments[2], &PayloadSize);
    if (List == NULL || Payloads == NULL)
        return 1;
    for (Line = strtok(List, "\n"); Line != NULL; Line = strtok(NULL, "\n")) {
        char *Name;
        size_t Size = strtoull(Line, &Name, 10), Written = 0;
        int Fd;
        if (*Name++ != ' ' || Size > PayloadSize - At) {
            fprintf(stderr, "filesfloor: bad line in %s: %s\n", Arguments[1], Line);
            return 1;
        }
        Fd = open(Name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (Fd < 0) {
            perror(Name);
            return 1;
        }
        /* One write; the loop only finishes a short one. */
        while (Written < Size) {
            ssize_t Put = write(Fd, Payloads + At + Written, Size - Written);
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
    if (At != PayloadSize) {
        fprintf(stderr, "filesfloor: %s lists %zu of the %zu bytes of %s\n", Arguments[1], At,
                PayloadSize, Arguments[2]);
        return 1;
    }
    free(List);
    free(Payloads);
    return 0;
}
