// The simulated instrument: one model behind one lock. Each call lets its transfer time
// pass, advances every first-order lag in closed form from the previous call to now
// (inputs held constant in between), then applies the call.
#include "platform/board/SimulatedBoard.h"

#include "platform/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace platform::board {

namespace {

// A 16-bit DAC over 0 to 5 V: 65535 counts give 5 V, 13107 counts about 1 V.
constexpr double VOLTS_PER_COUNT = 5.0 / 65535.0;
constexpr double FILAMENT_AMPS_PER_VOLT = 0.6;
constexpr double BEAM_VOLTS_PER_VOLT = 808;
constexpr double WEHNELT_PERCENT_PER_VOLT = 20;
constexpr double ANALYZER_EV_PER_VOLT = 480;
constexpr double MULTIPLIER_VOLTS_PER_VOLT = 800;
constexpr double EMISSION_MICROAMPS_PER_VOLT = 4;
// 5 V gives 65536 counts, one past FULL_SCALE; FillSamples clamps it to 65535.
constexpr double ADC_COUNTS_PER_VOLT = 13107.2;
constexpr double FULL_SCALE = 65535;
constexpr uint8_t VENDOR_READ_REQUEST = 0xBF;

// Output values index m_volts by DAC channel; Line values index m_lines by DIO bit.
enum Output { OUT_FILAMENT = 0, OUT_BEAM = 1, OUT_WEHNELT = 2, OUT_ANALYZER = 3, OUT_MULTIPLIER = 4 };
enum Line { LINE_FILAMENT = 0, LINE_ION_GUN = 2, LINE_DISCHARGE = 4, LINE_BEAM = 5, LINE_ANALYZER = 6,
            LINE_MULTIPLIER = 7 };
enum ReadIndex { READ_EMISSION = 1, READ_COUNTING = 2 };

// Lets a transfer's time pass: a manual clock is moved on, otherwise the thread sleeps.
void SpendTransferTime(int64_t us)
{
    if (us <= 0)
        return;
    // A manual clock is moved instead of sleeping, so tests run the model's time without waiting
    // for it.
    if (auto* manual = dynamic_cast<ManualClock*>(&Clock()))
        manual->AdvanceMicroseconds(us);
    else
        std::this_thread::sleep_for(std::chrono::microseconds(us));
}

} // namespace

SimulatedBoard::SimulatedBoard(const SimulatorConfig& config)
    : m_config(config), m_trace(config.traceCapacity), m_random(config.seed), m_sample(config.sample)
{
    // Kept at least 1 so the division in AdvanceTo stays finite.
    m_frequency = std::max<int64_t>(Clock().PerformanceFrequency(), 1);
    m_lastCounter = Clock().PerformanceCounter();
}

void SimulatedBoard::FailNextReads(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failReads = n;
}

void SimulatedBoard::HoldReadsWhile(std::function<bool()> hold)
{
    std::lock_guard<std::mutex> lock(m_holdMutex);
    // m_holding lets reads skip m_holdMutex entirely while no function is set.
    m_holding = static_cast<bool>(hold);
    m_hold = std::move(hold);
    // The change count tells a read that is asking or waiting that the hold it saw is out of date.
    ++m_holdChanges;
    m_readHeld = false; // a waiting read asks again before it counts as held
    m_holdChanged.notify_all();
}

bool SimulatedBoard::IsReadHeld()
{
    std::lock_guard<std::mutex> lock(m_holdMutex);
    return m_readHeld;
}

void SimulatedBoard::WaitWhileReadsHeld()
{
    if (!m_holding.load())
        return;
    std::unique_lock<std::mutex> lock(m_holdMutex);
    while (m_hold) {
        const std::function<bool()> hold = m_hold;
        const uint64_t changes = m_holdChanges;
        // Asked without the lock: it may look at what the test shares with the reader.
        lock.unlock();
        const bool held = hold();
        lock.lock();
        // The hold was replaced while it was being asked, so its answer no longer counts; the loop
        // asks the new one.
        if (changes != m_holdChanges)
            continue;
        if (!held)
            return;
        m_readHeld = true;
        // Sleeps until the next HoldReadsWhile; m_readHeld is true only during this wait, so
        // IsReadHeld tells the test a read is parked.
        m_holdChanged.wait(lock, [&] { return changes != m_holdChanges; });
        m_readHeld = false;
    }
}

