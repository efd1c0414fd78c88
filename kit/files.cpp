// Opening the files the programs read. Nothing here touches SDL, so the
// kit's test double links this very code.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "kit/kit.h"

FILE* OpenRegularFile(const char* path) {
    // Looked at before it is opened: opening a device can act on it.
    struct stat st;
    if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    // The open does not wait, should a named pipe have taken the file's
    // place meanwhile; what was opened is what counts.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    FILE* file = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        int flags = fcntl(fd, F_GETFL);
        if (flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) file = fdopen(fd, "rb");
    }
    if (!file) close(fd);
    return file;
}
