#pragma once

// The instruction sets the kernels of this folder may use in this process: what the build and
// the processor offer, less what the environment variable TAVROLIN_KERNEL turns off. With
// TAVROLIN_KERNEL=scalar every kernel runs its plain form, the reference the vector forms are
// checked against and the one that ARM builds run, so that the tests run those paths on any
// machine. Read once, at the first call.
//
// What each build can offer, decided here and nowhere else:
//   GCC or Clang on x86 (32 or 64 bit): SSE2 as the target allows (always on x86-64); SSSE3 and
//     AVX2 (with BMI1 and BMI2) by the processor, each kernel built for its set alone;
//   MSVC on x64: SSE2; SSSE3 and AVX2 are not built (its target attributes differ);
//   any other compiler or processor (ARM, RISC-V...): the plain kernels only.
namespace kernels {

/// Whether this build holds kernels for the instruction sets below at all; the macros guard
/// each kernel's intrinsics and bodies, the constants choose.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#if defined(__SSE2__)
#define TAVROLIN_BUILT_SSE2 1
#else
#define TAVROLIN_BUILT_SSE2 0
#endif
#define TAVROLIN_BUILT_SSSE3 1
#define TAVROLIN_BUILT_AVX2 1
#elif defined(_MSC_VER) && (defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define TAVROLIN_BUILT_SSE2 1
#define TAVROLIN_BUILT_SSSE3 0
#define TAVROLIN_BUILT_AVX2 0
#else
#define TAVROLIN_BUILT_SSE2 0
#define TAVROLIN_BUILT_SSSE3 0
#define TAVROLIN_BUILT_AVX2 0
#endif

// The kernels' helpers are inlined into the loops that call them: called, they would pass the
// output pointer and the counters through memory once per block.
#if defined(_MSC_VER)
#define TAVROLIN_KERNEL_INLINE __forceinline
#elif defined(__GNUC__)
#define TAVROLIN_KERNEL_INLINE inline __attribute__((always_inline))
#else
#define TAVROLIN_KERNEL_INLINE inline
#endif

inline constexpr bool BuiltSse2 = TAVROLIN_BUILT_SSE2;
inline constexpr bool BuiltSsse3 = TAVROLIN_BUILT_SSSE3;
inline constexpr bool BuiltAvx2 = TAVROLIN_BUILT_AVX2;

struct Features {
    bool sse2 = false;  ///< SSE2: the walk's masks of units to resolve, the search for combining marks, ASCII
                        ///< in the UTF-8 slice converters, the sniffer's search for the first byte that is
                        ///< not plain ASCII
    bool ssse3 = false; ///< SSSE3: Cyrillic in the UTF-8 slice converters
    bool avx2 = false;  ///< AVX2 with BMI1 and BMI2: the walk's blocks of ASCII text
};

/// The sets this process uses: built, offered by the processor, and not turned off.
const Features& chosen();

/// The forms a kernel comes in: its plain reference and one per instruction set.
enum class Form { Plain, Sse2, Ssse3, Avx2 };

/// Whether this process may run kernels of that form (the plain one always), as chosen() says;
/// the tests check every form it runs against the plain one.
bool runs(Form form);

} // namespace kernels
