// The controller's construction and its board layer: probe and safe state, analog
// outputs in volts, digital lines, the three kinds of analog reading, counting for a
// dwell time and busy waits.
#include "instrument/SystemControl.h"

#include "instrument/DlgDiagnosticsDorv.h"
#include "platform/Clock.h"
#include "platform/board/Board.h"

#include <array>
#include <cmath>
#include <numeric>

namespace board = platform::board;

namespace {

constexpr uint32_t DEVICE = 0;
// The probe addresses the only device on the bus.
constexpr uint32_t DEVICE_ONLY_ONE = static_cast<uint32_t>(-3);
constexpr uint32_t PRODUCT_ID_FIRST = 0x8060;
constexpr uint32_t PRODUCT_ID_LAST = 0x807F;
constexpr uint8_t READ_REQUEST = 0xBF;
constexpr uint16_t READ_INDEX_EMISSION = 1;
constexpr uint16_t READ_INDEX_COUNTING = 2;
constexpr double VOLTS_PER_COUNT_INPUT = 13107.2; // input counts per volt

using Samples = std::array<uint16_t, 32>;

// One vendor read of 32 samples; a failed read leaves the zeros it started from.
Samples ReadSamples(uint16_t index)
{
    Samples samples{};
    uint32_t size = sizeof(samples);
    board::GenericVendorRead(DEVICE, READ_REQUEST, 0, index, &size, samples.data());
    return samples;
}

// The sum of samples first .. end - 1 of a read.
uint32_t SampleSum(const Samples& samples, size_t first = 0, size_t end = std::tuple_size_v<Samples>)
{
    return std::accumulate(samples.begin() + first, samples.begin() + end, uint32_t{0});
}

} // namespace

std::atomic<double> CSystemControl::s_lastAnalyzerEnergy{0.0};
std::atomic<double> CSystemControl::s_lastBeamVoltage{0.0};

CSystemControl::CSystemControl()
{
    // Present values, state, cached emission, acquisition flag and windows start cleared
    // (member initialisers). The gun set-points start over at every program start.
    ResetGunSetpoints();
    LoadAllSettings(true);
    m_dWehneltSetpoint = m_dWehneltVoltage2kV;
    m_bBoardPresent = OpenBoard();
    IonGunRemoteOff();
}

CSystemControl::~CSystemControl()
{
    // The window forgets itself (OnDiagnosticsClosed) as it goes.
    delete m_pDiagnosticsWindow;
}

void CSystemControl::ResetGunSetpoints()
{
    m_dBeamVoltageSetpoint = 2000.0;
    m_dFilamentCurrentSetpoint = 0.0;
    m_dWehneltSetpoint = 30.0;
}

bool CSystemControl::OpenBoard()
{
    uint32_t productId = 0;
    uint32_t nameSize = 256;
    char name[256] = {};
    if (board::QueryDeviceInfo(DEVICE_ONLY_ONE, &productId, &nameSize, name, nullptr, nullptr) != board::ERROR_SUCCESS)
        return false;
    if (productId < PRODUCT_ID_FIRST || productId > PRODUCT_ID_LAST)
        return false;

    // Safe state: outputs span 0..5 V, lines 0..7 are outputs, every output at 0 V and
    // every line low except the ion gun's remote line, which is set to its off level.
    board::DACSetBoardRange(DEVICE, 0);
    const uint8_t outputMask = 0x01;
    const uint32_t initialData = 0;
    board::DIO_Configure(DEVICE, 0, &outputMask, &initialData);
    for (unsigned channel = 0; channel < 8; ++channel)
        WriteDac(channel, 0.0f);
    WriteDigitalBit(LINE_FILAMENT, false);
    WriteDigitalBit(LINE_BEAM_LED, false);
    WriteDigitalBit(LINE_ION_GUN_REMOTE, m_bIonGunRemoteOnLow);
    for (unsigned line = 3; line <= 8; ++line) // line 8 is the first of the second port
        WriteDigitalBit(line, false);
    return true;
}

