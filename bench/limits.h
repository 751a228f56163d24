#pragma once
/* What the machine itself needs for each job: the bare system calls in plain C, with no
 * more work than the job demands. The engines are measured against these. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Renames every pair of `pairs` (old name, NUL, new name, NUL, ...) inside the folder
 * `dir_fd` with renameat2(RENAME_NOREPLACE). Returns the number of failed renames. */
long limit_rename_pairs(int dir_fd, const char* pairs, size_t size);

/* The same on a volume without the no-replace flag and without hard links: each new name
 * is reserved by an exclusive create, the file renamed over it, the old name checked
 * gone. Returns the number of failed renames. */
long limit_rename_pairs_reserving(int dir_fd, const char* pairs, size_t size);

/* Orders two names that are not both ASCII as a list for people does: negative when `a`
 * comes first. Names of ASCII alone are ordered by the walk itself. */
typedef int (*limit_name_order)(const char* a, const char* b);

/* Walks `root` depth first with openat + getdents64, each folder before its contents,
 * and writes to `out_fd` one line per entry that is not hidden (name begins with ".")
 * and is a regular file (`folders` 0) or a folder (`folders` 1): the full path, a "/"
 * after a folder, CR LF. With `order`, each folder's entries are taken in name order:
 * ASCII letters compared without case, then byte by byte; `order` for other names.
 * Returns 0 or an errno value; `lines` gets the count. */
int limit_list_tree(const char* root, int folders, int out_fd, long* lines, limit_name_order order);

/* Walks `root` like limit_list_tree and sets the last-access and last-write time of every
 * entry under it (files and folders, not `root` itself) to `seconds` since the epoch with
 * utimensat. Returns 0 or an errno value; `changed` gets the count. */
int limit_touch_tree(const char* root, long long seconds, long* changed);

#ifdef __cplusplus
}
#endif
