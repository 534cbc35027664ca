#pragma once

/// The vector kernels this process may run: what the processor offers, less what the
/// environment variable TAVROLIN_KERNEL turns off. With TAVROLIN_KERNEL=scalar every kernel runs
/// its plain form, the one that processors without these instructions, ARM and MSVC builds run,
/// so that the tests can run those paths on any machine. Read once, at the first call.
namespace platform {

struct Kernels {
    bool avx2 = false;  ///< AVX2 with BMI1 and BMI2: the walk's blocks of ASCII text
    bool ssse3 = false; ///< SSSE3: the console program's UTF-8 block converters
};

const Kernels& kernels();

} // namespace platform
