// What travels on a conversation's connection and the limits a peer meets: the frame's
// magic and kinds, the size caps, and how many conversations, advise loops and frames an
// instance takes on. docs/conversations.md describes the same for other programs.
#pragma once

#include "platform/Conversations.h"

#include <cstddef>
#include <cstdint>

namespace platform::wire {

constexpr uint32_t FRAME_MAGIC = 0x3143444B; // "KDC1" on the wire
// Frames a client sends.
constexpr uint8_t KIND_CONNECT = 1;
constexpr uint8_t KIND_EXECUTE = 2;
constexpr uint8_t KIND_POKE = 3;
constexpr uint8_t KIND_REQUEST = 4;
constexpr uint8_t KIND_ADVSTART = 5;
constexpr uint8_t KIND_ADVSTOP = 6;
// Frames a server sends.
constexpr uint8_t KIND_REPLY = 16;
constexpr uint8_t KIND_ADVDATA = 17;

// A service's socket file is named by this many hexadecimal digits of a hash of its name.
constexpr int HASH_LENGTH = 32;
// magic, kind, id, flags, two names, format, answer, data length: the rest is the data.
constexpr uint32_t MAX_FRAME_PAYLOAD = 4 + 1 + 4 + 1 + 2 * (2 + 2 * MAX_DDE_NAME_UNITS) + 4 + 4 + 4 + MAX_DDE_DATA_BYTES;
// Conversations an instance serves at once. When they are all taken, the one silent the
// longest makes room once it has sent nothing for ConversationTimeouts::idleMs;
// otherwise a new one is refused.
constexpr size_t MAX_SERVER_CONNECTIONS = 32;
// Advise loops of one conversation: one per item (without case) and format; a new one
// beyond these takes the place of the loop started longest ago.
constexpr size_t MAX_ADVISE_LOOPS = 64;
// Frames of one conversation handled before the instance's thread runs its other events;
// the rest follow at once after them.
constexpr int MAX_FRAMES_PER_PASS = 16;

} // namespace platform::wire
