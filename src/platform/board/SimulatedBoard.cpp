// The simulated instrument behind the board operations (a placeholder until the model
// is built: it answers the probe and reads zeros).
#include "platform/board/Board.h"

#include <cstring>

namespace platform::board {

namespace {
class PlaceholderSimulation final : public IBoardBackend {
public:
    uint32_t QueryDeviceInfo(uint32_t, uint32_t* productId, uint32_t* nameSize, char* name, uint32_t*,
                             uint32_t*) override
    {
        if (productId)
            *productId = 0x8060;
        if (name && nameSize && *nameSize > 0) {
            std::strncpy(name, "Simulated", *nameSize - 1);
            name[*nameSize - 1] = '\0';
        }
        return ERROR_SUCCESS;
    }
    uint32_t DACSetBoardRange(uint32_t, uint32_t) override { return ERROR_SUCCESS; }
    uint32_t DIO_Configure(uint32_t, uint8_t, const void*, const void*) override { return ERROR_SUCCESS; }
    uint32_t DACDirect(uint32_t, uint16_t, uint16_t) override { return ERROR_SUCCESS; }
    uint32_t DIO_Write1(uint32_t, uint32_t, uint8_t) override { return ERROR_SUCCESS; }
    uint32_t GenericVendorRead(uint32_t, uint8_t, uint16_t, uint16_t, uint32_t* dataSize, void* data) override
    {
        if (data && dataSize)
            std::memset(data, 0, *dataSize);
        return ERROR_SUCCESS;
    }
};
} // namespace

std::shared_ptr<IBoardBackend> CreateSimulatedBackend() { return std::make_shared<PlaceholderSimulation>(); }

} // namespace platform::board
