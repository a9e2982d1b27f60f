#include "GaborJets.h"

#include "Avx2.h"
#include "FaceAlignment.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// The constants as the model's jets were computed with them.
constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.283185308;
constexpr double kHalfPi = 1.570796327;
// e^(-2 pi^2): the response of an even filter, whose envelope spans 2 pi radians of its carrier, to a flat
// image.
const double kEvenFilterOffset = std::exp(-19.73920880733353);
// Below this distance from a whole pixel the correlation stays on the pixel grid.
constexpr double kWholePixel = 0.01;

double WrapPhase(double phase)
{
    while (phase > kPi)
        phase -= kTwoPi;
    while (phase < -kPi)
        phase += kTwoPi;
    return phase;
}

// A dot product with four running sums, which the compiler can keep in vector registers.
double DotByElement(const double* a, const double* b, int count)
{
    double s0 = 0;
    double s1 = 0;
    double s2 = 0;
    double s3 = 0;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    for (; i < count; ++i)
        s0 += a[i] * b[i];
    return (s0 + s1) + (s2 + s3);
}

// The same four running sums as the lanes of one vector: the same products added in the same order. Each row
// pairs first vectors with one second vector that they share the loads of; the chains of additions of all the
// rows and first vectors are independent of each other, so that they overlap. With one set of first vectors
// (FirstSets 1) every row pairs the same first vectors with a second vector of its own, and they are loaded once.
template <int Rows, int FirstSets, int Count>
MLT_AVX2_TARGET void DotsInVector(
    const double* const (&a)[FirstSets][Count], const double* const (&b)[Rows], int count, double (&dots)[Rows][Count])
{
    static_assert(FirstSets == 1 || FirstSets == Rows);
    const auto firstOf = [](int r) { return FirstSets == 1 ? 0 : r; };
    __m256d sums[Rows][Count];
    for (auto& row : sums) {
        for (__m256d& s : row)
            s = _mm256_setzero_pd();
    }
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // Unrolled, so that the sums stay in registers.
#pragma GCC unroll 4
        for (int r = 0; r < Rows; ++r) {
            const __m256d second = _mm256_loadu_pd(b[r] + i);
#pragma GCC unroll 4
            for (int m = 0; m < Count; ++m)
                sums[r][m] = _mm256_add_pd(sums[r][m], _mm256_mul_pd(_mm256_loadu_pd(a[firstOf(r)][m] + i), second));
        }
    }
    for (int r = 0; r < Rows; ++r) {
        for (int m = 0; m < Count; ++m) {
            alignas(32) double s[4];
            _mm256_store_pd(s, sums[r][m]);
            for (int k = i; k < count; ++k)
                s[0] += a[firstOf(r)][m][k] * b[r][k];
            dots[r][m] = (s[0] + s[1]) + (s[2] + s[3]);
        }
    }
}

template <int Rows, int FirstSets, int Count>
void Dots(
    const double* const (&a)[FirstSets][Count], const double* const (&b)[Rows], int count, double (&dots)[Rows][Count])
{
    if (HasAvx2()) {
        DotsInVector(a, b, count, dots);
        return;
    }
    for (int r = 0; r < Rows; ++r) {
        for (int m = 0; m < Count; ++m)
            dots[r][m] = DotByElement(a[FirstSets == 1 ? 0 : r][m], b[r], count);
    }
}

double Sum(const double* a, int count)
{
    double s = 0;
    for (int i = 0; i < count; ++i)
        s += a[i];
    return s;
}

// Whole-pixel correlation of masks of one size; (x0, y0) is the image position of element (0, 0) of each. The
// columns left and right of the image and the rows above and below it repeat the edge, so the inner loop tests
// no bounds. Each mask's correlation is the one it has on its own: its rows are added one after the other, each
// row's dot product taken as on its own, however many rows are taken together.
class CGridCorrelation {
public:
    CGridCorrelation(int x0, int y0, const DoubleMatrix& image, int size)
        : m_image(image),
          m_x0(x0),
          m_y0(y0),
          m_size(size),
          // Mask columns [0, inFrom) fall left of the image, [inTo, size) right of it.
          m_inFrom(std::clamp(-x0, 0, size)),
          m_inTo(std::clamp(image.Cols() - x0, m_inFrom, size))
    {}

