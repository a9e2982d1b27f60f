// The 8-point pass of the accurate integer inverse DCT used by the JPEG reference decoder, for any lane type.
// The including file provides Lanes and the helpers Mul, Shl and Descale for it, in its own namespace.

constexpr int kConstBits = 13;
constexpr int kFix0_298631336 = 2446;
constexpr int kFix0_390180644 = 3196;
constexpr int kFix0_541196100 = 4433;
constexpr int kFix0_765366865 = 6270;
constexpr int kFix0_899976223 = 7373;
constexpr int kFix1_175875602 = 9633;
constexpr int kFix1_501321110 = 12299;
constexpr int kFix1_847759065 = 15137;
constexpr int kFix1_961570560 = 16069;
constexpr int kFix2_053119869 = 16819;
constexpr int kFix2_562915447 = 20995;
constexpr int kFix3_072711026 = 25172;

// One pass over in[0..7]; the results are descaled by shift bits.
inline void Idct1D(const Lanes* in, Lanes* out, int shift)
{
    Lanes z2 = in[2];
    Lanes z3 = in[6];
    Lanes z1 = Mul(z2 + z3, kFix0_541196100);
    Lanes tmp2 = z1 + Mul(z3, -kFix1_847759065);
    Lanes tmp3 = z1 + Mul(z2, kFix0_765366865);
    z2 = in[0];
    z3 = in[4];
    Lanes tmp0 = Shl(z2 + z3, kConstBits);
    Lanes tmp1 = Shl(z2 - z3, kConstBits);
    const Lanes tmp10 = tmp0 + tmp3;
    const Lanes tmp13 = tmp0 - tmp3;
    const Lanes tmp11 = tmp1 + tmp2;
    const Lanes tmp12 = tmp1 - tmp2;

    tmp0 = in[7];
    tmp1 = in[5];
    tmp2 = in[3];
    tmp3 = in[1];
    z1 = tmp0 + tmp3;
    z2 = tmp1 + tmp2;
    z3 = tmp0 + tmp2;
    Lanes z4 = tmp1 + tmp3;
    const Lanes z5 = Mul(z3 + z4, kFix1_175875602);
    tmp0 = Mul(tmp0, kFix0_298631336);
    tmp1 = Mul(tmp1, kFix2_053119869);
    tmp2 = Mul(tmp2, kFix3_072711026);
    tmp3 = Mul(tmp3, kFix1_501321110);
    z1 = Mul(z1, -kFix0_899976223);
    z2 = Mul(z2, -kFix2_562915447);
    z3 = Mul(z3, -kFix1_961570560) + z5;
    z4 = Mul(z4, -kFix0_390180644) + z5;
    tmp0 += z1 + z3;
    tmp1 += z2 + z4;
    tmp2 += z2 + z3;
    tmp3 += z1 + z4;

    out[0] = Descale(tmp10 + tmp3, shift);
    out[7] = Descale(tmp10 - tmp3, shift);
    out[1] = Descale(tmp11 + tmp2, shift);
    out[6] = Descale(tmp11 - tmp2, shift);
    out[2] = Descale(tmp12 + tmp1, shift);
    out[5] = Descale(tmp12 - tmp1, shift);
    out[3] = Descale(tmp13 + tmp0, shift);
    out[4] = Descale(tmp13 - tmp0, shift);
}
