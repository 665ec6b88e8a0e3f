#pragma once

#if defined (__x86_64__) || defined (__i386__)
 #include <immintrin.h>
#endif

namespace graph
{

/** Tells the processor that this thread is spinning, so that it saves power and lets the other
    hyper-thread of its core run. Real-time safe.
*/
inline void cpuPause() noexcept
{
   #if defined (__x86_64__) || defined (__i386__)
    _mm_pause();
   #elif defined (__aarch64__) || defined (__arm__)
    __asm__ __volatile__ ("yield");
   #endif
}

} // namespace graph
