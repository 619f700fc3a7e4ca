// The six operations of the USB data-acquisition board that the hardware controller
// calls, with the arguments it passes, over a backend chosen at start-up: the
// simulated instrument (the default), no board, or a test's script.
#pragma once

#include <cstdint>
#include <memory>

namespace platform::board {

// The operations, as the controller calls them. Each returns 0 on success.
uint32_t QueryDeviceInfo(uint32_t deviceIndex, uint32_t* productId, uint32_t* nameSize, char* name,
                         uint32_t* dioBytes, uint32_t* counters);
uint32_t DACSetBoardRange(uint32_t deviceIndex, uint32_t rangeCode);
uint32_t DIO_Configure(uint32_t deviceIndex, uint8_t tristate, const void* outMask, const void* data);
uint32_t DACDirect(uint32_t deviceIndex, uint16_t channel, uint16_t counts);
uint32_t DIO_Write1(uint32_t deviceIndex, uint32_t bitIndex, uint8_t value);
uint32_t GenericVendorRead(uint32_t deviceIndex, uint8_t request, uint16_t value, uint16_t index,
                           uint32_t* dataSize, void* data);

constexpr uint32_t ERROR_SUCCESS = 0;
constexpr uint32_t ERROR_DEVICE_NOT_CONNECTED = 1167;
constexpr uint32_t ERROR_NOT_SUPPORTED = 50;

// A backend answers the six operations.
class IBoardBackend {
public:
    virtual ~IBoardBackend() = default;
    virtual uint32_t QueryDeviceInfo(uint32_t deviceIndex, uint32_t* productId, uint32_t* nameSize, char* name,
                                     uint32_t* dioBytes, uint32_t* counters) = 0;
    virtual uint32_t DACSetBoardRange(uint32_t deviceIndex, uint32_t rangeCode) = 0;
    virtual uint32_t DIO_Configure(uint32_t deviceIndex, uint8_t tristate, const void* outMask, const void* data) = 0;
    virtual uint32_t DACDirect(uint32_t deviceIndex, uint16_t channel, uint16_t counts) = 0;
    virtual uint32_t DIO_Write1(uint32_t deviceIndex, uint32_t bitIndex, uint8_t value) = 0;
    virtual uint32_t GenericVendorRead(uint32_t deviceIndex, uint8_t request, uint16_t value, uint16_t index,
                                       uint32_t* dataSize, void* data) = 0;
};

// No board on the bus: the probe fails, everything else does nothing.
class NoBoardBackend final : public IBoardBackend {
public:
    uint32_t QueryDeviceInfo(uint32_t, uint32_t*, uint32_t*, char*, uint32_t*, uint32_t*) override
    {
        return ERROR_DEVICE_NOT_CONNECTED;
    }
    uint32_t DACSetBoardRange(uint32_t, uint32_t) override { return ERROR_DEVICE_NOT_CONNECTED; }
    uint32_t DIO_Configure(uint32_t, uint8_t, const void*, const void*) override { return ERROR_DEVICE_NOT_CONNECTED; }
    uint32_t DACDirect(uint32_t, uint16_t, uint16_t) override { return ERROR_DEVICE_NOT_CONNECTED; }
    uint32_t DIO_Write1(uint32_t, uint32_t, uint8_t) override { return ERROR_DEVICE_NOT_CONNECTED; }
    uint32_t GenericVendorRead(uint32_t, uint8_t, uint16_t, uint16_t, uint32_t*, void*) override
    {
        return ERROR_DEVICE_NOT_CONNECTED;
    }
};

// Passes every operation to another backend; a subclass overrides those it watches or
// times (benchmarks and tests put one in front of the simulated instrument).
class ForwardingBackend : public IBoardBackend {
public:
    explicit ForwardingBackend(std::shared_ptr<IBoardBackend> next) : m_next(std::move(next)) {}
    uint32_t QueryDeviceInfo(uint32_t deviceIndex, uint32_t* productId, uint32_t* nameSize, char* name,
                             uint32_t* dioBytes, uint32_t* counters) override
    {
        return m_next->QueryDeviceInfo(deviceIndex, productId, nameSize, name, dioBytes, counters);
    }
    uint32_t DACSetBoardRange(uint32_t deviceIndex, uint32_t rangeCode) override
    {
        return m_next->DACSetBoardRange(deviceIndex, rangeCode);
    }
    uint32_t DIO_Configure(uint32_t deviceIndex, uint8_t tristate, const void* outMask, const void* data) override
    {
        return m_next->DIO_Configure(deviceIndex, tristate, outMask, data);
    }
    uint32_t DACDirect(uint32_t deviceIndex, uint16_t channel, uint16_t counts) override
    {
        return m_next->DACDirect(deviceIndex, channel, counts);
    }
    uint32_t DIO_Write1(uint32_t deviceIndex, uint32_t bitIndex, uint8_t value) override
    {
        return m_next->DIO_Write1(deviceIndex, bitIndex, value);
    }
    uint32_t GenericVendorRead(uint32_t deviceIndex, uint8_t request, uint16_t value, uint16_t index,
                               uint32_t* dataSize, void* data) override
    {
        return m_next->GenericVendorRead(deviceIndex, request, value, index, dataSize, data);
    }

private:
    std::shared_ptr<IBoardBackend> m_next;
};

// The backend in use. Until one is set, the first call chooses by KIVRA_BOARD:
// "none" gives no board; anything else (or nothing) the simulated instrument.
IBoardBackend& Backend();
void SetBackend(std::shared_ptr<IBoardBackend> backend);
std::shared_ptr<IBoardBackend> CurrentBackend();
// Builds the backend named by KIVRA_BOARD.
std::shared_ptr<IBoardBackend> CreateBackendFromEnvironment();

} // namespace platform::board
