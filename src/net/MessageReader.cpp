#include "net/MessageReader.h"

#include "util/ServerLog.h"

#include <string>

MessageReader::Result MessageReader::readOne(FrameReceiver receiver, ByteSource& source, char* buffer,
                                             const char* logPrefix, bool extension)
{
    source.readExact(buffer, 1);
    const MessageFrame* frame = MessageFraming::frameFor(receiver, static_cast<unsigned char>(buffer[0]), extension);
    if (frame == nullptr) {
        return {Result::UnknownType, 1, nullptr};
    }
    if (logPrefix != nullptr) {
        ServerLog::log(LOGLEVEL_DEBUG, std::string(logPrefix) + frame->name + " start");
    }
    int have = 1;
    for (;;) {
        FrameStep step = MessageFraming::next(receiver, buffer, have, extension);
        switch (step.action) {
        case FrameStep::ReadMore:
            source.readExact(buffer + have, step.count);
            have += step.count;
            break;
        case FrameStep::Complete:
            return {Result::Message, step.count, frame};
        case FrameStep::Discard:
            source.readExact(buffer + have, step.count);
            return {Result::Dropped, have + step.count, frame};
        case FrameStep::BadLength:
            return {Result::BadLength, have, frame};
        case FrameStep::UnknownType:
            return {Result::UnknownType, have, nullptr};
        }
    }
}
