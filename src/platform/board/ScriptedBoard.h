// A board backend for tests: answers the probe with a chosen product id (or not at all),
// records every call, keeps the last value of each output and line, and answers reads
// from queued 32-sample arrays per read index (or a function), with failing reads on
// request.
#pragma once

#include "platform/board/Board.h"
#include "platform/board/BoardTrace.h"

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace platform::board {

using Samples = std::array<uint16_t, 32>;

class ScriptedBoard final : public IBoardBackend {
public:
    ScriptedBoard();

    // Probe.
    void SetPresent(bool present);
    void SetProductId(uint32_t productId);

    // Reads: queued arrays are used first, in order; then the function for that index
    // if one is set; then the default array (zeros unless set).
    void QueueSamples(uint16_t index, const Samples& samples);
    void SetDefaultSamples(uint16_t index, const Samples& samples);
    void SetSampleFunction(uint16_t index, std::function<Samples()> function);
    // The next n reads fail and leave the buffer as it was.
    void FailNextReads(int n);
    // Each read advances the program's clock by this much (manual clock in tests).
    void SetReadTimeMicroseconds(int64_t us);

    // State written so far.
    uint16_t DacCount(uint16_t channel) const;
    uint8_t Line(uint32_t line) const;
    BoardTrace& Trace() { return m_trace; }
    int ReadCount(uint16_t index) const;

    uint32_t QueryDeviceInfo(uint32_t deviceIndex, uint32_t* productId, uint32_t* nameSize, char* name,
                             uint32_t* dioBytes, uint32_t* counters) override;
    uint32_t DACSetBoardRange(uint32_t deviceIndex, uint32_t rangeCode) override;
    uint32_t DIO_Configure(uint32_t deviceIndex, uint8_t tristate, const void* outMask, const void* data) override;
    uint32_t DACDirect(uint32_t deviceIndex, uint16_t channel, uint16_t counts) override;
    uint32_t DIO_Write1(uint32_t deviceIndex, uint32_t bitIndex, uint8_t value) override;
    uint32_t GenericVendorRead(uint32_t deviceIndex, uint8_t request, uint16_t value, uint16_t index,
                               uint32_t* dataSize, void* data) override;

private:
    void Record(BoardOp op, uint32_t target, uint32_t value);

    mutable std::mutex m_mutex;
    bool m_present = true;
    uint32_t m_productId = 0x8060;
    std::map<uint16_t, std::deque<Samples>> m_queued;
    std::map<uint16_t, Samples> m_default;
    std::map<uint16_t, std::function<Samples()>> m_functions;
    std::map<uint16_t, int> m_readCounts;
    int m_failReads = 0;
    int64_t m_readTimeUs = 0;
    std::map<uint16_t, uint16_t> m_dac;
    std::map<uint32_t, uint8_t> m_lines;
    BoardTrace m_trace;
};

// Samples all equal to v.
Samples FilledSamples(uint16_t v);

} // namespace platform::board
