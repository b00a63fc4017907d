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

namespace gvx {

// Python 2 and 3; ends with ";" so that a statement may follow on its line.
inline constexpr char kPythonPathGuard[] = "import sys;sys.path=[p for p in sys.path if p[:1]=='/'];";

// Perl; runs at compile time, before the "use" lines that follow it.
inline constexpr char kPerlIncGuard[] = "BEGIN{@INC=grep{m{^/}}@INC}";

}  // namespace gvx
