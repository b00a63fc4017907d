/* A stand-in for the desktop dialog programs, copied under their names into
 * the benchmark's PATH directories.  It answers at once, so that what is
 * measured is the library and the shell, not a window:
 *   xprop               prints an active window id
 *   --version           prints a zenity 3 version line
 *   --entry             prints the typed text "typed"
 *   --file-selection    prints the file <own directory>/../answers/file-selection
 *   --text-info         reads its standard input to the end (Ok)
 *   python3             prints what a tkinter script prints for Ok or for
 *                       "typed", and nothing for the tkinter probe (usable)
 *   anything else       prints nothing and exits 0 (Ok / Yes)
 * It is a copy, not a link, so that the presence probe finds its name in
 * the resolved path. */
#include <libgen.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char *baseName(const char *path) {
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

static int printAnswerFile(const char *name) {
    char exe[PATH_MAX];
    ssize_t const n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return 1;
    exe[n] = '\0';
    char path[PATH_MAX + 64];
    snprintf(path, sizeof path, "%s/../answers/%s", dirname(exe), name);
    FILE *in = fopen(path, "rb");
    if (!in) return 1;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0) fwrite(buffer, 1, got, stdout);
    fclose(in);
    return 0;
}

int main(int argc, char **argv) {
    if (strcmp(baseName(argv[0]), "xprop") == 0) {
        puts("_NET_ACTIVE_WINDOW\t0x1a00003");
        return 0;
    }
    if (strcmp(baseName(argv[0]), "python3") == 0) {
        const char *script = argc > 1 ? argv[argc - 1] : "";
        if (strstr(script, "askstring(")) puts("1typed");
        else if (strstr(script, "messagebox.")) puts("1");
        return 0;
    }
    /* The dialog's switch may follow an --attach option. */
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--version") == 0) {
            puts("3.42.1");
            return 0;
        }
        if (strcmp(argv[i], "--entry") == 0) {
            puts("typed");
            return 0;
        }
        if (strcmp(argv[i], "--file-selection") == 0) return printAnswerFile("file-selection");
        if (strcmp(argv[i], "--text-info") == 0) {
            char buffer[65536];
            while (fread(buffer, 1, sizeof buffer, stdin) > 0) {}
            return 0;
        }
    }
    return 0;
}