bool SimulatedBoard::BeginCall(int64_t transferUs, BoardOp op, uint32_t target, uint32_t value)
{
    if (!m_config.present) {
        // An absent board takes no transfer time, does not advance the model and records the call
        // at time 0.
        m_trace.Add({0, op, target, value}); // nothing on the bus answers
        return false;
    }
    SpendTransferTime(transferUs);
    const int64_t frequency = std::max<int64_t>(Clock().PerformanceFrequency(), 1);
    const int64_t counter = Clock().PerformanceCounter();
    if (frequency != m_frequency) {
        // Another clock was set: take up its time from here.
        m_frequency = frequency;
        // Rebasing here means the interval measured on the old clock is not mixed with counters
        // from the new one.
        m_lastCounter = counter;
    }
    // Advancing before the caller applies its change integrates the interval since the last call
    // with the old outputs, as the lag solution requires.
    AdvanceTo(counter);
    m_trace.Add({CounterMicroseconds(counter, frequency), op, target, value});
    return true;
}

void SimulatedBoard::AdvanceTo(int64_t counter)
{
    if (counter <= m_lastCounter) {
        m_lastCounter = counter; // a clock set back or replaced: no time passes
        return;
    }
    const double dt = static_cast<double>(counter - m_lastCounter) / static_cast<double>(m_frequency);
    m_lastCounter = counter;
    m_seconds += dt;

    // Exact solution of dx/dt = (target - x) / tau for a constant target: after dt = tau, x has
    // moved 1 - e^-1, about 63 %, of the way.
    const auto lag = [dt](double& x, double target, double tau) { x = target + (x - target) * std::exp(-dt / tau); };
    const SimulatorConfig& c = m_config;
    lag(m_heat, FilamentDrive(), c.filamentTau);
    // With the beam line on, 2.5 V on the beam output and calibration 1 give a target of 2.5 * 808
    // = 2020 V.
    lag(m_beam, m_lines[LINE_BEAM] ? m_volts[OUT_BEAM] * BEAM_VOLTS_PER_VOLT * c.beamCalibration : 0, c.beamTau);
    lag(m_multiplier, m_lines[LINE_MULTIPLIER] ? m_volts[OUT_MULTIPLIER] * MULTIPLIER_VOLTS_PER_VOLT : 0,
        c.multiplierTau);
    // Discharge overrides the analyzer supply and pulls the energy to 0 with its own time
    // constant.
    if (m_lines[LINE_DISCHARGE]) {
        lag(m_analyzer, 0, c.analyzerDischargeTau);
    } else {
        // The supply only sources: it drives the energy up quickly, while a lower
        // set-point (or a disabled supply) lets the charge bleed away slowly.
        const double target =
            m_lines[LINE_ANALYZER] ? m_volts[OUT_ANALYZER] * ANALYZER_EV_PER_VOLT * c.analyzerCalibration : 0;
        // The time constant depends on direction: raising the set point from 500 to 1000 eV uses
        // analyzerRiseTau, lowering it uses analyzerBleedTau.
        lag(m_analyzer, target, target > m_analyzer ? c.analyzerRiseTau : c.analyzerBleedTau);
    }
    // Sputtering advances with the interval: at 0.5 nm per minute, 30 s removes 0.25 nm.
    if (IonGunOn())
        m_sample.Sputter(c.sputterRateNmPerMinute * dt / 60);
}

double SimulatedBoard::FilamentDrive() const
{
    return m_lines[LINE_FILAMENT] ? m_volts[OUT_FILAMENT] * FILAMENT_AMPS_PER_VOLT : 0;
}

