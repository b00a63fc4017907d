// Fuzzes the quote guard and the escaping helpers against a real shell:
//  - a text the guard passes, put raw between shell double quotes, stays one
//    word and runs nothing;
//  - with gulvex_exactTexts the guard passes every text, which the
//    escapers below must then carry exactly;
//  - every text, escaped for shell double or single quotes, arrives exactly;
//  - every text, written as a python or a perl string literal, is read back
//    exactly by the real python3 and perl.
#include "core/call.hpp"
#include "core/quoting.hpp"
#include "gulvex.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string scratch() {
    static std::string dir = [] {
        char pattern[] = "/tmp/quote-fuzz-XXXXXX";
        return std::string(mkdtemp(pattern));
    }();
    return dir;
}

std::string output(std::string const &command) {
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

void writeFile(std::string const &path, std::string const &content) {
    if (FILE *f = fopen(path.c_str(), "wb")) {
        fwrite(content.data(), 1, content.size(), f);
        fclose(f);
    }
}

bool exists(std::string const &path) {
    struct stat s {};
    return lstat(path.c_str(), &s) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    std::string text(reinterpret_cast<char const *>(data), size);
    if (text.find('\0') != std::string::npos || size > 4000) return 0;
    // Payloads aim at the canary by name.
    std::string const canary = scratch() + "/C";
    for (std::size_t at; (at = text.find("@C@")) != std::string::npos;) text.replace(at, 3, canary);

    std::string const cd = "cd " + scratch() + " && ";
    for (int exact : {0, 1}) {
        gulvex_exactTexts = exact;
        bool const refused = gvx::refusedText(text.c_str());
        if (refused != (!exact && gvx_quoteDetected(text.c_str()))) {
            fprintf(stderr, "guard with exact texts %d wrong for [%s]\n", exact, text.c_str());
            abort();
        }
    }
    gulvex_exactTexts = 0;
    if (!gvx_quoteDetected(text.c_str())) {
        std::string const words = output(cd + "set -- \"" + text + "\"; printf %s $# 2>/dev/null");
        // "$@" inside the quotes stands for the script's arguments (none
        // here), so it may leave no word at all; it never splits the text.
        bool const oneWord = words == "1" || (words == "0" && text.find("$@") != std::string::npos);
        if (!oneWord || exists(canary)) {
            fprintf(stderr, "guarded text left its quotes: [%s] -> %s\n", text.c_str(), words.c_str());
            abort();
        }
    }
    std::string const dq = output(cd + "printf %s \"" + gvx::shellDq(text) + "\"");
    std::string const sq = output(cd + "printf %s '" + gvx::shellSq(text) + "'");
    if (dq != text || sq != text || exists(canary)) {
        fprintf(stderr, "escaped text changed: [%s] -> [%s] / [%s]\n", text.c_str(), dq.c_str(), sq.c_str());
        abort();
    }
    // The literals as the interpreters read them from a script file.
    std::string const py = scratch() + "/literal.py", pl = scratch() + "/literal.pl";
    writeFile(py, "import sys\nsys.stdout.buffer.write('" + gvx::pythonLiteral(text) +
                      "'.encode('utf-8', 'surrogateescape'))\n");
    writeFile(pl, "binmode STDOUT; print '" + gvx::perlLiteral(text) + "';\n");
    std::string const python = output(cd + "/usr/bin/python3 -S " + py + " 2>&1");
    std::string const perl = output(cd + "/usr/bin/perl " + pl + " 2>&1");
    if (python != text || perl != text || exists(canary)) {
        fprintf(stderr, "literal read back changed: [%s] -> python [%s] / perl [%s]\n", text.c_str(), python.c_str(),
                perl.c_str());
        abort();
    }
    return 0;
}
