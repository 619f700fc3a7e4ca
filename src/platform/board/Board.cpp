// Dispatch of the six board operations to the backend in use.
#include "platform/board/Board.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::board {

std::shared_ptr<IBoardBackend> CreateSimulatedBackend(); // SimulatedBoard.cpp

namespace {
// Guards g_backend, which is read and replaced from any thread.
std::mutex g_backendMutex;
std::shared_ptr<IBoardBackend> g_backend;
} // namespace

std::shared_ptr<IBoardBackend> CreateBackendFromEnvironment()
{
    // Only the exact text "none" gives no board. An unset variable or any other value, "None"
    // included, gives the simulated instrument.
    const char* choice = std::getenv("KIVRA_BOARD");
    if (choice && std::strcmp(choice, "none") == 0)
        return std::make_shared<NoBoardBackend>();
    return CreateSimulatedBackend();
}

std::shared_ptr<IBoardBackend> CurrentBackend()
{
    std::lock_guard<std::mutex> lock(g_backendMutex);
    // Created on the first call, under the lock, so threads racing there build one backend only.
    if (!g_backend)
        g_backend = CreateBackendFromEnvironment();
    // A copy of the pointer is returned, so a call in progress keeps its backend alive even when
    // SetBackend replaces it.
    return g_backend;
}

// Holds no share of its own: the reference is to the object g_backend holds.
IBoardBackend& Backend() { return *CurrentBackend(); }

void SetBackend(std::shared_ptr<IBoardBackend> backend)
{
    std::lock_guard<std::mutex> lock(g_backendMutex);
    // Setting an empty pointer makes the next call choose again from the environment.
    g_backend = std::move(backend);
}

uint32_t QueryDeviceInfo(uint32_t deviceIndex, uint32_t* productId, uint32_t* nameSize, char* name,
                         uint32_t* dioBytes, uint32_t* counters)
{
    // Each operation takes its own share of the backend for the duration of the call.
    return CurrentBackend()->QueryDeviceInfo(deviceIndex, productId, nameSize, name, dioBytes, counters);
}

uint32_t DACSetBoardRange(uint32_t deviceIndex, uint32_t rangeCode)
{
    return CurrentBackend()->DACSetBoardRange(deviceIndex, rangeCode);
}

uint32_t DIO_Configure(uint32_t deviceIndex, uint8_t tristate, const void* outMask, const void* data)
{
    return CurrentBackend()->DIO_Configure(deviceIndex, tristate, outMask, data);
}

uint32_t DACDirect(uint32_t deviceIndex, uint16_t channel, uint16_t counts)
{
    return CurrentBackend()->DACDirect(deviceIndex, channel, counts);
}

uint32_t DIO_Write1(uint32_t deviceIndex, uint32_t bitIndex, uint8_t value)
{
    return CurrentBackend()->DIO_Write1(deviceIndex, bitIndex, value);
}

uint32_t GenericVendorRead(uint32_t deviceIndex, uint8_t request, uint16_t value, uint16_t index,
                           uint32_t* dataSize, void* data)
{
    return CurrentBackend()->GenericVendorRead(deviceIndex, request, value, index, dataSize, data);
}

} // namespace platform::board
