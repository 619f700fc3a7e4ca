// The bounded call trace of the board backends.
#include "platform/board/BoardTrace.h"

namespace platform::board {

std::string ToString(const BoardCall& call)
{
    static const char* const names[] = {"QueryDeviceInfo", "DACSetBoardRange", "DIO_Configure",
                                        "DACDirect",       "DIO_Write1",       "GenericVendorRead"};
    // Indexes the names by the enumerator's value, so the array must keep BoardOp's declaration
    // order; DACDirect on channel 2 with 1000 counts prints "DACDirect(2, 1000)".
    return std::string(names[static_cast<int>(call.op)]) + "(" + std::to_string(call.target) + ", " +
           std::to_string(call.value) + ")";
}

int64_t CounterMicroseconds(int64_t counter, int64_t frequency)
{
    // Whole seconds and the remainder are scaled apart, so no product grows past frequency times a
    // million: counter 3,000,000,500 at 1e9 Hz gives 3 * 1,000,000 + 500 * 1,000,000 / 1e9 =
    // 3,000,000 µs.
    return counter / frequency * 1000000 + counter % frequency * 1000000 / frequency;
}

void BoardTrace::Add(const BoardCall& call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(call);
    // The oldest calls drop first, so the trace holds the last m_capacity calls; a capacity of 0
    // leaves it empty after every Add.
    while (m_calls.size() > m_capacity)
        m_calls.pop_front();
}

std::vector<BoardCall> BoardTrace::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy made under the lock, so the caller can iterate while other threads keep
    // adding.
    return std::vector<BoardCall>(m_calls.begin(), m_calls.end());
}

std::vector<BoardCall> BoardTrace::Calls(BoardOp op) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<BoardCall> out;
    for (const BoardCall& c : m_calls)
        if (c.op == op)
            out.push_back(c);
    return out;
}

void BoardTrace::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

size_t BoardTrace::Size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls.size();
}

} // namespace platform::board
