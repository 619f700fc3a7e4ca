// A bounded record of the board calls a backend answered, for tests.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace platform::board {

enum class BoardOp { QueryDeviceInfo, DACSetBoardRange, DIO_Configure, DACDirect, DIO_Write1, GenericVendorRead };

struct BoardCall {
    int64_t timeUs = 0;   // clock time of the call, microseconds
    BoardOp op = BoardOp::QueryDeviceInfo;
    uint32_t target = 0;  // channel, line, read index or range code
    uint32_t value = 0;   // count, line value, or 0
    bool operator==(const BoardCall& o) const { return op == o.op && target == o.target && value == o.value; }
};

std::string ToString(const BoardCall& call);

// A clock counter reading in microseconds, for the time of a call (computed so that a
// nanosecond counter does not overflow).
int64_t CounterMicroseconds(int64_t counter, int64_t frequency);

class BoardTrace {
public:
    explicit BoardTrace(size_t capacity = 1000000) : m_capacity(capacity) {}
    void Add(const BoardCall& call);
    std::vector<BoardCall> Calls() const;
    // The calls of one kind only.
    std::vector<BoardCall> Calls(BoardOp op) const;
    void Clear();
    size_t Size() const;

private:
    mutable std::mutex m_mutex;
    size_t m_capacity;
    std::deque<BoardCall> m_calls;
};

} // namespace platform::board