bool CSystemControl::WriteDac(unsigned channel, float volts)
{
    if (channel > 15)
        return false;
    // 13107 counts per volt; values outside 0..5 V are held at the ends of the range.
    const double counts = std::trunc(static_cast<double>(volts) * 2.0 * 6553.5);
    uint16_t value = 0;
    if (counts >= 65535.0)
        value = 65535;
    else if (counts > 0.0)
        value = static_cast<uint16_t>(counts);
    board::DACDirect(DEVICE, static_cast<uint16_t>(channel), value);
    return true;
}

bool CSystemControl::WriteDigitalBit(unsigned line, bool value)
{
    board::DIO_Write1(DEVICE, line, value ? 1 : 0);
    return true;
}

void CSystemControl::SetFilamentLine(bool value)
{
    if (m_bBoardPresent)
        WriteDigitalBit(LINE_FILAMENT, value);
}

void CSystemControl::SetBeamLedLine(bool value)
{
    if (m_bBoardPresent)
        WriteDigitalBit(LINE_BEAM_LED, value);
}

void CSystemControl::SetBeamEnableLine(bool value)
{
    if (m_bBoardPresent)
        WriteDigitalBit(LINE_BEAM_ENABLE, value);
}

void CSystemControl::SetAnalyzerEnableLine(bool value)
{
    if (m_bBoardPresent)
        WriteDigitalBit(LINE_ANALYZER_ENABLE, value);
}

void CSystemControl::SetMultiplierEnableLine(bool value)
{
    if (m_bBoardPresent)
        WriteDigitalBit(LINE_MULTIPLIER_ENABLE, value);
}

void CSystemControl::ReadCountChannel(double& mean)
{
    mean = static_cast<double>(SampleSum(ReadSamples(READ_INDEX_COUNTING))) / 32.0;
}

void CSystemControl::ReadEmissionChannel(double& volts)
{
    // The two first and two last samples are left out.
    const uint32_t sum = SampleSum(ReadSamples(READ_INDEX_EMISSION), 2, 30);
    volts = static_cast<double>(sum / 28) / VOLTS_PER_COUNT_INPUT;
}

bool CSystemControl::ReadAnalogInput(unsigned input, double& volts)
{
    const uint32_t sum = SampleSum(ReadSamples(static_cast<uint16_t>(input + 1)));
    volts = static_cast<double>(sum >> 5) / VOLTS_PER_COUNT_INPUT;
    return true;
}

bool CSystemControl::CountForDwell(int32_t& rate, double dwellMs)
{
    if (!m_bBoardPresent)
        return false;
    platform::IClock& clock = platform::Clock();
    const int64_t frequency = clock.PerformanceFrequency();
    const int64_t start = clock.PerformanceCounter();
    const double dwellUs = dwellMs * 1000.0;
    double sum = 0.0;
    int64_t reads = 0;
    int64_t elapsedUs = 0;
    do {
        double mean = 0.0;
        ReadCountChannel(mean);
        sum += mean;
        ++reads;
        elapsedUs = (clock.PerformanceCounter() - start) * 1000000 / frequency;
    } while (static_cast<double>(elapsedUs) < dwellUs);
    rate = static_cast<int32_t>(sum / static_cast<double>(reads));
    return true;
}

void CSystemControl::WaitMilliseconds(int64_t ms)
{
    platform::Clock().BusyWaitMilliseconds(ms);
}

void CSystemControl::OnGunControlClosed(CDlgElectronGunControl* dialog)
{
    if (m_pGunControlDialog == dialog)
        m_pGunControlDialog = nullptr;
    SaveGunUserSettings(true);
}

void CSystemControl::OnDiagnosticsClosed(CDlgDiagnosticsDorv* window)
{
    if (m_pDiagnosticsWindow == window)
        m_pDiagnosticsWindow = nullptr;
}
