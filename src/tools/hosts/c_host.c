/* kavro-c-host: a plain C stand-in for the suite's host. It loads libkavro_r213.so with
 * dlopen, drives the four exports in the order given on its command line and unloads the
 * library with dlclose. Used by tests (also under AddressSanitizer) and by hand.
 *
 * The probe-* commands use the extra entry points of the test build of the library
 * (libkavro_r213_probe.so) and report "probe: not available" with the shipped one. */
#define _POSIX_C_SOURCE 200809L
#include "host/exports.h"

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Signatures of the probe exports, which return either an int or a text; probe chooses between
   them by symbol name. */
typedef int (*probe_int_fn)(void);
typedef const char* (*probe_text_fn)(void);

/* A NULL handle means unloaded. Both load and unload check it, so calling either twice in a row
   does nothing the second time. */
struct library {
    const char* path;
    void* handle;
    kavro_DBSyncXE_fn DBSyncXE;
    kavro_SetEmpresa_fn SetEmpresa;
    kavro_Ex_F_RControlePreEmbarqueV2_fn Ex_F_RControlePreEmbarqueV2;
    kavro_LibExit_fn LibExit;
};

/* Looks up one export. A missing export that is required ends the process with status 3, while an
   optional one comes back as NULL. */
static void* resolve(struct library* lib, const char* name, int required)
{
    void* fn = dlsym(lib->handle, name);
    if (!fn && required) {
        fprintf(stderr, "kavro-c-host: %s: export %s missing\n", lib->path, name);
        exit(3);
    }
    return fn;
}

/* Object pointers and function pointers are converted through memcpy, as ISO C asks. */
#define RESOLVE(lib, field, name)                     \
    do {                                              \
        void* p_ = resolve((lib), (name), 1);         \
        memcpy(&(lib)->field, &p_, sizeof p_);        \
    } while (0)

static void load(struct library* lib)
{
    if (lib->handle)
        return;
    /* RTLD_NOW binds all of the library's undefined symbols inside dlopen, so a broken dependency
       ends the run here with status 2 rather than partway through a command. */
    lib->handle = dlopen(lib->path, RTLD_NOW | RTLD_LOCAL);
    if (!lib->handle) {
        fprintf(stderr, "kavro-c-host: %s\n", dlerror());
        exit(2);
    }
    /* The exports are resolved again on every load, because a dlclose followed by dlopen may map
       the library at another address. */
    RESOLVE(lib, DBSyncXE, "DBSyncXE");
    RESOLVE(lib, SetEmpresa, "SetEmpresa");
    RESOLVE(lib, Ex_F_RControlePreEmbarqueV2, "Ex_F_RControlePreEmbarqueV2");
    RESOLVE(lib, LibExit, "LibExit");
}

static void unload(struct library* lib)
{
    if (!lib->handle)
        return;
    /* A failed dlclose is only reported; the handle is cleared anyway, so the next command loads
       the library again. */
    if (dlclose(lib->handle) != 0)
        fprintf(stderr, "kavro-c-host: dlclose: %s\n", dlerror());
    lib->handle = NULL;
}

static char* read_file(const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f) {
        perror(path);
        exit(2);
    }
    /* One byte is always kept free for the terminating NUL: each read asks for cap - len - 1
       bytes, and the buffer doubles once fewer than two bytes are free. Example: after 4095 bytes
       of a larger file, cap - len is 1, so cap becomes 8192. */
    size_t cap = 4096, len = 0;
    char* buf = malloc(cap);
    size_t n;
    while (buf && (n = fread(buf + len, 1, cap - len - 1, f)) > 0) {
        len += n;
        if (cap - len < 2) {
            cap *= 2;
            buf = realloc(buf, cap);
        }
    }
    fclose(f);
    if (!buf) {
        fputs("kavro-c-host: out of memory\n", stderr);
        exit(2);
    }
    /* An empty file yields an empty string, not an error. */
    buf[len] = '\0';
    return buf;
}

static void probe(struct library* lib, const char* what)
{
    load(lib);
    void* p = dlsym(lib->handle, what);
    if (!p) {
        printf("probe: not available\n");
        return;
    }
    /* Of the probes, only params and nls return text. Any other name is called as an int probe and
       printed as suffix=value; for example, kavro_probe_empresa prints "empresa=N". */
    if (strcmp(what, "kavro_probe_params") == 0) {
        probe_text_fn fn;
        memcpy(&fn, &p, sizeof p);
        printf("params:\n%s\n.\n", fn());
    } else if (strcmp(what, "kavro_probe_nls") == 0) {
        probe_text_fn fn;
        memcpy(&fn, &p, sizeof p);
        printf("nls=%s\n", fn());
    } else {
        probe_int_fn fn;
        memcpy(&fn, &p, sizeof p);
        printf("%s=%d\n", what + strlen("kavro_probe_"), fn());
    }
}