    // Adds mask rows [r, r + Rows) to the totals.
    template <int Rows, int Count>
    void AddRows(int r, const DoubleMatrix* const (&masks)[Count], double (&totals)[Count]) const
    {
        const double* pixels[Rows];
        const double* inside[Rows][Count];
        const double* pixelsInside[Rows];
        for (int k = 0; k < Rows; ++k) {
            pixels[k] = m_image.Row(std::clamp(m_y0 + r + k, 0, m_image.Rows() - 1));
            pixelsInside[k] = pixels[k] + m_x0 + m_inFrom;
            for (int m = 0; m < Count; ++m)
                inside[k][m] = masks[m]->Row(r + k) + m_inFrom;
        }
        double dots[Rows][Count];
        Dots(inside, pixelsInside, m_inTo - m_inFrom, dots);
        for (int k = 0; k < Rows; ++k) {
            for (int m = 0; m < Count; ++m) {
                const double* weights = masks[m]->Row(r + k);
                totals[m] += Sum(weights, m_inFrom) * pixels[k][0];
                totals[m] += dots[k][m];
                totals[m] += Sum(weights + m_inTo, m_size - m_inTo) * pixels[k][m_image.Cols() - 1];
            }
        }
    }

private:
    const DoubleMatrix& m_image;
    int m_x0;
    int m_y0;
    int m_size;
    int m_inFrom;
    int m_inTo;
};

template <int Count>
void CorrelateOnGrid(
    int x0, int y0, const DoubleMatrix& image, const DoubleMatrix* const (&masks)[Count], double (&totals)[Count])
{
    // Rows taken together keep that many more chains of additions going, enough to hide their latency.
    constexpr int kRowsTogether = 4;
    const CGridCorrelation grid(x0, y0, image, masks[0]->Cols());
    for (double& total : totals)
        total = 0;
    const int rows = masks[0]->Rows();
    int r = 0;
    for (; r + kRowsTogether <= rows; r += kRowsTogether)
        grid.AddRows<kRowsTogether>(r, masks, totals);
    for (; r < rows; ++r)
        grid.AddRows<1>(r, masks, totals);
}

// The image position of a mask's element (0, 0) when the mask is centred on (x, y), on the whole-pixel grid if
// it lies close enough.
struct MaskPlace {
    double left;
    double top;
    std::optional<std::pair<int, int>> onGrid;
};

MaskPlace PlaceMask(double x, double y, const DoubleMatrix& mask)
{
    MaskPlace place{x - (mask.Cols() - 1) / 2.0, y - (mask.Rows() - 1) / 2.0, std::nullopt};
    const double x0 = std::floor(place.left + 0.5);
    const double y0 = std::floor(place.top + 0.5);
    if (std::fabs(place.left - x0) < kWholePixel && std::fabs(place.top - y0) < kWholePixel)
        place.onGrid.emplace(static_cast<int>(x0), static_cast<int>(y0));
    return place;
}

// Blends positions p and p + 1 of a line of `count` samples with weight a on the second; outside the line
// the nearest end stands alone.
struct LineSample {
    int first;
    int second;
    double weight;
};

LineSample SampleAt(int p, double a, int count)
{
    if (p < 0)
        return {0, 0, 0};
    if (p >= count - 1)
        return {count - 1, count - 1, 0};
    return {p, p + 1, a};
}

double CorrelateBilinear(double x, double y, const DoubleMatrix& image, const DoubleMatrix& mask)
{
    const auto h = static_cast<int>(std::floor(x));
    const auto i = static_cast<int>(std::floor(y));
    const double a = x - std::floor(x);
    const double b = y - std::floor(y);
    double total = 0;
    for (int r = 0; r < mask.Rows(); ++r) {
        const LineSample row = SampleAt(i + r, b, image.Rows());
        const double* upper = image.Row(row.first);
        const double* lower = image.Row(row.second);
        for (int s = 0; s < mask.Cols(); ++s) {
            const LineSample col = SampleAt(h + s, a, image.Cols());
            const double top = (1 - col.weight) * upper[col.first] + col.weight * upper[col.second];
            const double bottom = (1 - col.weight) * lower[col.first] + col.weight * lower[col.second];
            total += mask(s, r) * ((1 - row.weight) * top + row.weight * bottom);
        }
    }
    return total;
}

} // namespace

DoubleMatrix MakeGaborMask(double wavelength, double angle, double phase, double aspect, double radius, int size)
{
    DoubleMatrix mask(size, size);
    const double centre = (1.0 - size) / 2;
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    const double offset = phase == 0 ? kEvenFilterOffset : 0;
    for (int r = 0; r < size; ++r) {
        for (int s = 0; s < size; ++s) {
            const double x = s + centre;
            const double y = r + centre;
            const double xr = x * cosine + y * sine;
            const double yr = y * cosine - x * sine;
            const double envelope = std::exp(-(xr * xr + aspect * aspect * yr * yr) / (2 * radius * radius));
            const double carrier = std::cos(kTwoPi * xr / wavelength + phase) - offset;
            mask(s, r) = envelope * carrier / (radius * radius);
        }
    }
    return mask;
}

