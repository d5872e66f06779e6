// The resolver behind the first-use entries of cmake/LazyLibraries.cmake: the
// first call of an entry lands here, with its library and its index. The
// library is loaded once (by soname, as the loader would have loaded it at
// start), the function is looked up and stored in the entry's slot, and the
// entry then jumps there. A library or function that cannot be found ends the
// process with a message, as the loader would have at start.

#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

// Laid out by the generated assembly.
struct LazyLibrary {
    const char* soname;
    void** slots;
    const uint32_t* offsets;  // of each function's name in `strings`
    const char* strings;
    void* handle;             // set once, under `loading`
    uint64_t count;
};

static pthread_mutex_t loading = PTHREAD_MUTEX_INITIALIZER;

void* lumenhall_lazy_resolve(struct LazyLibrary* library, uint64_t index);

void* lumenhall_lazy_resolve(struct LazyLibrary* library, uint64_t index) {
    if (index >= library->count) abort();
    void* handle = __atomic_load_n(&library->handle, __ATOMIC_ACQUIRE);
    if (!handle) {
        pthread_mutex_lock(&loading);
        handle = library->handle;
        if (!handle) {
            handle = dlopen(library->soname, RTLD_LAZY | RTLD_LOCAL);
            if (!handle) {
                fprintf(stderr, "cannot load %s: %s\n", library->soname, dlerror());
                abort();
            }
            __atomic_store_n(&library->handle, handle, __ATOMIC_RELEASE);
        }
        pthread_mutex_unlock(&loading);
    }
    const char* name = library->strings + library->offsets[index];
    void* address = dlsym(handle, name);
    if (!address) {
        fprintf(stderr, "%s has no function %s\n", library->soname, name);
        abort();
    }
    __atomic_store_n(&library->slots[index], address, __ATOMIC_RELEASE);
    return address;
}
