/* The bare system-call versions of the three jobs (see limits.h). */

#define _GNU_SOURCE
#include "limits.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

/* Layout of one record in the buffer that getdents64 fills. Records differ in length, so a walk
   steps by `d_reclen` and not by the size of this struct; `d_name` ends with a NUL. */
struct linux_dirent64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

/* The unsorted walk and the touch walk hold one entry buffer per open level of the tree, while the
   output buffer is shared by the whole walk. */
enum { kDirentBuffer = 64 * 1024, kOutBuffer = 1024 * 1024 };

/* Steps through the list by string length: for "a", NUL, "b", NUL the size is 4, `from` is at 0,
   `to` at 2 and `pairs` ends at 4. strlen does not look at `end`, so the list must hold whole
   pairs and end with a NUL. */
long limit_rename_pairs(int dir_fd, const char* pairs, size_t size) {
    long failed = 0;
    const char* end = pairs + size;
    while (pairs < end) {
        const char* from = pairs;
        const char* to = from + strlen(from) + 1;
        pairs = to + strlen(to) + 1;
        /* An existing new name makes the call fail instead of being replaced. The pairs after a
           failed one are still tried, in list order, so a pair that frees a name has to come
           before the pair that takes it. */
        if (renameat2(dir_fd, from, dir_fd, to, RENAME_NOREPLACE) != 0) ++failed;
    }
    return failed;
}

long limit_rename_pairs_reserving(int dir_fd, const char* pairs, size_t size) {
    long failed = 0;
    const char* end = pairs + size;
    while (pairs < end) {
        const char* from = pairs;
        const char* to = from + strlen(from) + 1;
        pairs = to + strlen(to) + 1;
        /* O_EXCL fails when the name exists in any form, a link included, so success means that
           the empty file was made here and that the rename may replace it. */
        const int fd = openat(dir_fd, to,
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0);
        struct stat st;
        if (fd < 0) {
            ++failed;
            continue;
        }
        /* The size is checked just before the rename, so a reserved file that has been written to
           meanwhile is not replaced. */
        const int ok =
            fstat(fd, &st) == 0 && st.st_size == 0 && renameat(dir_fd, from, dir_fd, to) == 0;
        close(fd);
        /* A rename can report success and leave the old name in place, as when both names are
           links to one file; finding the old name still there therefore counts as a failure. */
        if (!ok || fstatat(dir_fd, from, &st, AT_SYMLINK_NOFOLLOW) == 0) ++failed;
    }
    return failed;
}

/* Both walks must skip these two, or they would enter the same folder or its parent again and
   again. A name such as "..." or ".a" does not match. */
static int is_dot_or_dot_dot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

/* DT_DIR, DT_REG or something else; links are followed for their type but flagged, so
 * the walks never enter them. */
