// The slice converters' plain form, the reference of the others: ASCII passed eight or sixteen
// bytes a step in 64-bit words.
#include "kernels/Utf8SliceLoops.h"

namespace kernels::detail {

namespace {

struct PlainSteps {
    // False goes with having no two-byte steps here; Ssse3Steps sets it true and supplies them.
    static constexpr bool TwoByteRuns = false;

    static bool asciiBytes(const unsigned char* p, char16_t* o) {
        std::uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 8, 8);
        // One test covers sixteen bytes, as a byte is ASCII exactly when its top bit is clear. It
        // comes before the writes, so a refusal leaves `o` untouched.
        if (((a | b) & 0x8080808080808080ull) != 0)
            return false;
        for (int k = 0; k < 16; ++k)
            o[k] = p[k];
        return true;
    }

    static int asciiUnits(const char16_t* s, unsigned char* o) {
        std::uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + 4, 8);
        // Each 16-bit lane must be below 0x80: 0x0041 passes, while 0x0416 leaves 0x0400 and
        // refuses all eight units with nothing written.
        if (((a | b) & 0xFF80FF80FF80FF80ull) != 0)
            return 0;
        for (int k = 0; k < 8; ++k)
            o[k] = (unsigned char)s[k];
        return 8;
    }
};

const unsigned char* decodePlain(const char16_t* high, const unsigned char* p, const unsigned char* end,
                                 char16_t*& out, bool last) {
    return decodeLoop<PlainSteps>(high, p, end, out, last);
}

unsigned char* encodePlain(const char16_t* s, const char16_t* end, unsigned char* out, char16_t& high) {
    return encodeLoop<PlainSteps>(s, end, out, high);
}

} // namespace

const Utf8Kernel PlainUtf8 = {decodePlain, encodePlain};

} // namespace kernels::detail
