#pragma once

#include "engine/Geometry.h"

#include <cstdint>

namespace engine {

// One finger (or the mouse). Locations are window points in drawing units, origin bottom left.
// The timestamp (milliseconds of the frame loop's time, see TouchDispatcher::now) is that of the
// latest phase, so a handler can time a touch from its beginning to its end.
class Touch {
public:
    enum class DispatchMode { ALL_AT_ONCE, ONE_BY_ONE };

    Touch(int id, const Vec2& location, std::int64_t timestampMs = 0)
        : m_id(id), m_start(location), m_previous(location), m_location(location), m_startTime(timestampMs),
          m_time(timestampMs)
    {
    }

    int getID() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    Vec2 getDelta() const { return m_location - m_previous; }
    std::int64_t getTimestamp() const { return m_time; }
    std::int64_t getStartTimestamp() const { return m_startTime; }
    // The location in frame pixels, origin top left.
    Vec2 getLocationInView() const;

    void moveTo(const Vec2& location)
    {
        m_previous = m_location;
        m_location = location;
    }
    void moveTo(const Vec2& location, std::int64_t timestampMs)
    {
        moveTo(location);
        m_time = timestampMs;
    }

private:
    int m_id;
    Vec2 m_start;
    Vec2 m_previous;
    Vec2 m_location;
    std::int64_t m_startTime;
    std::int64_t m_time;
};

// What a handler is told besides the touch or key: which phase it is in.
class Event {
public:
    enum class Type { TOUCH_BEGAN, TOUCH_MOVED, TOUCH_ENDED, TOUCH_CANCELLED, KEY_RELEASED };
    explicit Event(Type type) : m_type(type) {}
    Type getType() const { return m_type; }

private:
    Type m_type;
};

// Key codes delivered to onKeyReleased. On the desktop Escape and the Android back key both give
// KEY_BACK.
enum KeyCode : int {
    KEY_BACK = 8,
};

}  // namespace engine
