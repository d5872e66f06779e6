/* Binds the framework's C interface from C, as a sandbox engine written in C
   does: locks, checks and unlocks a file, passes NULL everywhere, and writes a
   line to the framework's log which it then finds in the log file. Exits 0
   when every check holds; each failed check prints a line. */

#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "veskit/VeskitC.h"

static int failures = 0;

#define CHECK(condition)                                                  \
    do {                                                                  \
        if (!(condition)) {                                               \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
            ++failures;                                                   \
        }                                                                 \
    } while (0)

static int exists(const char* path) { return access(path, F_OK) == 0; }

/* The whole content of a small text file; NULL when it cannot be read. */
static char* readText(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return NULL;
    char* text = calloc(1, 8192);
    if (text) {
        size_t length = fread(text, 1, 8191, file);
        text[length] = '\0';
    }
    fclose(file);
    return text;
}

static void lockCycle(const char* target) {
    char* lockPath = lock_file(target);
    CHECK(lockPath != NULL);
    if (!lockPath) return;
    char expected[4400];
    snprintf(expected, sizeof expected, "%s.lock", target);
    CHECK(strcmp(lockPath, expected) == 0);

    CHECK(islocked(lockPath) == 0);
    CHECK(lock(target) == 0);
    CHECK(exists(lockPath));
    CHECK(islocked(lockPath) == 1);
    CHECK(unlock(target) == 0);
    CHECK(!exists(lockPath));
    CHECK(islocked(lockPath) == 0);
    CHECK(unlock(target) == -1); /* nothing left to remove */

    /* A lock removed through the list of targets; the held list is emptied apart. */
    CHECK(lock(target) == 0);
    char* targets[] = {(char*)target, NULL};
    CHECK(clear_locked_files(targets, 2) == 0);
    CHECK(!exists(lockPath));
    add2list(lockPath);
    CHECK(clear_locked() == 0);
    CHECK(clear_locked() == 0);
    free(lockPath);
}

static void nullArguments(void) {
    CHECK(lock(NULL) == -1);
    CHECK(unlock(NULL) == -1);
    CHECK(islocked(NULL) == EINVAL); /* positive: counted as locked */
    CHECK(lock_file(NULL) == NULL);
    add2list(NULL);
    CHECK(clear_locked_files(NULL, 3) == 0);
    CHECK(clear_locked_files(NULL, 0) == 0);
    CHECK(lock("") == -1);
    CHECK(lock_file("") == NULL);
}

/* The framework opened "<home>/Documents/qz_log.txt" afresh when it was
   loaded; a later qz_log_init leaves that log as it is. */
static void logLine(const char* home, const char* folder) {
    char logPath[4096];
    snprintf(logPath, sizeof logPath, "%s/Documents/qz_log.txt", home);
    CHECK(exists(logPath));

    char otherPath[4200];
    snprintf(otherPath, sizeof otherPath, "%s/qz_log.txt", folder);
    qz_log_init(NULL, "qz_log.txt");
    qz_log_init(folder, NULL);
    qz_log_init(folder, "qz_log.txt"); /* already open: nothing */
    CHECK(!exists(otherPath));

    qz_log_print(2, "engine", "value %d of %s", 42, "the C caller");
    qz_log_print(2, NULL, NULL); /* an empty message under an empty tag */

    char* text = readText(logPath);
    CHECK(text != NULL);
    if (!text) return;
    const char* line = strstr(text, " engine value 42 of the C caller\n");
    CHECK(line != NULL);
    /* The header: year, month and day joined by hyphens, then the time. */
    CHECK(text[4] == '-');
    CHECK(line != NULL && strchr(text, ':') != NULL && strchr(text, ':') < line);
    free(text);
}

int main(void) {
    /* The framework's sandbox root; CTest gives the program one of its own. */
    const char* home = getenv("LUMENHALL_HOME");
    if (!home || !*home) {
        fprintf(stderr, "LUMENHALL_HOME is not set\n");
        return 2;
    }
    const char* tmp = getenv("TMPDIR");
    char folder[4096];
    snprintf(folder, sizeof folder, "%s/veskit-c-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(folder)) {
        perror("mkdtemp");
        return 2;
    }
    char target[4200];
    snprintf(target, sizeof target, "%s/policy", folder);

    lockCycle(target);
    nullArguments();
    logLine(home, folder);

    rmdir(folder);
    if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
    return failures ? 1 : 0;
}
