// A VST3 module that misbehaves as soon as a host asks for its factory: with VELMORA_MISBEHAVE_CRASH it
// crashes the host process, otherwise it never returns. Nothing of the VST3 SDK is needed, as the host
// gets no further.

#include <csignal>
#include <unistd.h>

extern "C" __attribute__ ((visibility ("default"))) void* GetPluginFactory()
{
   #if VELMORA_MISBEHAVE_CRASH
    std::raise (SIGSEGV);
   #endif

    for (;;)
        pause();
}