static unsigned char entry_type(int dir_fd, const struct linux_dirent64* entry, int* is_link) {
    *is_link = 0;
    /* For folders and files the type from the directory record is enough, which saves a stat call
       per entry. */
    if (entry->d_type == DT_DIR || entry->d_type == DT_REG) return entry->d_type;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return entry->d_type;
    struct stat st;
    /* Some file systems report DT_UNKNOWN for every entry, so the type is then read from the entry
       itself, without following a link. */
    if (fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
    if (S_ISLNK(st.st_mode)) {
        *is_link = 1;
        /* This second call follows the link. A link to a file counts as a file and is listed as
           one; a link whose target is gone becomes DT_UNKNOWN with `is_link` still set. */
        if (fstatat(dir_fd, entry->d_name, &st, 0) != 0) return DT_UNKNOWN;
    }
    return S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
}

/* O_NOFOLLOW makes the open fail if the entry has become a link since its type was read. The
   caller closes the descriptor. */
static int open_subfolder(int dir_fd, const char* name) {
    return openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

/* ---- name list ---- */

struct list_walk {
    /* NULL: entries are taken in the order the kernel returns them, without sorting. */
    limit_name_order order;
    int folders;
    int out_fd;
    /* An errno value; once it is set, flush_out writes nothing more. */
    int error;
    long lines;
    /* Length of the current folder's path, without a slash at its end. Going down appends to
       `path`, coming back only restores this length. */
    size_t path_len;
    char path[PATH_MAX + 1];
    size_t used;
    char* out;
    const char* names; /* the names of the folder being sorted */
};

/* Repeats because write may take only part of the data. After an error other than EINTR the rest
   is dropped and `used` still returns to 0, so the walk can go on filling the buffer without
   overrunning it. */
static void flush_out(struct list_walk* w) {
    size_t done = 0;
    while (done < w->used && w->error == 0) {
        const ssize_t n = write(w->out_fd, w->out + done, w->used - done);
        if (n < 0) {
            if (errno != EINTR) w->error = errno;
            continue;
        }
        done += (size_t)n;
    }
    w->used = 0;
}

/* The length must match the bytes copied below: folder "ab" in "/t" gives 2 + 1 + 2 + 1 + 2 = 8,
   the line "/t/ab/" with CR LF. */
static void add_line(struct list_walk* w, const char* name, size_t name_len, int folder) {
    const size_t len = w->path_len + 1 + name_len + (folder ? 1 : 0) + 2;
    if (w->used + len > kOutBuffer) flush_out(w);
    char* p = w->out + w->used;
    memcpy(p, w->path, w->path_len);
    p += w->path_len;
    *p++ = '/';
    memcpy(p, name, name_len);
    p += name_len;
    if (folder) *p++ = '/';
    *p++ = '\r';
    *p++ = '\n';
    w->used += len;
    ++w->lines;
}

static void list_folder(struct list_walk* w, int dir_fd);

/* One entry of a folder being listed in name order. */
struct listed_entry {
    /* An offset and not a pointer, since the names move when their buffer grows. */
    size_t name; /* offset in the folder's names */
    unsigned char type;
    char is_link;
};

static int is_ascii(const char* name) {
    for (; *name != '\0'; ++name) {
        if ((unsigned char)*name >= 0x80) return 0;
    }
    return 1;
}

/* Independent of the locale: 'A' (65) becomes 97, and bytes outside A to Z stay as they are. */
static int fold_ascii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

/* One name with a byte of 0x80 or above is enough to hand the pair to `order`. Otherwise the first
   difference that remains after folding decides: "B.txt" against "a.txt" gives 98 - 97 = 1, so
   "a.txt" comes first. */
static int compare_entries(const void* x, const void* y, void* context) {
    const struct list_walk* w = context;
    const char* a = w->names + ((const struct listed_entry*)x)->name;
    const char* b = w->names + ((const struct listed_entry*)y)->name;
    if (!is_ascii(a) || !is_ascii(b)) return w->order(a, b);
    size_t i = 0;
    for (; a[i] != '\0' && b[i] != '\0'; ++i) {
        if (a[i] == b[i]) continue;
        const int d = fold_ascii((unsigned char)a[i]) - fold_ascii((unsigned char)b[i]);
        if (d != 0) return d;
    }
    /* Here at least one name has ended; if only one has, it is the beginning of the other and goes
       first. */
    if (a[i] != b[i]) return a[i] == '\0' ? -1 : 1;
    /* Names equal but for case are ordered by their bytes, "File" before "file", so that different
       names never compare as equal. */
    return strcmp(a, b);
}

/* The folder's own line is written before its contents are walked, which gives the depth-first
   order. Hidden folders get no line but are entered all the same. */
static void list_entry(struct list_walk* w, int dir_fd, const char* name, unsigned char type,
                       int is_link) {
    const size_t name_len = strlen(name);
    const int hidden = name[0] == '.';
    if (!hidden && type == (w->folders ? DT_DIR : DT_REG)) {
        add_line(w, name, name_len, type == DT_DIR);
    }
    if (type != DT_DIR || is_link) return;
    /* Keeps the path and its NUL within the PATH_MAX + 1 bytes of `path`. A folder that would
       exceed it is not entered, and neither is one that cannot be opened; the walk continues
       without an error. */
    if (w->path_len + 1 + name_len > PATH_MAX) return;
    const int sub = open_subfolder(dir_fd, name);
    if (sub < 0) return;
    const size_t saved = w->path_len;
    w->path[w->path_len++] = '/';
    memcpy(w->path + w->path_len, name, name_len + 1);
    w->path_len += name_len;
    list_folder(w, sub);
    w->path_len = saved;
    close(sub);
}

/* Reads the whole folder, sorts it, then lists each entry (and enters each folder). */
static void list_folder_sorted(struct list_walk* w, int dir_fd) {
    char* buffer = malloc(kDirentBuffer);
    size_t used = 0, capacity = 0, count = 0, room = 0;
    char* names = NULL;
    struct listed_entry* entries = NULL;
    if (buffer == NULL) {
        w->error = ENOMEM;
        return;
    }
    for (;;) {
        const long got = syscall(SYS_getdents64, dir_fd, buffer, kDirentBuffer);
        if (got <= 0) break;
        for (long pos = 0; pos < got;) {
            const struct linux_dirent64* entry = (const void*)(buffer + pos);
            pos += entry->d_reclen;
            if (is_dot_or_dot_dot(entry->d_name)) continue;
            int is_link;
            const unsigned char type = entry_type(dir_fd, entry, &is_link);
            /* Only what is listed or entered is sorted. */
            const int listed = entry->d_name[0] != '.' && type == (w->folders ? DT_DIR : DT_REG);
            /* Folders are kept even when only files are listed, because they still have to be
               entered. */
            if (!listed && (type != DT_DIR || is_link)) continue;
            const size_t len = strlen(entry->d_name) + 1;
            /* The new capacity always covers the name: the first, "a.txt", needs 6 bytes and
               reserves 12. Doubling keeps the number of reallocations low in large folders. */
            if (used + len > capacity) {
                capacity = (capacity + len) * 2;
                names = realloc(names, capacity);
            }
            if (count == room) {
                room = room * 2 + 64;
                entries = realloc(entries, room * sizeof *entries);
            }
            if (names == NULL || entries == NULL) {
                w->error = ENOMEM;
                break;
            }
            memcpy(names + used, entry->d_name, len);
            entries[count].name = used;
            entries[count].type = type;
            entries[count].is_link = (char)is_link;
            ++count;
            used += len;
        }
    }
    /* Freed before the folders below are entered, so a deep tree holds only names and entries per
       level, not 64 KiB more. */
    free(buffer);
    if (w->error == 0 && count > 0) {
        w->names = names; /* for the comparison; the folders below set their own */
        /* The sort must be finished before list_entry goes down, since a folder below replaces
           `w->names`. The loop after it uses the local `names`. */
        qsort_r(entries, count, sizeof *entries, compare_entries, w);
        for (size_t i = 0; i < count; ++i)
            list_entry(w, dir_fd, names + entries[i].name, entries[i].type, entries[i].is_link);
    }
    free(names);
    free(entries);
}

static void list_folder(struct list_walk* w, int dir_fd) {
    if (w->order != NULL) {
        list_folder_sorted(w, dir_fd);
        return;
    }
    /* Each level needs its own buffer: after the recursion returns, the loop goes on with the
       remaining records of this one. */
    char* buffer = malloc(kDirentBuffer);
    if (buffer == NULL) {
        w->error = ENOMEM;
        return;
    }
    for (;;) {
        const long got = syscall(SYS_getdents64, dir_fd, buffer, kDirentBuffer);
        if (got <= 0) break;
        for (long pos = 0; pos < got;) {
            const struct linux_dirent64* entry = (const void*)(buffer + pos);
            pos += entry->d_reclen;
            if (is_dot_or_dot_dot(entry->d_name)) continue;
            int is_link;
            const unsigned char type = entry_type(dir_fd, entry, &is_link);
            const size_t name_len = strlen(entry->d_name);
            const int hidden = entry->d_name[0] == '.';
            if (!hidden && type == (w->folders ? DT_DIR : DT_REG)) {
                add_line(w, entry->d_name, name_len, type == DT_DIR);
            }
            if (type != DT_DIR || is_link) continue;
            if (w->path_len + 1 + name_len > PATH_MAX) continue;
            const int sub = open_subfolder(dir_fd, entry->d_name);
            if (sub < 0) continue;
            const size_t saved = w->path_len;
            w->path[w->path_len++] = '/';
            memcpy(w->path + w->path_len, entry->d_name, name_len + 1);
            w->path_len += name_len;
            list_folder(w, sub);
            w->path_len = saved;
            close(sub);
        }
    }
    free(buffer);
}

int limit_list_tree(const char* root, int folders, int out_fd, long* lines,
                    limit_name_order order) {
    struct list_walk* w = calloc(1, sizeof *w);
    if (w == NULL) return ENOMEM;
    w->order = order;
    w->folders = folders;
    w->out_fd = out_fd;
    /* Slashes at the end are cut because add_line puts in its own: "/t/" becomes length 2. A lone
       "/" keeps its length of 1. */
    w->path_len = strlen(root);
    while (w->path_len > 1 && root[w->path_len - 1] == '/') --w->path_len;
    int result = w->path_len > PATH_MAX ? ENAMETOOLONG : 0;
    w->out = malloc(kOutBuffer);
    const int fd = result == 0 ? open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (result == 0 && (fd < 0 || w->out == NULL)) result = fd < 0 ? errno : ENOMEM;
    if (result == 0) {
        memcpy(w->path, root, w->path_len);
        list_folder(w, fd);
        /* Writes what is left in the buffer; without it the last lines, or all of a short list,
           would be lost. */
        flush_out(w);
        result = w->error;
        *lines = w->lines;
    }
    if (fd >= 0) close(fd);
    free(w->out);
    free(w);
    return result;
}

/* ---- file times ---- */

/* A folder's own times are set after its contents have been read, since reading a
 * folder may move its access time. */
static void touch_folder(int dir_fd, const struct timespec times[2], long* changed) {
    char* buffer = malloc(kDirentBuffer);
    if (buffer == NULL) return;
    for (;;) {
        const long got = syscall(SYS_getdents64, dir_fd, buffer, kDirentBuffer);
        if (got <= 0) break;
        for (long pos = 0; pos < got;) {
            const struct linux_dirent64* entry = (const void*)(buffer + pos);
            pos += entry->d_reclen;
            if (is_dot_or_dot_dot(entry->d_name)) continue;
            int is_link;
            /* Links to folders are not entered, but they do get new times below. */
            if (entry_type(dir_fd, entry, &is_link) == DT_DIR && !is_link) {
                const int sub = open_subfolder(dir_fd, entry->d_name);
                if (sub >= 0) {
                    touch_folder(sub, times, changed);
                    close(sub);
                }
            }
            /* Sets the times of a link itself, not of its target. */
            if (utimensat(dir_fd, entry->d_name, times, AT_SYMLINK_NOFOLLOW) == 0) ++*changed;
        }
    }
    free(buffer);
}

int limit_touch_tree(const char* root, long long seconds, long* changed) {
    const int fd = open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    /* The first element is the access time, the second the modification time. */
    const struct timespec times[2] = {{(time_t)seconds, 0}, {(time_t)seconds, 0}};
    *changed = 0;
    touch_folder(fd, times, changed);
    close(fd);
    return 0;
}
