/*
 * Parses the log that the fake modules append to, one layer at a time. The text is first cut into
 * records and entries, then each entry into a name and a value, and last the records are dealt out
 * to the test cases by the marks that markCase wrote between them. Nothing is kept between calls,
 * so each reader parses the whole log again.
 */
#include "support/fakes.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace testkit {

#ifndef GULVEX_TEST_SUPPORT_DIR
#error "the support directory is given by the build"
#endif

std::string fakePythonPath() { return std::string(GULVEX_TEST_SUPPORT_DIR) + "/faketk"; }
std::string fakePerlPath() { return std::string(GULVEX_TEST_SUPPORT_DIR) + "/fakeperl"; }

// A record ends with \x1d, each of its entries with \x1e.
std::vector<std::vector<std::string>> fakeEntries(std::string const &log) {
    std::ifstream in(log, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string const text = all.str();
    std::vector<std::vector<std::string>> out;
    std::size_t start = 0;
    // Text after the last \x1d is dropped, so a half-written record at the end of the log is left
    // out. A missing log gives no records.
    for (std::size_t end; (end = text.find('\x1d', start)) != std::string::npos; start = end + 1) {
        std::vector<std::string> entries;
        std::string const one = text.substr(start, end - start);
        std::size_t s = 0;
        for (std::size_t e; (e = one.find('\x1e', s)) != std::string::npos; s = e + 1) entries.push_back(one.substr(s, e - s));
        out.push_back(entries);
    }
    return out;
}

std::vector<FakeRecord> fakeRecords(std::string const &log) {
    std::vector<FakeRecord> out;
    for (std::vector<std::string> const &entries : fakeEntries(log)) {
        FakeRecord record;
        for (std::string const &entry : entries) {
            // Only the first \x1f separates, so a value may hold more of them. An entry without
            // one is skipped, and a repeated name keeps its last value.
            std::size_t const sep = entry.find('\x1f');
            if (sep != std::string::npos) record[entry.substr(0, sep)] = entry.substr(sep + 1);
        }
        out.push_back(record);
    }
    return out;
}

void markCase(std::string const &log, std::size_t index) {
    std::ofstream(log, std::ios::binary | std::ios::app) << "_case\x1f" << index << "\x1e\x1d";
}

std::vector<std::vector<FakeRecord>> fakeRecordsByCase(std::string const &log, std::size_t cases) {
    std::vector<std::vector<FakeRecord>> out(cases);
    std::size_t current = cases;  // records before the first mark belong to no case
    for (FakeRecord const &r : fakeRecords(log)) {
        auto const mark = r.find("_case");
        if (mark != r.end()) {
            // After the mark "_case\x1f2" the records go to out[2] until the next mark. An index
            // of `cases` or more drops them.
            current = std::stoul(mark->second);
            continue;
        }
        if (current < cases) out[current].push_back(r);
    }
    return out;
}

}  // namespace testkit
