#pragma once
// The detector's vector paths: functions compiled for AVX2 (256-bit integer vectors), run only where the
// processor and the system support it. The target leaves out fused multiply-add, whose single rounding would
// change sums that must agree with the scalar ones.

#define MLT_AVX2_TARGET __attribute__((target("avx2")))
// For the small steps of a vector loop, which the compiler would otherwise leave as calls.
#define MLT_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

inline bool HasAvx2()
{
    static const bool supported = __builtin_cpu_supports("avx2") != 0;
    return supported;
}
