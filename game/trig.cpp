#include "game/trig.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Every value below is carried as a double-double, the unevaluated sum of two
// doubles, worked with through the plain operations alone (no fused
// multiply-add: the build forbids contraction). That holds each result to
// about 2^-100 of itself, so rounding it to one double gives the correctly
// rounded result unless the exact value lies that close to a halfway point
// between two doubles: a chance of about 2^-47 an argument.
//
// The constants were printed by a throwaway program on MPFR at 400 bits (1500
// for the bits of 2/pi): Hi is the double nearest the value, Lo the double
// nearest what Hi leaves.

namespace {

struct Dd {
    double Hi;
    double Lo;
};

Dd TwoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// |a| >= |b|, or a == 0.
Dd FastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Dekker's split into two halves of 26 bits, exact for the magnitudes used
// here.
constexpr double SplitFactor = 134217729.0;  // 2^27 + 1

Dd Split(double a) {
    const double c = SplitFactor * a;
    const double hi = c - (c - a);
    return {hi, a - hi};
}

Dd TwoProduct(double a, double b) {
    const double p = a * b;
    const Dd x = Split(a);
    const Dd y = Split(b);
    return {p, ((x.Hi * y.Hi - p) + x.Hi * y.Lo + x.Lo * y.Hi) + x.Lo * y.Lo};
}

Dd Add(Dd a, Dd b) {
    const Dd s = TwoSum(a.Hi, b.Hi);
    const Dd t = TwoSum(a.Lo, b.Lo);
    const Dd u = FastTwoSum(s.Hi, s.Lo + t.Hi);
    return FastTwoSum(u.Hi, u.Lo + t.Lo);
}

Dd Negate(Dd a) { return {-a.Hi, -a.Lo}; }
Dd Sub(Dd a, Dd b) { return Add(a, Negate(b)); }

Dd Mul(Dd a, Dd b) {
    const Dd p = TwoProduct(a.Hi, b.Hi);
    return FastTwoSum(p.Hi, p.Lo + (a.Hi * b.Lo + a.Lo * b.Hi));
}

Dd Div(Dd a, Dd b) {
    const double q1 = a.Hi / b.Hi;
    Dd r = Sub(a, Mul(b, {q1, 0.0}));
    const double q2 = r.Hi / b.Hi;
    r = Sub(r, Mul(b, {q2, 0.0}));
    const double q3 = r.Hi / b.Hi;
    return Add(FastTwoSum(q1, q2), {q3, 0.0});
}

constexpr Dd Pi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr Dd HalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr double QuarterPiRounded = 0x1.921fb54442d18p-1;
constexpr double ThreeQuarterPiRounded = 0x1.2d97c7f3321d2p+1;

// ---- sine and cosine

// Below this, sin x rounds to x and cos x to 1: the series' next term is
// under half an ulp.
constexpr double TinyAngle = 0x1p-27;
// Below this, the argument is its own reduced argument: under pi/4.
constexpr double ReducedAlready = 0.78125;

// 1/n! for n = 0 .. 29.
constexpr Dd InverseFactorial[30] = {
    {1.0, 0.0},
    {1.0, 0.0},
    {0x1p-1, 0x0p+0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6cp-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd1654p-143},
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
};
// On |r| <= pi/4 the first left-out term, r^29/29! or r^30/30!, is under
// 2^-110 of the result.
constexpr int SineLastPower = 27;
constexpr int CosineLastPower = 28;

// The sum of (-1)^k c[k stride] x^k for k = 0 .. count - 1, by Horner's
// rule from its last term on.
Dd AlternatingSeries(Dd x, const Dd* c, int stride, int count) {
    const int last = count - 1;
    Dd sum = last % 2 == 1 ? Negate(c[last * stride]) : c[last * stride];
    for (int k = last - 1; k >= 0; --k) sum = Add(Mul(sum, x), k % 2 == 1 ? Negate(c[k * stride]) : c[k * stride]);
    return sum;
}

// The series of r^n / n! for every other n from `first` on, in r's square.
Dd FactorialSeries(Dd r2, int first, int last) {
    return AlternatingSeries(r2, InverseFactorial + first, 2, (last - first) / 2 + 1);
}

Dd SineOfReduced(Dd r) { return Mul(FactorialSeries(Mul(r, r), 1, SineLastPower), r); }
Dd CosineOfReduced(Dd r) { return FactorialSeries(Mul(r, r), 0, CosineLastPower); }

// The bits of 2/pi after the binary point, 64 to a word, the first bit the
// highest of the first word: enough for a 256-bit window at the largest
// double's exponent.
constexpr int TwoOverPiWords = 20;
constexpr uint64_t TwoOverPiBits[TwoOverPiWords] = {
    0xa2f9836e4e441529, 0xfc2757d1f534ddc0, 0xdb6295993c439041, 0xfe5163abdebbc561, 0xb7246e3a424dd2e0,
    0x06492eea09d1921c, 0xfe1deb1cb129a73e, 0xe88235f52ebb4484, 0xe99c7026b45f7e41, 0x3991d639835339f4,
    0x9c845f8bbdf9283b, 0x1ff897ffde05980f, 0xef2f118b5a0a6d1f, 0x6d367ecf27cb09b7, 0x4f463f669e5fea2d,
    0x7527bac7ebe5f17b, 0x3d0739f78a5292ea, 0x6bfb5fb11f8d5d08, 0x56033046fc7b6bab, 0xf0cfbc209af4361d,
};

// 64 bits of 2/pi from bit `first` on, bit 1 the first after the point;
// the bits before it are zeros.
uint64_t TwoOverPiWord(int first) {
    const int at = first - 1;
    if (at <= -64) return 0;
    if (at < 0) return TwoOverPiBits[0] >> -at;
    const int word = at / 64;
    const int shift = at % 64;
    if (word >= TwoOverPiWords) return 0;
    const uint64_t high = TwoOverPiBits[word] << shift;
    if (shift == 0 || word + 1 >= TwoOverPiWords) return high;
    return high | TwoOverPiBits[word + 1] >> (64 - shift);
}

constexpr int WindowWords = 4;  // 256 bits of 2/pi at a time

struct Reduced {
    int Quadrant;  // x = (4j + Quadrant) pi/2 + R
    Dd R;          // |R| <= pi/4
};

// Payne and Hanek's reduction, in integers: x is m 2^q with m a 53-bit
// integer, so only the bits of 2/pi from 2^(1-q) on reach x 2/pi modulo 4,
// and the 256 of them from there give its fraction to about 2^-200: far
// finer than the closest any double comes to a multiple of pi/2 (2^-61).
Reduced Reduce(double ax) {
    if (ax < ReducedAlready) return {0, {ax, 0.0}};
    uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
    const int q = static_cast<int>(bits >> 52) - 1075;

    // x 2/pi = m W 2^-254 modulo 4, W the window from bit q - 1 on; the
    // product's words, lowest first, above 2^256 dropped.
    uint64_t p[WindowWords];
    unsigned __int128 carry = 0;
    for (int k = 0; k < WindowWords; ++k) {
        const uint64_t w = TwoOverPiWord(q - 1 + 64 * (WindowWords - 1 - k));
        const unsigned __int128 t = static_cast<unsigned __int128>(m) * w + carry;
        p[k] = static_cast<uint64_t>(t);
        carry = t >> 64;
    }
    int quadrant = static_cast<int>(p[3] >> 62);
    p[3] &= (uint64_t{1} << 62) - 1;  // the fraction, 254 bits
    const bool negative = (p[3] >> 61) != 0;
    if (negative) {  // a fraction over one half reduces from the next quadrant
        quadrant = (quadrant + 1) & 3;
        uint64_t borrow = 1;
        for (int k = 0; k < WindowWords; ++k) {
            p[k] = ~p[k] + borrow;
            borrow = borrow && p[k] == 0;
        }
        p[3] &= (uint64_t{1} << 62) - 1;
    }
    // Left-justify the fraction and take its top 106 bits as two doubles.
    int shift = 0;
    while (p[3] == 0 && shift < 256) {
        p[3] = p[2], p[2] = p[1], p[1] = p[0], p[0] = 0;
        shift += 64;
    }
    if (p[3] == 0) return {quadrant, {0.0, 0.0}};
    const int lead = __builtin_clzll(p[3]);
    if (lead > 0) {
        p[3] = p[3] << lead | p[2] >> (64 - lead);
        p[2] = p[2] << lead | p[1] >> (64 - lead);
    }
    shift += lead;
    const double hi = std::ldexp(static_cast<double>(p[3] >> 11), 203 - 254 - shift);
    const double lo = std::ldexp(static_cast<double>((p[3] & 0x7ff) << 42 | p[2] >> 22), 150 - 254 - shift);
    Dd r = Mul(FastTwoSum(hi, lo), HalfPi);
    if (negative) r = Negate(r);
    return {quadrant, r};
}

// The sine of x's quadrant plus `turn` quarter turns at its reduced angle.
double SineOfQuadrant(const Reduced& reduced, int turn) {
    const int quadrant = (reduced.Quadrant + turn) & 3;
    const Dd v = (quadrant & 1) != 0 ? CosineOfReduced(reduced.R) : SineOfReduced(reduced.R);
    const double rounded = v.Hi + v.Lo;
    return (quadrant & 2) != 0 ? -rounded : rounded;
}

// ---- arc tangent

// atan(i/16) for i = 0 .. 16.
constexpr int AtanSteps = 16;
constexpr Dd AtanOfStep[AtanSteps + 1] = {
    {0x0p+0, 0x0p+0},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.0657e94db30dp-1, -0x1.d5b495f6349e6p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};

// 1/(2k+1) for k = 0 .. 10: on |u| <= 1/32 the first left-out term, u^23/23,
// is under 2^-110 of the result.
constexpr int AtanTerms = 11;
constexpr Dd InverseOdd[AtanTerms] = {
    {1.0, 0.0},
    {0x1.5555555555555p-2, 0x1.5555555555555p-56},
    {0x1.999999999999ap-3, -0x1.999999999999ap-57},
    {0x1.2492492492492p-3, 0x1.2492492492492p-57},
    {0x1.c71c71c71c71cp-4, 0x1.c71c71c71c71cp-58},
    {0x1.745d1745d1746p-4, -0x1.745d1745d1746p-59},
    {0x1.3b13b13b13b14p-4, -0x1.3b13b13b13b14p-58},
    {0x1.1111111111111p-4, 0x1.1111111111111p-60},
    {0x1.e1e1e1e1e1e1ep-5, 0x1.e1e1e1e1e1e1ep-61},
    {0x1.af286bca1af28p-5, 0x1.af286bca1af28p-59},
    {0x1.8618618618618p-5, 0x1.8618618618618p-59},
};

// atan t for 0 <= t <= 1: atan t = atan c + atan((t - c) / (1 + t c)) with
// c the nearest sixteenth, then the series of the small rest.
Dd AtanOfRatio(Dd t) {
    int step = static_cast<int>(t.Hi * AtanSteps + 0.5);
    if (step > AtanSteps) step = AtanSteps;
    const double c = static_cast<double>(step) / AtanSteps;
    const Dd u = Div(Add(t, {-c, 0.0}), Add({1.0, 0.0}, Mul(t, {c, 0.0})));
    return Add(AtanOfStep[step], Mul(AlternatingSeries(Mul(u, u), InverseOdd, 1, AtanTerms), u));
}

// Below this ratio atan t = t - t^3/3 to well under 2^-100 of it.
constexpr double TinyRatio = 0x1p-27;

// (v.Hi + v.Lo) 2^d rounded to the nearest double, subnormal results too,
// for a positive v that stands a hair above the exact value: an exact
// halfway point rounds down.
double RoundScaled(Dd v, int d) {
    const double scaled = std::ldexp(v.Hi, d);
    const double back = std::ldexp(scaled, -d);
    const double e = v.Hi - back;  // what the scaling rounded off, exact
    if (e == 0.0) return scaled;
    const double step = std::ldexp(1.0, -1074 - d);  // the subnormal grid at v's scale
    if (e == 0.5 * step && v.Lo > 0.0) return std::ldexp(back + step, d);
    if (e == -0.5 * step && !(v.Lo > 0.0)) return std::ldexp(back - step, d);
    return scaled;
}

// The angle of (b, a) for a, b > 0 and finite, with b's sign: 0 .. pi.
double AngleOf(double a, double b, bool bNegative) {
    const bool steep = a > b;
    int numExp;
    int denExp;
    const double num = std::frexp(steep ? b : a, &numExp);
    const double den = std::frexp(steep ? a : b, &denExp);
    const int d = numExp - denExp;
    // num/den as a double-double: the division's remainder is exact.
    const double q = num / den;
    const Dd qd = TwoProduct(q, den);
    const double tl = ((num - qd.Hi) - qd.Lo) / den;
    const Dd ratio = FastTwoSum(q, tl);
    if (!steep && !bNegative && std::ldexp(q, d) < TinyRatio) {
        // atan t itself: t - t^3/3, at num/den's scale so that nothing
        // underflows before the one rounding to the result.
        const double t = std::ldexp(q, d);
        const double cube = q * (t * t) / 3.0;
        return RoundScaled(Add(ratio, {-cube, 0.0}), d);
    }
    Dd angle = AtanOfRatio(FastTwoSum(std::ldexp(ratio.Hi, d), std::ldexp(ratio.Lo, d)));
    if (steep) angle = Sub(HalfPi, angle);
    if (bNegative) angle = Sub(Pi, angle);
    return angle.Hi + angle.Lo;
}

}  // namespace

double GameSin(double x) {
    const double ax = std::fabs(x);
    if (!std::isfinite(x)) return x - x;  // NaN for NaN and the infinities
    if (ax < TinyAngle) return x;
    const double s = SineOfQuadrant(Reduce(ax), 0);
    return std::signbit(x) ? -s : s;
}

double GameCos(double x) {
    const double ax = std::fabs(x);
    if (!std::isfinite(x)) return x - x;
    if (ax < TinyAngle) return 1.0;
    return SineOfQuadrant(Reduce(ax), 1);
}

double GameAtan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double a = std::fabs(y);
    const double b = std::fabs(x);
    const bool left = std::signbit(x);
    double angle;
    if (a == 0.0) {
        angle = left ? Pi.Hi : 0.0;
    } else if (b == 0.0) {
        angle = HalfPi.Hi;
    } else if (std::isinf(a)) {
        angle = std::isinf(b) ? (left ? ThreeQuarterPiRounded : QuarterPiRounded) : HalfPi.Hi;
    } else if (std::isinf(b)) {
        angle = left ? Pi.Hi : 0.0;
    } else {
        angle = AngleOf(a, b, left);
    }
    return std::signbit(y) ? -angle : angle;
}
