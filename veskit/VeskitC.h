#pragma once

/* The framework's plain C interface, for sandbox engines written in C: the
   lock files that writers in different processes take turns on, and the
   framework's log file. The functions behave as their C++ namesakes in
   veskit/filemanager/LockFile.h and veskit/QZLog.h; a null pointer given for
   a path, a name or a list takes the failure result and writes a console
   line. */

#include "veskit/VeskitExport.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Takes the lock of `path`: 0 when taken, -3 when it stayed locked through
   five one-second waits, -1 when the lock file cannot be formed or made. */
VESKIT_EXPORT int lock(const char* path);
/* Removes the lock of `path`: 0, or -1. */
VESKIT_EXPORT int unlock(const char* path);
/* State of a lock file (its own path): 1 when it exists, 0 when it does not,
   otherwise a positive system error number (EINVAL for a null path). */
VESKIT_EXPORT int islocked(const char* lockPath);
/* `path` followed by ".lock", allocated with malloc (the caller frees it);
   NULL when it cannot be formed. */
VESKIT_EXPORT char* lock_file(const char* path);
/* Puts a lock-file path at the head of the held-lock list. */
VESKIT_EXPORT void add2list(const char* lockPath);
/* Empties the held-lock list; 0. */
VESKIT_EXPORT int clear_locked(void);
/* Removes the lock file of each of the `count` target paths (null entries are
   skipped); 0. */
VESKIT_EXPORT int clear_locked_files(char* const* paths, int count);

/* Opens "<directory>/<fileName>" afresh as the log when it is not open yet. */
VESKIT_EXPORT void qz_log_init(const char* directory, const char* fileName);
/* Writes one time-stamped, printf-formatted line to the log. */
VESKIT_EXPORT void qz_log_print(int level, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

#ifdef __cplusplus
}
#endif
