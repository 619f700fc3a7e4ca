// The simulated instrument's sample: layers of given composition over a substrate, the
// depth sputtered away so far, and the electron spectrum it gives under the beam.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace platform::board {

// The elements the simulated spectrum knows; silicon in an oxide has its own line.
enum class SampleElement { Cu, C, O, N, Si, SiOxide, Ar, Fe };
constexpr size_t SAMPLE_ELEMENT_COUNT = 8;

struct SampleLayer {
    double thicknessNm = 0; // not used for the last layer, the substrate
    std::array<double, SAMPLE_ELEMENT_COUNT> fraction{};

    static SampleLayer Make(double thicknessNm, std::initializer_list<std::pair<SampleElement, double>> parts);
};

// One Auger line of the simulated spectrum.
struct SimulatedAugerLine {
    SampleElement element;
    double energyEv;
    double strength;  // peak height as a fraction of the local background, pure element
    double widthEv;   // the line's own full width at half maximum
};

// Every line the spectrum knows (by element, in no particular order of energy).
std::span<const SimulatedAugerLine> SimulatedAugerLines();
// The standard deviation of the line's peak as the analyzer records it: the line's own
// width combined with the analyzer's resolution (0.6 % of E, full width).
double RecordedLineSigmaEv(const SimulatedAugerLine& line);

// 1.5 nm of carbon (60 %) and oxygen (40 %) over copper.
std::vector<SampleLayer> DefaultSampleLayers();

class SimulatedSample {
public:
    explicit SimulatedSample(std::vector<SampleLayer> layers);

    // Removes depth from the surface.
    void Sputter(double nm);
    double SputteredDepthNm() const { return m_depthNm; }

    // The element's concentration as electrons of the given energy see it: the
    // composition below the present surface weighted by e^(-z / lambda(E)),
    // lambda = 0.05 nm x sqrt(E / eV). A pure, uniform element gives 1.
    double EffectiveConcentration(SampleElement element, double energyEv) const;

    // E.N(E) at analyzer energy E for primary energy Ep, in units where the
    // background at 1000 eV for a 3 kV beam is 1: background, secondary tail,
    // elastic peak and the Auger peaks of the elements present.
    double Yield(double energyEv, double primaryEv) const;

private:
    std::vector<SampleLayer> m_layers;
    double m_depthNm = 0;
};

} // namespace platform::board
