// A process that crashes, for the crash report's test: it installs the report as a test process does,
// then writes through a null pointer in a function the stack names.

#include "support/CrashStackReport.h"

namespace
{
    // Kept out of line so that the stack names it; a write through a pointer the compiler cannot see
    // is null crashes as a real fault does.
    __attribute__ ((noinline)) void crashInANamedFunction()
    {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
    }
}

int main()
{
    velmora::test::CrashStackReport::install();
    crashInANamedFunction();
    return 0;
}