GaborFilter MakeGaborFilter(double wavelength, double angle, double phase, double aspect, double radius, int size)
{
    return GaborFilter{wavelength, angle, phase, aspect, radius, size, std::cos(angle) * kTwoPi / wavelength,
        std::sin(angle) * kTwoPi / wavelength, MakeGaborMask(wavelength, angle, phase, aspect, radius, size)};
}

double CorrelateMaskAt(double x, double y, const DoubleMatrix& image, const DoubleMatrix& mask)
{
    const MaskPlace place = PlaceMask(x, y, mask);
    if (!place.onGrid)
        return CorrelateBilinear(place.left, place.top, image, mask);
    const DoubleMatrix* const masks[1] = {&mask};
    double totals[1];
    CorrelateOnGrid(place.onGrid->first, place.onGrid->second, image, masks, totals);
    return totals[0];
}

void ComputeJetMagnitudePhase(GaborJet& jet)
{
    for (int i = 0; i < jet.Length(); ++i) {
        const double re = jet.real[i];
        const double im = jet.imag[i];
        jet.magnitude[i] = std::sqrt(re * re + im * im);
        if (re != 0)
            jet.phase[i] = std::atan(im / re) + (re < 0 ? kPi : 0);
        else
            jet.phase[i] = im >= 0 ? kHalfPi : -kHalfPi;
    }
}

namespace {

// The correlations of a coefficient's even and odd filter, in one pass over the image where their masks have one
// size and lie on the pixel grid.
void CorrelateFilterPairAt(double x, double y, const DoubleMatrix& image, const DoubleMatrix& even,
    const DoubleMatrix& odd, double& real, double& imag)
{
    const MaskPlace place = PlaceMask(x, y, even);
    if (!place.onGrid || even.Cols() != odd.Cols() || even.Rows() != odd.Rows()) {
        real = CorrelateMaskAt(x, y, image, even);
        imag = CorrelateMaskAt(x, y, image, odd);
        return;
    }
    const DoubleMatrix* const masks[2] = {&even, &odd};
    double totals[2];
    CorrelateOnGrid(place.onGrid->first, place.onGrid->second, image, masks, totals);
    real = totals[0];
    imag = totals[1];
}

// Where the masks of a filter pair lie wholly within the image's columns on the pixel grid centred on (x, y),
// the image position of their element (0, 0).
std::optional<std::pair<int, int>> InsideColumns(
    int x, int y, const DoubleMatrix& image, const DoubleMatrix& even, const DoubleMatrix& odd)
{
    const MaskPlace place = PlaceMask(x, y, even);
    if (!place.onGrid || even.Cols() != odd.Cols() || even.Rows() != odd.Rows() || place.onGrid->first < 0
        || place.onGrid->first + even.Cols() > image.Cols())
        return std::nullopt;
    return place.onGrid;
}

// The correlations of a filter pair at several places wholly within the image's columns, each as
// CorrelateFilterPairAt gives it. Each row of the masks, read once, serves every place.
template <int Places>
void CorrelateFilterPairAtPlaces(const std::pair<int, int> (&origins)[Places], const DoubleMatrix& image,
    const DoubleMatrix& even, const DoubleMatrix& odd, GaborJet* (&jets)[Places], int coefficient)
{
    const int size = even.Cols();
    double totals[Places][2] = {};
    for (int r = 0; r < even.Rows(); ++r) {
        const double* pixels[Places];
        for (int k = 0; k < Places; ++k)
            pixels[k] = image.Row(std::clamp(origins[k].second + r, 0, image.Rows() - 1)) + origins[k].first;
        const double* const masks[1][2] = {{even.Row(r), odd.Row(r)}};
        double dots[Places][2];
        Dots(masks, pixels, size, dots);
        // The same additions as where the masks reach beyond the columns, with no column beyond them.
        for (int k = 0; k < Places; ++k) {
            const double* row = pixels[k] - origins[k].first;
            for (int m = 0; m < 2; ++m) {
                totals[k][m] += Sum(masks[0][m], 0) * row[0];
                totals[k][m] += dots[k][m];
                totals[k][m] += Sum(masks[0][m] + size, 0) * row[image.Cols() - 1];
            }
        }
    }
    for (int k = 0; k < Places; ++k) {
        jets[k]->real[coefficient] = totals[k][0];
        jets[k]->imag[coefficient] = totals[k][1];
    }
}

} // namespace

