#pragma once

namespace velmora::test
{

/** Makes a test process that crashes print every thread's stack on standard error before it ends by
    the signal that crashed it, so that a crash seen once in a test run's log can be traced.

    The stacks come from the debugger (gdb), which attaches to the crashing process; without one, the
    process prints its crashing thread's frames itself.
*/
class CrashStackReport
{
public:
    static void install();
};

} // namespace velmora::test
