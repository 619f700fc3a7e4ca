/*
 * Implements a scripted test backend: setters fix whether the board answers, its product id, where
 * each read index gets its samples, how many reads fail and how far each read moves a manual
 * clock, and the six board operations answer from that state. Every operation takes the one mutex,
 * records itself in the trace with the clock time, and only then checks presence, so calls to an
 * absent board still appear in the trace. Output and line writes are stored even when the board is
 * absent. Reads prefer queued arrays, then a function, then a default array.
 */
#include "platform/board/ScriptedBoard.h"

#include "platform/Clock.h"

#include <cstring>

namespace platform::board {

Samples FilledSamples(uint16_t v)
{
    Samples s;
    s.fill(v);
    return s;
}

ScriptedBoard::ScriptedBoard() = default;

void ScriptedBoard::SetPresent(bool present)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_present = present;
}

void ScriptedBoard::SetProductId(uint32_t productId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_productId = productId;
}

void ScriptedBoard::QueueSamples(uint16_t index, const Samples& samples)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] creates the queue on first use; arrays for one index are taken oldest first, one
    // per successful read.
    m_queued[index].push_back(samples);
}

void ScriptedBoard::SetDefaultSamples(uint16_t index, const Samples& samples)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_default[index] = samples;
}

void ScriptedBoard::SetSampleFunction(uint16_t index, std::function<Samples()> function)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_functions[index] = std::move(function);
}

void ScriptedBoard::FailNextReads(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces any count still pending rather than adding to it; zero or a negative count stops
    // the failures.
    m_failReads = n;
}

void ScriptedBoard::SetReadTimeMicroseconds(int64_t us)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readTimeUs = us;
}

uint16_t ScriptedBoard::DacCount(uint16_t channel) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_dac.find(channel);
    // A channel never written reads as 0; Line and ReadCount do the same for unknown keys.
    return it == m_dac.end() ? 0 : it->second;
}

uint8_t ScriptedBoard::Line(uint32_t line) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_lines.find(line);
    return it == m_lines.end() ? 0 : it->second;
}

int ScriptedBoard::ReadCount(uint16_t index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_readCounts.find(index);
    return it == m_readCounts.end() ? 0 : it->second;
}

void ScriptedBoard::Record(BoardOp op, uint32_t target, uint32_t value)
{
    // Every caller holds m_mutex here, so the trace order matches the order the calls were served;
    // the trace has its own lock.
    m_trace.Add({CounterMicroseconds(Clock().PerformanceCounter(), Clock().PerformanceFrequency()), op, target, value});
}

uint32_t ScriptedBoard::QueryDeviceInfo(uint32_t deviceIndex, uint32_t* productId, uint32_t* nameSize, char* name,
                                        uint32_t*, uint32_t*)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Record(BoardOp::QueryDeviceInfo, deviceIndex, 0);
    if (!m_present)
        return ERROR_DEVICE_NOT_CONNECTED;
    if (productId)
        *productId = m_productId;
    if (name && nameSize && *nameSize > 0) {
        // At most nameSize - 1 characters are copied and the next line terminates them, so a
        // 5-byte buffer gets "Scri"; nameSize itself is left unchanged.
        std::strncpy(name, "Scripted board", *nameSize - 1);
        name[*nameSize - 1] = '\0';
    }
    return ERROR_SUCCESS;
}

uint32_t ScriptedBoard::DACSetBoardRange(uint32_t, uint32_t rangeCode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Record(BoardOp::DACSetBoardRange, rangeCode, 0);
    // Any range code is accepted; it is only recorded.
    return m_present ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
}

uint32_t ScriptedBoard::DIO_Configure(uint32_t, uint8_t, const void* outMask, const void*)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    uint8_t mask = 0;
    // Only the first byte of the mask is read, and it is what the trace keeps as the target.
    if (outMask)
        std::memcpy(&mask, outMask, 1);
    Record(BoardOp::DIO_Configure, mask, 0);
    return m_present ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
}

uint32_t ScriptedBoard::DACDirect(uint32_t, uint16_t channel, uint16_t counts)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Record(BoardOp::DACDirect, channel, counts);
    // Stored before the presence check, so DacCount shows the write even when the call returns an
    // error.
    m_dac[channel] = counts;
    return m_present ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
}

uint32_t ScriptedBoard::DIO_Write1(uint32_t, uint32_t bitIndex, uint8_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Record(BoardOp::DIO_Write1, bitIndex, value);
    m_lines[bitIndex] = value;
    return m_present ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED;
}

uint32_t ScriptedBoard::GenericVendorRead(uint32_t, uint8_t request, uint16_t, uint16_t index, uint32_t* dataSize,
                                          void* data)
{
    // Value-initialised, so an index with no queue, function or default reads as 32 zeros.
    Samples samples{};
    std::function<Samples()> function;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Record(BoardOp::GenericVendorRead, index, request);
        // The manual clock moves before any check, so a rejected or failing read still costs its
        // time; under any other clock this setting has no effect.
        if (m_readTimeUs > 0) {
            if (auto* manual = dynamic_cast<ManualClock*>(&Clock()))
                manual->AdvanceMicroseconds(m_readTimeUs);
        }
        // Any request code other than this one, or a missing buffer or size, is refused after the
        // call is already in the trace.
        if (!m_present || request != 0xBF || !data || !dataSize)
            return ERROR_DEVICE_NOT_CONNECTED;
        if (m_failReads > 0) {
            --m_failReads;
            return ERROR_NOT_SUPPORTED;
        }
        // Counts only reads that pass the failure checks, including reads that fall through to
        // zeros.
        ++m_readCounts[index];
        auto& queue = m_queued[index];
        const auto f = m_functions.find(index);
        const auto d = m_default.find(index);
        // Precedence: queued arrays first, then the function, then the default; a function set for
        // an index is never called while that index still has queued arrays.
        if (!queue.empty()) {
            samples = queue.front();
            queue.pop_front();
        } else if (f != m_functions.end()) {
            function = f->second; // called outside the lock: it may use the board itself
        } else if (d != m_default.end()) {
            samples = d->second;
        }
    }
    // Runs after the lock is released, so concurrent reads may call the function at the same time.
    if (function)
        samples = function();
    // A smaller dataSize receives only the leading samples (10 bytes gives the first 5); a larger
    // buffer keeps its bytes beyond the 32 samples.
    std::memcpy(data, samples.data(), std::min<size_t>(*dataSize, sizeof samples));
    return ERROR_SUCCESS;
}

} // namespace platform::board
