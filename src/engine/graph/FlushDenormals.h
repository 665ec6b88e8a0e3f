#pragma once

#if defined (__x86_64__) || defined (__i386__)
 #include <immintrin.h>
#endif

#include <cstdint>

namespace graph
{

/** Flushes denormal numbers to zero on the calling thread for the rest of its life (a worker owns its
    thread, so nothing needs restoring): the decaying tail of a filter otherwise costs many times the
    arithmetic. Real-time safe.
*/
inline void flushDenormalsToZero() noexcept
{
   #if defined (__x86_64__) || defined (__i386__)
    _mm_setcsr (_mm_getcsr() | 0x8040); // flush to zero, denormals are zero
   #elif defined (__aarch64__)
    std::uint64_t fpcr;
    __asm__ __volatile__ ("mrs %0, fpcr" : "=r" (fpcr));
    __asm__ __volatile__ ("msr fpcr, %0" : : "r" (fpcr | (1ull << 24)));
   #endif
}

} // namespace graph