double SimulatedBoard::EmissionMicroamps() const
{
    const SimulatorConfig& c = m_config;
    // Thermal emission doubles every filamentDoublingAmps: with the defaults, 0.795 A of heat
    // gives 10 * 2^1 = 20 µA.
    const double thermal = m_heat < c.filamentThresholdAmps
                               ? 0
                               : c.emissionReferenceMicroamps *
                                     std::exp2((m_heat - c.filamentReferenceAmps) / c.filamentDoublingAmps);
    const double wehnelt = std::clamp(m_volts[OUT_WEHNELT] * WEHNELT_PERCENT_PER_VOLT, 0.0, 100.0);
    // With a 3000 V beam and 65 % Wehnelt, extraction limits to 40 * 1 * (35 / 70)^2 = 10 µA.
    const double extraction = m_beam > 0 ? c.extractionLimitMicroamps * std::pow(m_beam / 3000, 1.5) *
                                               std::pow((100 - wehnelt) / 70, 2)
                                         : 0;
    // Smooth minimum (a^-4 + b^-4)^(-1/4), written to stay finite for any a and b.
    const double low = std::min(thermal, extraction);
    const double high = std::max(thermal, extraction);
    // If either limit is zero there is no emission; this also keeps high nonzero for the division.
    if (low <= 0)
        return 0;
    const double ratio = low / high;
    // For thermal 20 µA and extraction 40 µA: ratio 0.5, (1 + 0.0625)^0.25 ≈ 1.015, result ≈ 19.7
    // µA; equal limits give about 0.84 of either.
    return low / std::pow(1 + ratio * ratio * ratio * ratio, 0.25);
}

double SimulatedBoard::BeamCurrentNanoamps() const
{
    // Below 100 V no current reaches the target; otherwise 20 µA of emission at ratio 20 gives 20
    // * 1000 / 20 = 1000 nA.
    return m_beam > 100 ? EmissionMicroamps() * 1000 / m_config.beamCurrentRatio : 0;
}

double SimulatedBoard::MultiplierEfficiency() const
{
    // Below 300 V the multiplier counts nothing; at multiplierHalfVoltage d is 0 and the
    // efficiency is exactly 0.5.
    if (m_multiplier < 300)
        return 0;
    const double d = m_multiplier - m_config.multiplierHalfVoltage;
    return (1 + m_config.multiplierPlateauSlope * d / 1000) / (1 + std::exp(-d / m_config.multiplierWidthVolts));
}

// Lines not yet configured as outputs drive nothing, so the ion gun stays off.
bool SimulatedBoard::IonGunOn() const
{
    const uint8_t active = m_config.ionGunActiveLow ? 0 : 1;
    return m_linesConfigured && m_lines[LINE_ION_GUN] == active;
}

void SimulatedBoard::ReadEmission(uint16_t* samples)
{
    // The noise is relative, so a zero emission stays zero apart from the ADC noise added later.
    const double emission = EmissionMicroamps() * (1 + m_config.emissionNoise * m_random.Normal());
    double volts = emission / EMISSION_MICROAMPS_PER_VOLT;
    if (m_lines[LINE_MULTIPLIER])
        volts += m_config.multiplierPickupVolts;
    // Voltages outside 0 to 5 V saturate before conversion, as an ADC input would.
    FillSamples(READ_EMISSION, std::clamp(volts, 0.0, 5.0) * ADC_COUNTS_PER_VOLT, samples);
}

void SimulatedBoard::ReadCounting(uint16_t* samples)
{
    const SimulatorConfig& c = m_config;
    const double efficiency = MultiplierEfficiency();
    // Electrons pass only with the analyzer enabled, not discharging and at 5 eV or more;
    // otherwise just the dark counts remain.
    const bool transmits = m_lines[LINE_ANALYZER] && !m_lines[LINE_DISCHARGE] && m_analyzer >= 5;
    double signal = c.darkCounts * efficiency;
    if (transmits)
        signal += c.countsPerNanoamp * BeamCurrentNanoamps() * m_sample.Yield(m_analyzer, m_beam) * efficiency;
    // The rate is capped at full scale before counting, so the Poisson mean never exceeds
    // countsPerReadFullScale.
    signal = std::min(signal, FULL_SCALE);
    // The ratemeter counts electrons for one read; the 32 samples share that count.
    const double countsPerUnit = c.countsPerReadFullScale / FULL_SCALE;
    // Counting noise follows from the electron count: a signal of 6553.5 units has mean 6553.5 *
    // 20000 / 65535 = 2000 electrons, and a draw of exactly 2000 maps back to 6553.5.
    const double counted = static_cast<double>(m_random.Poisson(signal * countsPerUnit));
    FillSamples(READ_COUNTING, counted / countsPerUnit, samples);
}