std::vector<GaborJet> ExtractGaborJets(
    const std::vector<FacePoint>& points, const DoubleMatrix& image, const GaborFilterBank& bank)
{
    const int length = bank.JetLength();
    std::vector<GaborJet> jets(points.size());
    for (std::size_t p = 0; p < points.size(); ++p) {
        GaborJet& jet = jets[p];
        jet.x = points[p].x;
        jet.y = points[p].y;
        jet.bank = &bank;
        jet.real.resize(length);
        jet.imag.resize(length);
        jet.magnitude.resize(length);
        jet.phase.resize(length);
    }
    // Coefficient after coefficient over all the points, so that each pair of masks, read at every point, stays
    // in the caches: the whole bank does not.
    // Places wholly within the columns go four at a time, sharing the reads of the masks.
    constexpr int kPlacesTogether = 4;
    for (int i = 0; i < length; ++i) {
        const DoubleMatrix& even = bank.filters[2 * i].mask;
        const DoubleMatrix& odd = bank.filters[2 * i + 1].mask;
        std::pair<int, int> origins[kPlacesTogether];
        GaborJet* together[kPlacesTogether];
        int waiting = 0;
        for (GaborJet& jet : jets) {
            const int x = TruncateToInt(jet.x + 0.5);
            const int y = TruncateToInt(jet.y + 0.5);
            const auto origin = InsideColumns(x, y, image, even, odd);
            if (!origin) {
                CorrelateFilterPairAt(x, y, image, even, odd, jet.real[i], jet.imag[i]);
                continue;
            }
            origins[waiting] = *origin;
            together[waiting] = &jet;
            if (++waiting == kPlacesTogether) {
                CorrelateFilterPairAtPlaces(origins, image, even, odd, together, i);
                waiting = 0;
            }
        }
        for (int k = 0; k < waiting; ++k)
            CorrelateFilterPairAt(TruncateToInt(together[k]->x + 0.5), TruncateToInt(together[k]->y + 0.5), image, even,
                odd, together[k]->real[i], together[k]->imag[i]);
    }
    for (GaborJet& jet : jets) {
        ComputeJetMagnitudePhase(jet);
        const int ix = TruncateToInt(jet.x + 0.5);
        const int iy = TruncateToInt(jet.y + 0.5);
        for (int i = 0; i < length; ++i) {
            const GaborFilter& filter = bank.filters[2 * i];
            jet.phase[i] = WrapPhase(jet.phase[i] + (jet.y - iy) * filter.ky + (jet.x - ix) * filter.kx);
            jet.real[i] = jet.magnitude[i] * std::cos(jet.phase[i]);
            jet.imag[i] = jet.magnitude[i] * std::sin(jet.phase[i]);
        }
    }
    return jets;
}

GaborJet ExtractGaborJet(double x, double y, const DoubleMatrix& image, const GaborFilterBank& bank)
{
    return ExtractGaborJets({FacePoint{x, y}}, image, bank).front();
}

JetMatch JetSimilarityWithDisplacement(const GaborJet& model, const GaborJet& image)
{
    const GaborFilterBank& bank = *model.bank;
    const int length = model.Length();
    double gxx = 0;
    double gxy = 0;
    double gyy = 0;
    double px = 0;
    double py = 0;
    for (int i = length - kDisplacementCoefficients; i < length; ++i) {
        const GaborFilter& filter = bank.filters[2 * i];
        const double weight = model.magnitude[i] * image.magnitude[i];
        const double delta = WrapPhase(model.phase[i] - image.phase[i]);
        gxx += weight * filter.kx * filter.kx;
        gxy += weight * filter.kx * filter.ky;
        gyy += weight * filter.ky * filter.ky;
        px += weight * delta * filter.kx;
        py += weight * delta * filter.ky;
    }
    const double det = gxx * gyy - gxy * gxy;
    JetMatch match{0, 0, 0};
    if (det != 0) {
        match.dx = (gyy * px - gxy * py) / det;
        match.dy = (gxx * py - gxy * px) / det;
    }

    double products = 0;
    double modelEnergy = 0;
    double imageEnergy = 0;
    for (int i = 0; i < length; ++i) {
        const GaborFilter& filter = bank.filters[2 * i];
        const double shift = match.dx * filter.kx + match.dy * filter.ky;
        products += model.magnitude[i] * image.magnitude[i] * std::cos(model.phase[i] - image.phase[i] - shift);
        modelEnergy += model.magnitude[i] * model.magnitude[i];
        imageEnergy += image.magnitude[i] * image.magnitude[i];
    }
    const double norm = std::sqrt(modelEnergy * imageEnergy);
    match.similarity = norm > 0 ? products / norm : 0;
    if (det == 0)
        match.similarity /= 2;

    if (std::hypot(match.dx, match.dy) > bank.filters.back().wavelength / 2)
        return JetMatch{0, 0, 0};
    return match;
}
