// SendChunk: the base of the send queue's pieces.
#include "session/send_chunk.h"

namespace zk {

SendChunk::~SendChunk() = default;

} // namespace zk