void SimulatedBoard::FillSamples(uint16_t index, double level, uint16_t* samples)
{
    if (index != m_lastIndex) {
        // The other input's level lingers in the first reads after a switch (none
        // before the first read of all).
        m_residueLevel = m_previousLevel;
        // Index 0 is never read, so m_lastIndex is 0 only before the first read, which starts with
        // the residue already spent.
        m_readsSinceSwitch = m_lastIndex ? 0 : m_config.channelResidueReads;
        m_lastIndex = index;
    }
    double mixed = level;
    if (m_readsSinceSwitch < m_config.channelResidueReads) {
        // The residue weight halves each read: 1/2, then 1/4, then 1/8 for three residue reads.
        const double w = std::ldexp(1.0, -(m_readsSinceSwitch + 1));
        mixed = (1 - w) * level + w * m_residueLevel;
    }
    ++m_readsSinceSwitch;
    // The unmixed level is kept, so a later switch carries this input's true level as the residue.
    m_previousLevel = level;

    for (int i = 0; i < 32; ++i) {
        double v = mixed + m_config.adcNoiseCounts * m_random.Normal();
        // Garbage replaces samples 0, 1, 30 and 31 entirely, noise and level included.
        if (m_config.garbageEdgeSamples && (i < 2 || i >= 30))
            v = m_random.Uniform() * 65536;
        // Rounds to the nearest count and clamps into the 16-bit range before the cast.
        samples[i] = static_cast<uint16_t>(std::clamp(std::floor(v + 0.5), 0.0, FULL_SCALE));
    }
}

SimulatorState SimulatedBoard::Snapshot()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // After a clock change the model waits for the next call to rebase rather than mixing counters
    // of two clocks.
    if (Clock().PerformanceFrequency() == m_frequency)
        AdvanceTo(Clock().PerformanceCounter());
    SimulatorState s;
    s.timeSeconds = m_seconds;
    s.outputVolts = m_volts;
    s.lines = m_lines;
    s.linesConfigured = m_linesConfigured;
    s.filamentDriveAmps = FilamentDrive();
    s.filamentHeatAmps = m_heat;
    s.emissionMicroamps = EmissionMicroamps();
    s.beamVoltage = m_beam;
    s.wehneltPercent = m_volts[OUT_WEHNELT] * WEHNELT_PERCENT_PER_VOLT;
    s.analyzerEnergyEv = m_analyzer;
    s.multiplierVoltage = m_multiplier;
    s.beamCurrentNanoamps = BeamCurrentNanoamps();
    s.ionGunOn = IonGunOn();
    s.sputteredDepthNm = m_sample.SputteredDepthNm();
    s.reads = m_reads;
    return s;
}

uint32_t SimulatedBoard::QueryDeviceInfo(uint32_t deviceIndex, uint32_t* productId, uint32_t* nameSize, char* name,
                                         uint32_t* dioBytes, uint32_t* counters)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!BeginCall(m_config.writeTimeUs, BoardOp::QueryDeviceInfo, deviceIndex, 0))
        return ERROR_DEVICE_NOT_CONNECTED;
    if (productId)
        *productId = m_config.productId;
    if (name && nameSize && *nameSize > 0) {
        static const char deviceName[] = "Simulated instrument";
        // The name is cut to fit and nameSize becomes the length copied: a size of 8 gives
        // "Simulat" and 7.
        const size_t n = std::min<size_t>(sizeof deviceName - 1, *nameSize - 1);
        std::memcpy(name, deviceName, n);
        name[n] = '\0';
        *nameSize = static_cast<uint32_t>(n);
    }
    if (dioBytes)
        *dioBytes = 2;
    if (counters)
        *counters = 0;
    return ERROR_SUCCESS;
}

