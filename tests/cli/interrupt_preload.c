/* Loaded into rivenor-cli by the tests (LD_PRELOAD) to press Ctrl+C at a known point of a
 * job: RIVENOR_TEST_INTERRUPT="utimensat:N", "renameat2:N" or "getdents64:N" raises SIGINT right
 * after the N-th such call, so a stop lands in the middle of a run on any machine. The signal goes
 * to the process, as a terminal's Ctrl+C does, not to the calling thread: a walk's threads have
 * file tables of their own. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static atomic_long calls;

static void CountCall(const char* name) {
    const char* setting = getenv("RIVENOR_TEST_INTERRUPT");
    const size_t length = strlen(name);
    if (setting == NULL || strncmp(setting, name, length) != 0 || setting[length] != ':') return;
    if (atomic_fetch_add(&calls, 1) + 1 == atol(setting + length + 1)) kill(getpid(), SIGINT);
}

int utimensat(int dirfd, const char* path, const struct timespec times[2], int flags) {
    static int (*real)(int, const char*, const struct timespec[2], int);
    if (real == NULL)
        real =
            (int (*)(int, const char*, const struct timespec[2], int))dlsym(RTLD_NEXT, "utimensat");
    const int result = real(dirfd, path, times, flags);
    CountCall("utimensat");
    return result;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    static int (*real)(int, const char*, int, const char*, unsigned);
    if (real == NULL)
        real = (int (*)(int, const char*, int, const char*, unsigned))dlsym(RTLD_NEXT, "renameat2");
    const int result = real(fromDir, from, toDir, to, flags);
    CountCall("renameat2");
    return result;
}

long syscall(long number, ...) {
    static long (*real)(long, ...);
    if (real == NULL) real = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    va_list args;
    va_start(args, number);
    long a[6];
    for (int i = 0; i < 6; ++i) a[i] = va_arg(args, long);
    va_end(args);
    const long result = real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
    if (number == SYS_getdents64) CountCall("getdents64");
    return result;
}
