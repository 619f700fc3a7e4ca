// The simulated instrument behind the board operations: electron gun, cylindrical-mirror
// analyzer, electron multiplier with its ratemeter, ion gun and a layered sample, all
// answering through the six vendor operations.
#pragma once

#include "platform/board/Board.h"
#include "platform/board/BoardTrace.h"
#include "platform/board/SimulatedSample.h"
#include "platform/board/SimulatorRandom.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace platform::board {

// Everything the model needs; the defaults are those of a typical instrument.
// Times in seconds unless named otherwise.
struct SimulatorConfig {
    uint64_t seed = 1;
    bool present = true;
    uint32_t productId = 0x8060;
    int64_t readTimeUs = 1000;  // one vendor read, like a USB control transfer
    int64_t writeTimeUs = 100;  // one output or line write
    size_t traceCapacity = 100000;

    // True scales of the supplies (1.02 exercises the program's gain settings).
    double analyzerCalibration = 1.0;
    double beamCalibration = 1.0;

    double filamentTau = 2.0;
    double beamTau = 0.020;
    double analyzerRiseTau = 0.010;
    double analyzerBleedTau = 0.3;
    double analyzerDischargeTau = 0.005;
    double multiplierTau = 0.030;

    // Emission: temperature-limited 10 uA x 2^((h - 0.780 A) / 0.015 A), nothing below
    // 0.5 A; extraction-limited 40 uA at 3 kV and 30 % Wehnelt.
    double filamentReferenceAmps = 0.780;
    double emissionReferenceMicroamps = 10;
    double filamentDoublingAmps = 0.015;
    double filamentThresholdAmps = 0.5;
    double extractionLimitMicroamps = 40;
    double emissionNoise = 0.005;   // relative, per read
    double adcNoiseCounts = 2;      // sigma per sample

    // Counting.
    double beamCurrentRatio = 20;   // emission uA per target uA
    double countsPerNanoamp = 3277;
    double darkCounts = 20;
    double countsPerReadFullScale = 20000;
    double multiplierHalfVoltage = 850;
    double multiplierWidthVolts = 30;
    double multiplierPlateauSlope = 0.05;

    // Ion gun.
    bool ionGunActiveLow = true;
    double sputterRateNmPerMinute = 0.5;
    std::vector<SampleLayer> sample = DefaultSampleLayers();

    // Optional realism, off by default: a pickup on the emission channel while the
    // multiplier is enabled (0.0625 V is typical); reads after a switch of index that
    // carry a fading residue of the other channel; garbage in samples 0, 1, 30, 31.
    double multiplierPickupVolts = 0;
    int channelResidueReads = 0;
    bool garbageEdgeSamples = false;
};

// The physical state at one moment, for tests.
struct SimulatorState {
    double timeSeconds = 0;
    std::array<double, 8> outputVolts{};
    std::array<uint8_t, 8> lines{};
    bool linesConfigured = false;
    double filamentDriveAmps = 0;
    double filamentHeatAmps = 0;
    double emissionMicroamps = 0;   // without noise
    double beamVoltage = 0;
    double wehneltPercent = 0;
    double analyzerEnergyEv = 0;
    double multiplierVoltage = 0;
    double beamCurrentNanoamps = 0;
    bool ionGunOn = false;
    double sputteredDepthNm = 0;
    uint64_t reads = 0;
};

// The model and its board. One lock serialises the calls, as the USB device does; a
// read holds it for its transfer time. Deterministic for a seed and the clock's times.
class SimulatedBoard final : public IBoardBackend {
public:
    explicit SimulatedBoard(const SimulatorConfig& config = {});

    // The state now (the model is first advanced to the clock's present time).
    SimulatorState Snapshot();
    BoardTrace& Trace() { return m_trace; }
    // The next n reads fail and leave the buffer as it was.
    void FailNextReads(int n);
    // Before each read the reading thread asks hold(), and waits while it answers true,
    // so that a test looks at a running acquisition at the point it chooses. Another
    // call (an empty function lets every read go) makes a waiting read ask again.
    void HoldReadsWhile(std::function<bool()> hold);
    // A read waits for the test now.
    bool IsReadHeld();

    uint32_t QueryDeviceInfo(uint32_t deviceIndex, uint32_t* productId, uint32_t* nameSize, char* name,
                             uint32_t* dioBytes, uint32_t* counters) override;
    uint32_t DACSetBoardRange(uint32_t deviceIndex, uint32_t rangeCode) override;
    uint32_t DIO_Configure(uint32_t deviceIndex, uint8_t tristate, const void* outMask, const void* data) override;
    uint32_t DACDirect(uint32_t deviceIndex, uint16_t channel, uint16_t counts) override;
    uint32_t DIO_Write1(uint32_t deviceIndex, uint32_t bitIndex, uint8_t value) override;
    uint32_t GenericVendorRead(uint32_t deviceIndex, uint8_t request, uint16_t value, uint16_t index,
                               uint32_t* dataSize, void* data) override;

private:
    // Records the call; with the board present, lets the transfer's time pass and brings
    // the model to the present. False when the board is absent.
    bool BeginCall(int64_t transferUs, BoardOp op, uint32_t target, uint32_t value);
    void AdvanceTo(int64_t counter);
    double FilamentDrive() const;
    double EmissionMicroamps() const;
    double BeamCurrentNanoamps() const;
    double MultiplierEfficiency() const;
    bool IonGunOn() const;
    void ReadEmission(uint16_t* samples);
    void ReadCounting(uint16_t* samples);
    void FillSamples(uint16_t index, double level, uint16_t* samples);
    void WaitWhileReadsHeld();

    SimulatorConfig m_config;
    std::mutex m_mutex;
    BoardTrace m_trace;
    SimulatorRandom m_random;
    SimulatedSample m_sample;

    int64_t m_lastCounter = 0;
    int64_t m_frequency = 1;
    double m_seconds = 0;
    std::array<double, 8> m_volts{};
    std::array<uint8_t, 8> m_lines{};
    bool m_linesConfigured = false;
    double m_heat = 0;
    double m_beam = 0;
    double m_analyzer = 0;
    double m_multiplier = 0;
    int m_failReads = 0;
    uint64_t m_reads = 0;
    // For the residue after a switch of read index.
    uint16_t m_lastIndex = 0;
    int m_readsSinceSwitch = 0;
    double m_previousLevel = 0;
    double m_residueLevel = 0;

    // The test's hold on reads, apart from the model's lock so that the test can look at
    // the instrument while a read waits.
    std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    std::function<bool()> m_hold;
    std::atomic<bool> m_holding{false};
    uint64_t m_holdChanges = 0;
    bool m_readHeld = false;
};

} // namespace platform::board
