// The layered sample and its spectrum.
#include "platform/board/SimulatedSample.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform::board {

namespace {

constexpr SimulatedAugerLine LINES[] = {
    {SampleElement::Cu, 60, 0.10, 3},      {SampleElement::Cu, 776, 0.04, 4},
    {SampleElement::Cu, 849, 0.08, 4},     {SampleElement::Cu, 920, 0.12, 4},
    {SampleElement::C, 272, 0.15, 8},      {SampleElement::O, 483, 0.04, 6},
    {SampleElement::O, 503, 0.14, 6},      {SampleElement::N, 379, 0.12, 6},
    {SampleElement::Si, 92, 0.15, 4},      {SampleElement::SiOxide, 76, 0.12, 5},
    {SampleElement::Ar, 215, 0.10, 4},     {SampleElement::Fe, 598, 0.05, 5},
    {SampleElement::Fe, 651, 0.09, 5},     {SampleElement::Fe, 703, 0.12, 5},
};

constexpr double ANALYZER_RESOLUTION = 0.006; // full width as a fraction of E
constexpr double FWHM_PER_SIGMA = 2.3548200450309493;
constexpr double ELASTIC_HEIGHT = 2.4;
constexpr double ELASTIC_WIDTH = 0.0025;      // sigma as a fraction of Ep
// The losses just below the elastic peak (plasmons, interband transitions): a shoulder
// that sets in over 1.5 elastic widths below Ep and falls off over 40 eV. With it the
// elastic peak stands about 3 times above the loss region 50 eV below it, as the
// alignment's multiplier search at the window's lower edge expects.
constexpr double LOSS_SHOULDER_HEIGHT = 1.12;
constexpr double LOSS_SHOULDER_DECAY_EV = 40;
constexpr double LOSS_SHOULDER_ONSET = 1.5;  // in elastic widths
constexpr double TAIL_HEIGHT = 1.54;          // secondary tail at its maximum
constexpr double TAIL_PEAK_EV = 10;
constexpr double LOSS_WIDTH = 0.08;           // fall of the background below Ep, fraction of Ep

// Backscattered background as a function of x = E / Ep: a slow rise to about 0.8 Ep,
// then a fall into the loss region below the elastic peak.
double BackgroundShape(double x)
{
    return std::sqrt(x) * (1 - std::exp(-(1 - x) / LOSS_WIDTH));
}

double Background(double energyEv, double primaryEv)
{
    static const double norm = BackgroundShape(1.0 / 3.0);
    return BackgroundShape(energyEv / primaryEv) / norm;
}

// The loss shoulder at loss = Ep - E > 0 eV.
double LossShoulder(double lossEv, double elasticSigmaEv)
{
    const double onset = lossEv / (LOSS_SHOULDER_ONSET * elasticSigmaEv);
    return LOSS_SHOULDER_HEIGHT * std::exp(-lossEv / LOSS_SHOULDER_DECAY_EV) * (1 - std::exp(-onset * onset));
}

// The tail of the secondary electrons, peaking at 10 eV and gone by about 100 eV.
double SecondaryTail(double energyEv)
{
    const double u = energyEv / TAIL_PEAK_EV;
    return TAIL_HEIGHT * u * std::exp(1 - u);
}

double Gaussian(double x, double sigma) { return std::exp(-0.5 * (x / sigma) * (x / sigma)); }

} // namespace

std::span<const SimulatedAugerLine> SimulatedAugerLines() { return LINES; }

double RecordedLineSigmaEv(const SimulatedAugerLine& line)
{
    return std::hypot(ANALYZER_RESOLUTION * line.energyEv, line.widthEv) / FWHM_PER_SIGMA;
}

SampleLayer SampleLayer::Make(double thicknessNm, std::initializer_list<std::pair<SampleElement, double>> parts)
{
    SampleLayer layer;
    layer.thicknessNm = thicknessNm;
    for (const auto& [element, fraction] : parts)
        layer.fraction[static_cast<size_t>(element)] = fraction;
    return layer;
}

std::vector<SampleLayer> DefaultSampleLayers()
{
    return {SampleLayer::Make(1.5, {{SampleElement::C, 0.6}, {SampleElement::O, 0.4}}),
            SampleLayer::Make(0, {{SampleElement::Cu, 1.0}})};
}

SimulatedSample::SimulatedSample(std::vector<SampleLayer> layers) : m_layers(std::move(layers)) {}

void SimulatedSample::Sputter(double nm)
{
    if (nm > 0)
        m_depthNm += nm;
}

double SimulatedSample::EffectiveConcentration(SampleElement element, double energyEv) const
{
    const double lambda = 0.05 * std::sqrt(std::max(energyEv, 1.0));
    const size_t e = static_cast<size_t>(element);
    double sum = 0;
    double top = 0; // top of the layer in the sample as it was made, nm
    for (size_t i = 0; i < m_layers.size(); ++i) {
        const bool substrate = i + 1 == m_layers.size();
        const double bottom = substrate ? std::numeric_limits<double>::infinity() : top + m_layers[i].thicknessNm;
        if (bottom > m_depthNm) {
            // Depths below the present surface; e^(-inf) is 0 for the substrate.
            const double z0 = std::max(top - m_depthNm, 0.0);
            const double z1 = bottom - m_depthNm;
            sum += m_layers[i].fraction[e] * (std::exp(-z0 / lambda) - std::exp(-z1 / lambda));
        }
        top = bottom;
    }
    return sum;
}

double SimulatedSample::Yield(double energyEv, double primaryEv) const
{
    if (primaryEv <= 0 || energyEv <= 0)
        return 0;
    const double elasticSigma = ELASTIC_WIDTH * primaryEv;
    double y = ELASTIC_HEIGHT * Gaussian(energyEv - primaryEv, elasticSigma);
    if (energyEv < primaryEv) {
        y += Background(energyEv, primaryEv) + SecondaryTail(energyEv);
        // Beyond 20 decay lengths (e^-20) the shoulder is nothing; spectra there are
        // left exactly as they were.
        const double loss = primaryEv - energyEv;
        if (loss < 20 * LOSS_SHOULDER_DECAY_EV)
            y += LossShoulder(loss, elasticSigma);
        for (const SimulatedAugerLine& line : LINES) {
            if (line.energyEv >= primaryEv)
                continue;
            const double sigma = RecordedLineSigmaEv(line);
            const double offset = energyEv - line.energyEv;
            if (std::fabs(offset) > 6 * sigma)
                continue;
            const double c = EffectiveConcentration(line.element, line.energyEv);
            y += Background(line.energyEv, primaryEv) * line.strength * c * Gaussian(offset, sigma);
        }
    }
    return y * std::sqrt(primaryEv / 3000);
}

} // namespace platform::board
