// The mathematical functions every program links (libm/): the same bits from the desktop's
// build and the page's, which the tests of both builds check against the same figures.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// A value the compiler cannot see through, so the call it goes into is made at run time.
template <class T>
T opaque(T value) {
    volatile T held = value;
    return held;
}

std::uint32_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}
std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// splitmix64: the same inputs in every build.
class Inputs {
  public:
    explicit Inputs(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    /// A float of random sign and mantissa whose magnitude is 2^lo to 2^hi.
    float floatIn(int lo, int hi, bool positive) {
        const std::uint64_t r = next();
        const auto exponent =
            static_cast<std::uint32_t>(127 + lo + static_cast<int>(r % (hi - lo + 1)));
        std::uint32_t b = (static_cast<std::uint32_t>(r >> 32) & 0x007fffffu) | (exponent << 23);
        if (!positive && (r & (1ull << 20)) != 0) {
            b |= 0x80000000u;
        }
        return std::bit_cast<float>(b);
    }
    /// A double of random sign and mantissa whose magnitude is 2^lo to 2^hi.
    double doubleIn(int lo, int hi, bool positive) {
        const std::uint64_t r = next();
        const std::uint64_t m = next() & 0x000fffffffffffffull;
        const auto exponent =
            static_cast<std::uint64_t>(1023 + lo + static_cast<int>(r % (hi - lo + 1)));
        std::uint64_t b = m | (exponent << 52);
        if (!positive && (r & (1ull << 20)) != 0) {
            b |= 0x8000000000000000ull;
        }
        return std::bit_cast<double>(b);
    }

  private:
    std::uint64_t state_;
};

// FNV-1a over the results' bits.
class Checksum {
  public:
    void add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            hash_ = (hash_ ^ ((v >> (8 * i)) & 0xffu)) * 0x100000001b3ull;
        }
    }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::string hex(std::uint64_t v) {
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

constexpr int kInputs = 100000;  // per function

// Each function over inputs whose magnitudes span its domain (2^lo to 2^hi), large arguments of
// the trigonometric functions included, where their argument reduction takes its long path.
struct Unary {
    const char* name;
    int lo;
    int hi;
    bool positive;
    std::uint64_t expected;
    float (*f)(float);
    double (*d)(double);
};

const Unary kUnary[] = {
    {"sin", -30, 90, false, 0x719ea198a566d249ull, [](float x) { return std::sin(x); },
     [](double x) { return std::sin(x); }},
    {"cos", -30, 90, false, 0xe362340a41ada6ecull, [](float x) { return std::cos(x); },
     [](double x) { return std::cos(x); }},
    {"tan", -30, 90, false, 0x54e05a4d96092a25ull, [](float x) { return std::tan(x); },
     [](double x) { return std::tan(x); }},
    {"asin", -30, -1, false, 0x0b107535eccbe6d9ull, [](float x) { return std::asin(x); },
     [](double x) { return std::asin(x); }},
    {"acos", -30, -1, false, 0x93109417925adf56ull, [](float x) { return std::acos(x); },
     [](double x) { return std::acos(x); }},
    {"atan", -30, 60, false, 0x01a52f96279cdd82ull, [](float x) { return std::atan(x); },
     [](double x) { return std::atan(x); }},
    {"sinh", -30, 6, false, 0xf72991c2a538f4a1ull, [](float x) { return std::sinh(x); },
     [](double x) { return std::sinh(x); }},
    {"cosh", -30, 6, false, 0x27a78a9f10229c2aull, [](float x) { return std::cosh(x); },
     [](double x) { return std::cosh(x); }},
    {"tanh", -30, 6, false, 0x56f06f3d5be1953dull, [](float x) { return std::tanh(x); },
     [](double x) { return std::tanh(x); }},
    {"asinh", -30, 60, false, 0x6c1725268278c5c7ull, [](float x) { return std::asinh(x); },
     [](double x) { return std::asinh(x); }},
    {"acosh", 0, 60, true, 0xaf9bb5e2c55195a8ull, [](float x) { return std::acosh(x); },
     [](double x) { return std::acosh(x); }},
    {"atanh", -30, -1, false, 0x69d3d87c4647e789ull, [](float x) { return std::atanh(x); },
     [](double x) { return std::atanh(x); }},
    {"exp", -30, 6, false, 0x787bd1128997f5dbull, [](float x) { return std::exp(x); },
     [](double x) { return std::exp(x); }},
    {"exp2", -30, 7, false, 0x46e65cc5598b4b4bull, [](float x) { return std::exp2(x); },
     [](double x) { return std::exp2(x); }},
    {"expm1", -30, 6, false, 0x53d23fe7978fbde4ull, [](float x) { return std::expm1(x); },
     [](double x) { return std::expm1(x); }},
    {"log", -60, 60, true, 0x2582b56c705c4f39ull, [](float x) { return std::log(x); },
     [](double x) { return std::log(x); }},
    {"log2", -60, 60, true, 0x39612130b666f190ull, [](float x) { return std::log2(x); },
     [](double x) { return std::log2(x); }},
    {"log10", -60, 60, true, 0x3ca74a6ba6fa7e88ull, [](float x) { return std::log10(x); },
     [](double x) { return std::log10(x); }},
    {"log1p", -30, 60, true, 0x2e3b4479469a1bc0ull, [](float x) { return std::log1p(x); },
     [](double x) { return std::log1p(x); }},
    {"cbrt", -60, 60, false, 0xaa9b3bf8686ef989ull, [](float x) { return std::cbrt(x); },
     [](double x) { return std::cbrt(x); }},
};

struct Binary {
    const char* name;
    int xLo;
    int xHi;
    bool xPositive;
    int yLo;
    int yHi;
    std::uint64_t expected;
    float (*f)(float, float);
    double (*d)(double, double);
};

const Binary kBinary[] = {
    {"atan2", -30, 30, false, -30, 30, 0xc3fd301bbe21b192ull,
     [](float y, float x) { return std::atan2(y, x); },
     [](double y, double x) { return std::atan2(y, x); }},
    {"pow", -8, 8, true, -8, 3, 0xc4820499cdeea6d1ull,
     [](float x, float y) { return std::pow(x, y); },
     [](double x, double y) { return std::pow(x, y); }},
    {"hypot", -30, 30, false, -30, 30, 0xd866647f5ce94caeull,
     [](float x, float y) { return std::hypot(x, y); },
     [](double x, double y) { return std::hypot(x, y); }},
};

TEST(Libm, EveryFunctionGivesTheSameBitsInEveryBuild) {
    for (const Unary& u : kUnary) {
        Inputs in(0x5eed0000u + static_cast<std::uint64_t>(&u - kUnary));
        Checksum sum;
        for (int i = 0; i < kInputs; ++i) {
            sum.add(bits(u.f(in.floatIn(u.lo, u.hi, u.positive))));
            sum.add(bits(u.d(in.doubleIn(u.lo, u.hi, u.positive))));
        }
        EXPECT_EQ(hex(sum.value()), hex(u.expected)) << u.name;
    }
    for (const Binary& b : kBinary) {
        Inputs in(0x5eed1000u + static_cast<std::uint64_t>(&b - kBinary));
        Checksum sum;
        for (int i = 0; i < kInputs; ++i) {
            const float fx = in.floatIn(b.xLo, b.xHi, b.xPositive);
            sum.add(bits(b.f(fx, in.floatIn(b.yLo, b.yHi, false))));
            const double dx = in.doubleIn(b.xLo, b.xHi, b.xPositive);
            sum.add(bits(b.d(dx, in.doubleIn(b.yLo, b.yHi, false))));
        }
        EXPECT_EQ(hex(sum.value()), hex(b.expected)) << b.name;
    }
}

// Results the game meets, each as both builds must give it. musl's sinf and sin miss the exact
// value by one unit in the last place at the first two (a compiler that worked such a call out
// for itself, GCC through MPFR, clang through the machine's libm, would give the exact one), and
// its acosf(-1) is the float below pi's nearest; cos(1e22) takes the long argument reduction.
TEST(Libm, ValuesAsTheLibraryGivesThem) {
    const struct {
        const char* what;
        double got;
        double expected;
    } cases[] = {
        {"sinf(0x1.005afep-2)", std::sin(opaque(0x1.005afep-2f)), 0x1.fb5f4p-3f},
        {"sin(0x1.0001995d33fc7p-2)", std::sin(opaque(0x1.0001995d33fc7p-2)), 0x1.fab20695a880cp-3},
        {"sinf(0)", std::sin(opaque(0.0f)), 0.0f},
        {"cosf(0)", std::cos(opaque(0.0f)), 1.0f},
        {"tanf(pi/4)", std::tan(opaque(0x1.921fb6p-1f)), 1.0f},
        {"atan2f(1, 1)", std::atan2(opaque(1.0f), 1.0f), 0x1.921fb6p-1f},
        {"atan2f(0, -1)", std::atan2(opaque(0.0f), -1.0f), 0x1.921fb6p+1f},
        {"acosf(-1)", std::acos(opaque(-1.0f)), 0x1.921fb4p+1f},
        {"asinf(1)", std::asin(opaque(1.0f)), 0x1.921fb6p+0f},
        {"expf(1)", std::exp(opaque(1.0f)), 0x1.5bf0a8p+1f},
        {"logf(1)", std::log(opaque(1.0f)), 0.0f},
        {"powf(2, 10)", std::pow(opaque(2.0f), 10.0f), 1024.0f},
        {"powf(0x1.001p+0, 2)", std::pow(opaque(0x1.001p+0f), opaque(2.0f)), 0x1.002p+0f},
        {"pow(2, 0.5)", std::pow(opaque(2.0), 0.5), 0x1.6a09e667f3bcdp+0},
        {"cos(1e22)", std::cos(opaque(1e22)), 0x1.0be2cef01c8f4p-1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bits(c.got), bits(c.expected)) << c.what;
    }
}

TEST(Libm, ConstantArgumentsAreNotWorkedOutByTheCompiler) {
    EXPECT_EQ(bits(std::sin(0x1.005afep-2f)), bits(std::sin(opaque(0x1.005afep-2f))));
    EXPECT_EQ(bits(std::sin(0x1.0001995d33fc7p-2)), bits(std::sin(opaque(0x1.0001995d33fc7p-2))));
}

// What GCC rewrites without being asked (and clang leaves as calls) gives the library's bits:
// sin and cos of one angle become one sincos, cos(-x) becomes cos(x), pow(-x, 2) pow(x, 2), and
// pow(x, 1), pow(x, 2) and pow(x, -1) become x, x * x and 1 / x.
TEST(Libm, WhatTheCompilerRewritesGivesTheSameBits) {
    Inputs in(17);
    for (int i = 0; i < kInputs; ++i) {
        const float a = in.floatIn(-20, 30, false);
        const double b = in.doubleIn(-20, 30, false);
        const float sa = std::sin(a);
        const float ca = std::cos(a);
        ASSERT_EQ(bits(sa), bits(std::sin(opaque(a)))) << a;
        ASSERT_EQ(bits(ca), bits(std::cos(opaque(a)))) << a;
        float s = 0.0f;
        float c = 0.0f;
        ::sincosf(opaque(a), &s, &c);
        ASSERT_EQ(bits(s), bits(std::sin(opaque(a)))) << a;
        ASSERT_EQ(bits(c), bits(std::cos(opaque(a)))) << a;
        double sd = 0.0;
        double cd = 0.0;
        ::sincos(opaque(b), &sd, &cd);
        ASSERT_EQ(bits(sd), bits(std::sin(opaque(b)))) << b;
        ASSERT_EQ(bits(cd), bits(std::cos(opaque(b)))) << b;

        ASSERT_EQ(bits(std::cos(opaque(-a))), bits(std::cos(opaque(a)))) << a;
        ASSERT_EQ(bits(std::cos(opaque(-b))), bits(std::cos(opaque(b)))) << b;
        ASSERT_EQ(bits(std::cosh(opaque(-a / 1e8f))), bits(std::cosh(opaque(a / 1e8f)))) << a;
        ASSERT_EQ(bits(std::hypot(opaque(-a), 3.0f)), bits(std::hypot(opaque(a), 3.0f))) << a;

        const float p = in.floatIn(-60, 60, true);
        const double q = in.doubleIn(-500, 500, true);
        ASSERT_EQ(bits(std::pow(opaque(-p), opaque(2.0f))),
                  bits(std::pow(opaque(p), opaque(2.0f))));
        ASSERT_EQ(bits(std::pow(opaque(-p), opaque(4.0f))),
                  bits(std::pow(opaque(p), opaque(4.0f))));
        ASSERT_EQ(bits(std::pow(opaque(p), opaque(1.0f))), bits(p)) << p;
        ASSERT_EQ(bits(std::pow(opaque(p), opaque(2.0f))), bits(p * p)) << p;
        ASSERT_EQ(bits(std::pow(opaque(p), opaque(-1.0f))), bits(1.0f / p)) << p;
        ASSERT_EQ(bits(std::pow(opaque(q), opaque(1.0))), bits(q)) << q;
        ASSERT_EQ(bits(std::pow(opaque(q), opaque(2.0))), bits(q * q)) << q;
        ASSERT_EQ(bits(std::pow(opaque(q), opaque(-1.0))), bits(1.0 / q)) << q;
    }
}

// The odd functions are odd to the last bit, so a sign taken out of the argument is the
// result's sign.
TEST(Libm, OddFunctionsAreOddToTheLastBit) {
    const Unary* odd[] = {&kUnary[0], &kUnary[2], &kUnary[3],  &kUnary[5], &kUnary[6],
                          &kUnary[8], &kUnary[9], &kUnary[11], &kUnary[19]};
    for (const Unary* u : odd) {
        Inputs in(23);
        for (int i = 0; i < kInputs / 10; ++i) {
            const float x = in.floatIn(u->lo, u->hi, true);
            const double y = in.doubleIn(u->lo, u->hi, true);
            ASSERT_EQ(bits(u->f(opaque(-x))), bits(-u->f(opaque(x)))) << u->name << " " << x;
            ASSERT_EQ(bits(u->d(opaque(-y))), bits(-u->d(opaque(y)))) << u->name << " " << y;
        }
    }
}

}  // namespace
