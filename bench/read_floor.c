/* The second I/O floor of the grading benchmark: plain open/read/close of exactly the files the grader reads.
 *
 * usage: read_floor FILE... -- FOLDER...
 *   Every FILE before "--" is read once (the set's files); then, for every FOLDER, each of the names given with
 *   -n is read inside it (the candidate's files).
 *   read_floor [-f SETFILE]... [-n NAME]... FOLDER...
 * Prints the number of files and bytes read to standard error. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char buffer[1 << 16];
static long files, bytes;

static void readFile(const char *path)
{
    const int fd = open(path, O_RDONLY);
    if (fd < 0) {
        return;
    }
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        bytes += n;
    }
    close(fd);
    ++files;
}

int main(int argc, char **argv)
{
    const char **names = calloc((size_t)argc, sizeof *names);
    int nameCount = 0;
    int i = 1;
    for (; i < argc; ++i) {
        if (strcmp(argv[i], "-f") == 0 && i + 1 < argc) {
            readFile(argv[++i]);
        } else if (strcmp(argv[i], "-n") == 0 && i + 1 < argc) {
            names[nameCount++] = argv[++i];
        } else {
            break;
        }
    }
    char path[4096];
    for (; i < argc; ++i) {
        for (int k = 0; k < nameCount; ++k) {
            if (snprintf(path, sizeof path, "%s/%s", argv[i], names[k]) < (int)sizeof path) {
                readFile(path);
            }
        }
    }
    fprintf(stderr, "%ld files, %ld bytes\n", files, bytes);
    free(names);
    return 0;
}
