/*
 * Drives MessageFraming::next() over a blocking-style source, appending to one buffer until a
 * message is complete, dropped or rejected. It asks only for the bytes each step names, so the
 * following message stays unread in the source.
 */
#include "net/MessageReader.h"

FrameCut MessageReader::readOne(FrameReceiver receiver, ByteSource& source, char* buffer, bool extension)
{
    source.readExact(buffer, 1);
    const MessageFrame* frame = MessageFraming::frameFor(receiver, static_cast<unsigned char>(buffer[0]), extension);
    if (frame == nullptr) {
        return {FrameCut::UnknownType, 1, nullptr};
    }
    int have = 1;
    for (;;) {
        FrameStep step = MessageFraming::next(receiver, buffer, have, extension);
        switch (step.action) {
        // A message with a payload usually takes two such reads, the rest of the header and then
        // the payload, before Complete.
        case FrameStep::ReadMore:
            source.readExact(buffer + have, step.count);
            have += step.count;
            break;
        case FrameStep::Complete:
            return {FrameCut::Message, step.count, frame};
        case FrameStep::Discard:
            source.readExact(buffer + have, step.count);
            return {FrameCut::Dropped, have + step.count, frame};
        case FrameStep::BadLength:
            return {FrameCut::BadLength, have, frame};
        case FrameStep::UnknownType:
            return {FrameCut::UnknownType, have, nullptr};
        }
    }
}
