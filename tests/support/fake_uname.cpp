// A stand-in for uname(2) linked into the test programs: while the variable
// GVX_TEST_SYSNAME is set, it is the system name the library sees, so the
// macOS branches can run here.
#include <cstdlib>
#include <cstring>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

extern "C" int uname(struct utsname *name) {
    int const rc = static_cast<int>(::syscall(SYS_uname, name));
    if (char const *fake = std::getenv("GVX_TEST_SYSNAME"); fake && rc == 0) {
        std::strncpy(name->sysname, fake, sizeof name->sysname - 1);
        name->sysname[sizeof name->sysname - 1] = '\0';
    }
    return rc;
}