uint32_t SimulatedBoard::DACSetBoardRange(uint32_t, uint32_t rangeCode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!BeginCall(m_config.writeTimeUs, BoardOp::DACSetBoardRange, rangeCode, 0))
        return ERROR_DEVICE_NOT_CONNECTED;
    // Range 0 (0 to 5 V on every output) is the only range the instrument uses.
    return rangeCode == 0 ? ERROR_SUCCESS : ERROR_NOT_SUPPORTED;
}

uint32_t SimulatedBoard::DIO_Configure(uint32_t, uint8_t, const void* outMask, const void* data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    uint8_t mask = 0;
    uint8_t initial = 0;
    // Mask and initial data are read before BeginCall so the trace records them even when the
    // board is absent.
    if (outMask)
        std::memcpy(&mask, outMask, 1);
    if (data)
        std::memcpy(&initial, data, 1);
    if (!BeginCall(m_config.writeTimeUs, BoardOp::DIO_Configure, mask, initial))
        return ERROR_DEVICE_NOT_CONNECTED;
    // Bit 0 of the mask makes the first port (lines 0 to 7) outputs at the initial data.
    m_linesConfigured = (mask & 1) != 0;
    for (int i = 0; i < 8; ++i)
        m_lines[i] = m_linesConfigured ? (initial >> i) & 1 : 0;
    return ERROR_SUCCESS;
}

uint32_t SimulatedBoard::DACDirect(uint32_t, uint16_t channel, uint16_t counts)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!BeginCall(m_config.writeTimeUs, BoardOp::DACDirect, channel, counts))
        return ERROR_DEVICE_NOT_CONNECTED;
    // Channels 8 and up are traced and answered with success but change nothing.
    if (channel < m_volts.size())
        m_volts[channel] = counts * VOLTS_PER_COUNT;
    return ERROR_SUCCESS;
}

uint32_t SimulatedBoard::DIO_Write1(uint32_t, uint32_t bitIndex, uint8_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!BeginCall(m_config.writeTimeUs, BoardOp::DIO_Write1, bitIndex, value))
        return ERROR_DEVICE_NOT_CONNECTED;
    // Bits 8 and up are ignored; any nonzero value is stored as 1.
    if (bitIndex < m_lines.size())
        m_lines[bitIndex] = value ? 1 : 0;
    return ERROR_SUCCESS;
}

uint32_t SimulatedBoard::GenericVendorRead(uint32_t, uint8_t request, uint16_t, uint16_t index, uint32_t* dataSize,
                                           void* data)
{
    // The wait comes before taking m_mutex, so a test can call Snapshot or other operations while
    // a read is parked.
    WaitWhileReadsHeld();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!BeginCall(m_config.readTimeUs, BoardOp::GenericVendorRead, index, request))
        return ERROR_DEVICE_NOT_CONNECTED;
    // These checks follow BeginCall, so a rejected read still takes its transfer time and appears
    // in the trace.
    if (request != VENDOR_READ_REQUEST || !data || !dataSize || (index != READ_EMISSION && index != READ_COUNTING))
        return ERROR_NOT_SUPPORTED;
    // Forced failures count down only for otherwise valid reads and leave both the buffer and
    // m_reads untouched.
    if (m_failReads > 0) {
        --m_failReads;
        return ERROR_NOT_SUPPORTED;
    }
    uint16_t samples[32];
    if (index == READ_EMISSION)
        ReadEmission(samples);
    else
        ReadCounting(samples);
    // Only as many bytes as dataSize allows are copied, up to the 32 samples; a larger buffer
    // keeps the rest.
    std::memcpy(data, samples, std::min<size_t>(*dataSize, sizeof samples));
    ++m_reads;
    return ERROR_SUCCESS;
}

std::shared_ptr<IBoardBackend> CreateSimulatedBackend()
{
    SimulatorConfig config;
    // Two clock readings are combined so each backend gets a different seed; for repeatable runs a
    // test passes a fixed seed in its SimulatorConfig.
    config.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                  static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return std::make_shared<SimulatedBoard>(config);
}

} // namespace platform::board
