// The recording fakes of the interpreters' modules (tests/support/faketk
// for python: tkinter and its dialogs, dbus; tests/support/fakeperl for
// perl: Net::DBus), and the reading of their records.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testkit {

// The directories to put on PYTHONPATH and PERL5LIB.  The fakes append
// their records to $FAKE_TK_LOG; the dialogs answer $FAKE_TK_ANSWER.
std::string fakePythonPath();
std::string fakePerlPath();

// One call of a fake: its keyword arguments ("_call" the function's name).
using FakeRecord = std::map<std::string, std::string>;

// Every record of a log, in order.
std::vector<FakeRecord> fakeRecords(std::string const &log);
// The same with each record's entries ("name\x1fvalue") as they were
// written, in their order.
std::vector<std::vector<std::string>> fakeEntries(std::string const &log);

// Separates the records of one case from the next: a scenario appends a
// mark before each case, and the reader hands back the records of each
// case (the marks themselves left out), case i at index i.
void markCase(std::string const &log, std::size_t index);
std::vector<std::vector<FakeRecord>> fakeRecordsByCase(std::string const &log, std::size_t cases);

}  // namespace testkit
