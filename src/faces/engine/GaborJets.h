#pragma once
// Gabor jets: at a point of the aligned grey face a bank of Gabor filters is correlated with the image; each
// pair of filters, an even one and its odd partner, gives one complex coefficient of the jet. Jets are
// compared by their phases, which also tell how far a point must move to match a model jet.

#include "DoubleMatrix.h"
#include "FaceAlignment.h"

#include <optional>
#include <vector>

struct GaborFilter {
    double wavelength; // pixels
    double angle; // radians
    double phase; // exactly 0 for an even filter
    double aspect; // of the Gaussian envelope
    double radius; // the envelope's deviation in pixels
    int size; // the mask is size x size; odd sizes keep every correlation on whole pixels
    double kx; // cos(angle) x 2 pi / wavelength
    double ky; // sin(angle) x 2 pi / wavelength
    DoubleMatrix mask;
};

// Filters 2i and 2i + 1 are the even and odd parts of coefficient i, which takes its wave vector from filter
// 2i. The last pairs, the longest waves, estimate displacements, and the very last filter's wavelength limits
// how far one estimate may reach.
struct GaborFilterBank {
    std::vector<GaborFilter> filters;

    int JetLength() const { return static_cast<int>(filters.size()) / 2; }
};

// The number of last coefficients the displacement estimate uses; a bank needs at least this many pairs.
constexpr int kDisplacementCoefficients = 8;

// A filter with its mask and wave vector.
GaborFilter MakeGaborFilter(double wavelength, double angle, double phase, double aspect, double radius, int size);

// The mask of a filter, its centre at the middle of the matrix: envelope x carrier / radius^2, where an even
// filter's carrier is lowered by e^(-2 pi^2) to take out most of its response to a flat image.
DoubleMatrix MakeGaborMask(double wavelength, double angle, double phase, double aspect, double radius, int size);

// The sum of mask x image with the mask centred on (x, y); pixels outside the image repeat its edge. Off the
// whole-pixel grid the image is sampled bilinearly.
double CorrelateMaskAt(double x, double y, const DoubleMatrix& image, const DoubleMatrix& mask);

struct GaborJet {
    double x = 0; // where the jet was taken, in pixels of the aligned face
    double y = 0;
    std::vector<double> real;
    std::vector<double> imag;
    std::vector<double> magnitude;
    std::vector<double> phase; // in [-3.141592654, 3.141592654]
    const GaborFilterBank* bank = nullptr; // the wave vectors, shared

    int Length() const { return static_cast<int>(real.size()); }
};

// The jet at (x, y): the filters are correlated at the nearest pixel and each phase is shifted to the exact
// position.
GaborJet ExtractGaborJet(double x, double y, const DoubleMatrix& image, const GaborFilterBank& bank);

// The jets at the points, each as ExtractGaborJet gives it.
std::vector<GaborJet> ExtractGaborJets(
    const std::vector<FacePoint>& points, const DoubleMatrix& image, const GaborFilterBank& bank);

// Fills the magnitudes and phases from the real and imaginary parts.
void ComputeJetMagnitudePhase(GaborJet& jet);

struct JetMatch {
    double similarity;
    double dx; // how far the image jet's position should move to match the model jet
    double dy;
};

// Phase similarity of a model jet and an image jet, with the displacement estimated from their last
// coefficients; beyond half the bank's last wavelength the match counts as none (similarity and move 0).
JetMatch JetSimilarityWithDisplacement(const GaborJet& model, const GaborJet& image);