static int usage(void)
{
    fputs("usage: kavro-c-host LIBRARY COMMAND...\n"
          "  sync TEXT | sync-file PATH | sync-null   DBSyncXE(0, 0, block)\n"
          "  empresa N                                 SetEmpresa(N)\n"
          "  report MODAL                              Ex_F_RControlePreEmbarqueV2(0, MODAL)\n"
          "  exit                                      LibExit()\n"
          "  unload | load                             dlclose / dlopen the library\n"
          "  cycles N PATH                             N x (load, sync-file PATH, empresa,\n"
          "                                            exit, unload)\n"
          "  probe-empresa | probe-connected | probe-alive | probe-params | probe-fieldmap |\n"
          "  probe-nls                                 (test build of the library only)\n",
          stderr);
    return 64;
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    struct library lib;
    /* Zeroing sets handle and every export pointer to NULL before the first load. */
    memset(&lib, 0, sizeof lib);
    lib.path = argv[1];
    /* The library is loaded before any command runs, so a bad path or a missing export ends the
       run before anything is called. */
    load(&lib);

    /* Commands run left to right. A command that takes a value consumes the next argument with
       ++i, and one whose value is missing falls to the unknown-command branch. */
    for (int i = 2; i < argc; ++i) {
        const char* cmd = argv[i];
        const char* arg = i + 1 < argc ? argv[i + 1] : NULL;
        if (strcmp(cmd, "sync") == 0 && arg) {
            /* Each command loads on demand, so "unload sync X" runs DBSyncXE on a freshly opened
               library. */
            load(&lib);
            lib.DBSyncXE(0, 0, arg);
            ++i;
        } else if (strcmp(cmd, "sync-file") == 0 && arg) {
            char* text = read_file(arg);
            load(&lib);
            lib.DBSyncXE(0, 0, text);
            free(text);
            ++i;
        } else if (strcmp(cmd, "sync-null") == 0) {
            load(&lib);
            lib.DBSyncXE(0, 0, NULL);
        } else if (strcmp(cmd, "empresa") == 0 && arg) {
            load(&lib);
            /* strtod has no end pointer here, so a value that is not a number becomes 0. */
            lib.SetEmpresa(strtod(arg, NULL));
            ++i;
        } else if (strcmp(cmd, "report") == 0 && arg) {
            load(&lib);
            /* Base 0 accepts decimal, 0x hexadecimal and leading-zero octal. */
            lib.Ex_F_RControlePreEmbarqueV2(0, (int)strtol(arg, NULL, 0));
            ++i;
        } else if (strcmp(cmd, "exit") == 0) {
            load(&lib);
            lib.LibExit();
        } else if (strcmp(cmd, "unload") == 0) {
            unload(&lib);
        } else if (strcmp(cmd, "load") == 0) {
            load(&lib);
        } else if (strcmp(cmd, "cycles") == 0 && arg && i + 2 < argc) {
            /* The file is read once and reused in every cycle, and the company code goes 0..49 and
               then starts over. A count of 0 or a value that is not a number runs no cycles and
               prints cycles=0. */
            const long n = strtol(arg, NULL, 10);
            char* text = read_file(argv[i + 2]);
            for (long k = 0; k < n; ++k) {
                load(&lib);
                lib.DBSyncXE(0, 0, text);
                lib.SetEmpresa((double)(k % 50));
                lib.LibExit();
                unload(&lib);
            }
            free(text);
            printf("cycles=%ld\n", n);
            i += 2;
        } else if (strncmp(cmd, "probe-", 6) == 0) {
            char name[64];
            /* The text after "probe-" becomes the suffix of the symbol name; snprintf truncates
               anything beyond the 64-byte buffer. */
            snprintf(name, sizeof name, "kavro_probe_%s", cmd + 6);
            probe(&lib, name);
        } else {
            fprintf(stderr, "kavro-c-host: unknown or incomplete command: %s\n", cmd);
            /* The unknown-command branch unloads before printing usage, without calling LibExit. */
            unload(&lib);
            return usage();
        }
        /* Flushing after each command means its output is written out before the next command
           runs, even if that command ends the process. */
        fflush(stdout);
    }
    unload(&lib);
    return 0;
}
