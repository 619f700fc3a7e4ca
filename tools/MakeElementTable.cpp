// Writes the starter element table of the simulated instrument:
//     kivra_make_element_table <path of elem_aes.tbl>
// One record per Auger line of the simulated spectrum. Each pure element is acquired on
// the simulated instrument as a multiplex of its lines at 3, 5 and 10 kV with one fixed
// multiplier voltage; the peak and differentiated-peak energies come from the 3 kV run,
// and the sensitivity factors are the differentiated peak-to-peak values relative to
// those of Cu1 at the same beam voltage.
#include "SimulatedBench.h"

#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "acquisition/ElementTable.h"
#include "platform/TextFile.h"

#include <QApplication>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using platform::board::SampleElement;
using platform::board::SampleLayer;
using platform::board::SimulatedAugerLine;

namespace {

constexpr double BEAM_VOLTS[] = {3000, 5000, 10000};
// The bench's gun supply reaches 10 kV.
constexpr double BENCH_BEAM_SCALE = 4.0;
// One multiplier voltage for every element, low enough that no region saturates.
constexpr double MULTIPLIER_VOLTS = 700;
constexpr float EV_PER_STEP = 1.0f;
constexpr float MS_PER_STEP = 50.0f;
constexpr int CALIBRATION_SWEEPS = 4;
const QString REFERENCE_LINE = QStringLiteral("Cu1");

QString Symbol(SampleElement element)
{
    switch (element) {
    case SampleElement::Cu: return QStringLiteral("Cu");
    case SampleElement::C: return QStringLiteral("C");
    case SampleElement::O: return QStringLiteral("O");
    case SampleElement::N: return QStringLiteral("N");
    case SampleElement::Si: return QStringLiteral("Si");
    case SampleElement::SiOxide: return QStringLiteral("SiOx");
    case SampleElement::Ar: return QStringLiteral("Ar");
    case SampleElement::Fe: return QStringLiteral("Fe");
    }
    return QString();
}

// Silicon and its oxide are one element to the windows: their lines must not overlap.
int Chemistry(SampleElement element)
{
    return element == SampleElement::SiOxide ? static_cast<int>(SampleElement::Si) : static_cast<int>(element);
}

struct PlannedLine {
    SimulatedAugerLine line;
    QString name;
    float lower = 0;
    float upper = 0;
    // Measured.
    float peak = 0;
    float diffPeak = 0;
    double peakToPeak[3] = {0, 0, 0};
};

// Names (the element's symbol and the line's rank by falling energy, so that the base
// name is the symbol) and windows: four standard deviations of the recorded peak and four
// eV on either side, cut halfway to a neighbouring line of the same element.
std::vector<PlannedLine> PlanLines()
{
    std::vector<PlannedLine> plan;
    for (const SimulatedAugerLine& line : platform::board::SimulatedAugerLines()) {
        PlannedLine planned;
        planned.line = line;
        const double half = std::ceil(4 * platform::board::RecordedLineSigmaEv(line)) + 4;
        planned.lower = static_cast<float>(line.energyEv - half);
        planned.upper = static_cast<float>(line.energyEv + half);
        plan.push_back(planned);
    }
    std::stable_sort(plan.begin(), plan.end(), [](const PlannedLine& a, const PlannedLine& b) {
        if (a.line.element != b.line.element)
            return a.line.element < b.line.element;
        return a.line.energyEv > b.line.energyEv;
    });
    std::map<SampleElement, int> rank;
    for (PlannedLine& p : plan)
        p.name = Symbol(p.line.element) + QString::number(++rank[p.line.element]);
    for (PlannedLine& p : plan) {
        for (const PlannedLine& other : plan) {
            if (&other == &p || Chemistry(other.line.element) != Chemistry(p.line.element))
                continue;
            const float middle = static_cast<float>(std::round((p.line.energyEv + other.line.energyEv) / 2));
            if (other.line.energyEv > p.line.energyEv && p.upper > middle)
                p.upper = middle;
            if (other.line.energyEv < p.line.energyEv && p.lower < middle)
                p.lower = middle;
        }
    }
    return plan;
}

// The index of the largest (or smallest) value of the curve above the straight line
// through its two ends, so that a sloping background (the secondary tail at low
// energies) does not move the peak to the window's edge.
int Extreme(const CAESSurvey::Curve& curve, bool largest)
{
    const int last = curve.GetCount() - 1;
    if (last <= 0)
        return 0;
    const double first = curve.GetAt(0);
    const double slope = (curve.GetAt(last) - first) / last;
    auto above = [&](int i) { return curve.GetAt(i) - (first + slope * i); };
    int best = 0;
    for (int i = 1; i <= last; ++i) {
        if (largest ? above(i) > above(best) : above(i) < above(best))
            best = i;
    }
    return best;
}

// Acquires the pure element's lines at each beam voltage and fills in what is measured.
bool MeasureElement(SampleElement element, std::vector<PlannedLine*> lines, uint64_t seed)
{
    bench::CSimulatedBench bench({SampleLayer::Make(0, {{element, 1.0}})}, seed, BENCH_BEAM_SCALE);
    CSystemControl& control = bench.Control();
    control.m_bMultiplierAutoEms = false;
    control.m_dMultiplierDefaultVoltage = MULTIPLIER_VOLTS;
    bench.ReadyBeam();
    for (size_t k = 0; k < std::size(BEAM_VOLTS); ++k) {
        if (!bench.SetBeamVoltsDirect(BEAM_VOLTS[k])) {
            std::fprintf(stderr, "the simulated gun does not reach %g V\n", BEAM_VOLTS[k]);
            return false;
        }
        CAESMultiplex multiplex;
        multiplex.DeleteRegions();
        multiplex.m_nRegions = 0;
        for (const PlannedLine* p : lines) {
            auto region = std::make_unique<CAESSurvey>(p->lower, p->upper, EV_PER_STEP, MS_PER_STEP, CALIBRATION_SWEEPS);
            region->m_strName = p->name;
            multiplex.AddRegion(std::move(region));
        }
        multiplex.m_nCycles = 1;
        multiplex.ResetResults();
        if (!bench.Run(multiplex) || !multiplex.ApplyProcessing(QStringLiteral("Differentiate 5"), false)) {
            std::fprintf(stderr, "the multiplex of %s did not complete\n", qPrintable(Symbol(element)));
            return false;
        }
        const double beam = bench.Board().Snapshot().beamVoltage;
        if (std::fabs(beam - BEAM_VOLTS[k]) > 0.01 * BEAM_VOLTS[k]) {
            std::fprintf(stderr, "the beam moved to %g V during the run\n", beam);
            return false;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            CAESSurvey& region = *multiplex.GetRegion(static_cast<int>(i));
            const CMultiplex::Result* result = multiplex.GetResult(static_cast<int>(i));
            if (!result || result->GetCount() != 1)
                return false;
            lines[i]->peakToPeak[k] = result->GetAt(0);
            if (k == 0) {
                std::lock_guard<std::recursive_mutex> lock(region.DataMutex());
                const CAESSurvey::Curve* raw = region.GetRawCurve(0);
                const CAESSurvey::Curve* derivative = region.GetCurve(0);
                if (!raw || !derivative || raw == derivative)
                    return false;
                lines[i]->peak = region.IndexToEnergy(Extreme(*raw, true));
                lines[i]->diffPeak = region.IndexToEnergy(Extreme(*derivative, false));
            }
        }
    }
    return true;
}

QString Number(double value, int decimals) { return QString::number(value, 'f', decimals); }

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kivra_make_element_table <path of elem_aes.tbl>\n");
        return 2;
    }
    bench::PrepareEnvironment();
    QApplication application(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);

    std::vector<PlannedLine> plan = PlanLines();
    std::map<SampleElement, std::vector<PlannedLine*>> byElement;
    for (PlannedLine& p : plan)
        byElement[p.line.element].push_back(&p);
    uint64_t seed = 59;
    for (auto& [element, lines] : byElement) {
        if (!MeasureElement(element, lines, seed++))
            return 1;
    }
    const PlannedLine* reference = nullptr;
    for (const PlannedLine& p : plan) {
        if (p.name == REFERENCE_LINE)
            reference = &p;
    }
    if (bench::MessagesShown() != 0)
        return 1;
    if (!reference || reference->peakToPeak[0] <= 0) {
        std::fprintf(stderr, "no reference line %s\n", qPrintable(REFERENCE_LINE));
        return 1;
    }

    platform::CTextFile file;
    file.WriteLine(QString::fromLatin1(CElementTable::HEADER_LINE));
    file.WriteLine(QStringLiteral("# The simulated instrument's lines. Sens3, Sens5 and Sens10: differentiated "
                                  "peak-to-peak of the pure element at 3, 5 and 10 kV relative to %1.")
                       .arg(REFERENCE_LINE));
    for (const PlannedLine& p : plan) {
        ElementRecord record;
        record.name = p.name;
        record.peak = Number(p.peak, 0);
        record.diffPeak = Number(p.diffPeak, 0);
        record.lowerEnergy = Number(p.lower, 0);
        record.upperEnergy = Number(p.upper, 0);
        record.backgroundE1 = Number(p.lower, 0);
        record.backgroundE2 = Number(p.upper, 0);
        record.evPerStep = Number(EV_PER_STEP, 0);
        double sens[3];
        for (int k = 0; k < 3; ++k)
            sens[k] = p.peakToPeak[k] / reference->peakToPeak[k];
        // Weaker lines get more sweeps.
        record.sweeps = QString::number(std::clamp(static_cast<int>(std::ceil(1.0 / sens[0])), 1, 10));
        record.sens3 = Number(sens[0], 3);
        record.sens5 = Number(sens[1], 3);
        record.sens10 = Number(sens[2], 3);
        record.comment = QStringLiteral("simulated pure %1, rel. to %2").arg(Symbol(p.line.element), REFERENCE_LINE);
        file.WriteLine(CElementTable::FormatLine(record));
    }
    QString error;
    if (!file.SaveTo(path, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
        return 1;
    }
    return 0;
}
