// The first statements of every python and perl script the library runs.
//
// A python started with -c searches the working directory before anything
// else, and a perl may search "." (an old perl, PERL_USE_UNSAFE_INC) or a
// relative PERL5LIB entry: a file named like the module the script imports
// (tkinter.py, dbus.py, Net/DBus.pm) that lies in the caller's working
// directory would run as code.  These guards keep only the absolute folders
// of the search path before the first import.  Both hold no shell character
// that double quotes would act on.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gvx {

// Python 2 and 3; ends with ";" so that a statement may follow on its line.
inline constexpr char kPythonPathGuard[] = "import sys;sys.path=[p for p in sys.path if p[:1]=='/'];";

// Put before a python command: python 3 reads its script (and the texts in
// it) as UTF-8 under every locale, not in the locale's character set, where
// a character may swallow the backslash of an escape that follows it
// (GBK, BIG5, Shift_JIS).  Python 2 reads bytes and ignores it.
inline std::string const kPythonUtf8 = "PYTHONUTF8=1 ";

// Perl; runs at compile time, before the "use" lines that follow it.
inline constexpr char kPerlIncGuard[] = "BEGIN{@INC=grep{m{^/}}@INC}";

// The guards above act only once the script runs.  Python imports
// sitecustomize and its codecs while it starts, from every PYTHONPATH entry
// (an empty entry, as in the PYTHONPATH=":/opt/lib" that
// PYTHONPATH="$PYTHONPATH:/opt/lib" gives, is the working directory), and
// perl loads the PERL5OPT modules from PERL5LIB or PERLLIB before any BEGIN.
// So every program the library starts, through the shell or directly, sees
// these variables with their absolute entries only.
inline constexpr char const *kSearchPathVariables[] = {"PYTHONPATH", "PERL5LIB", "PERLLIB"};

// The value with only its absolute entries, when it has any other entry
// (an empty one included); nothing when it is fine as it is.
std::optional<std::string> absoluteEntriesOnly(char const *value);

// Shell statements that put each search variable with other entries back
// to its absolute entries ("PYTHONPATH='/a';export PYTHONPATH;", or
// "unset PYTHONPATH;" when none is left); "" when every variable is fine.
std::string searchPathStatements();

// This process's environment with the same change, as "NAME=value" texts;
// nothing when no variable needs it.
std::optional<std::vector<std::string>> searchPathEnvironment();

}  // namespace gvx
