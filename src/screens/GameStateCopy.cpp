/*
 * Encodes the state into a fresh zeroed buffer and parses it back; a positive parse result means
 * success.
 */
#include "screens/GameStateCopy.h"

#include "net/RfbProtocol.h"

#include <vector>

bool GameStateCopy::copy(const RFBGameStateClass& from, RFBGameStateClass& to)
{
    std::vector<char> buffer(rfbMaxMessageSize);
    from.getInBuff(buffer.data(), rfbMaxMessageSize);
    return to.parseFromBuff(buffer.data(), rfbMaxMessageSize) > 0;
}
