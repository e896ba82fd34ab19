#pragma once

#include "net/RfbMessage.h"

#include <functional>
#include <string>

namespace engine {
class Label;
class MenuItemSprite;
}  // namespace engine

// What the friend's-table popups say, and the pieces they are made of.
namespace FriendTexts {

constexpr const char* kPlayFriend = "Play a friend";
constexpr const char* kJoinFriend = "Join a friend";
constexpr const char* kPlayComputerInstead = "Play the computer instead";
constexpr const char* kCancel = "Cancel";
constexpr const char* kJoin = "Join";
constexpr const char* kNewCode = "New code";
constexpr const char* kPlayAgain = "Play again";
constexpr const char* kLeave = "Leave";
constexpr const char* kCodeExpired = "The code has expired";
constexpr const char* kNoFriendTables = "This server cannot seat a friend";
constexpr const char* kFriendOffline = "The online server cannot be reached";

// The answer of the server to a code given, as the player reads it; empty for a seat.
std::string answerText(RfbJoinByCodeResult result, int waitSeconds);
// A code with a space between its characters, so that it reads aloud one by one.
std::string spaced(const std::string& code);
// Minutes and seconds, "9:05".
std::string clock(int seconds);
// Only the letters a code can have, upper-cased, and at most as many as a code has.
std::string codeOnly(const std::string& typed);

// Whole seconds counted down on the frame clock from a figure of the server's.
class Countdown {
public:
    void start(int seconds) { m_left = static_cast<float>(seconds); }
    void stop() { m_left = -1.0f; }
    bool running() const { return m_left >= 0.0f; }
    // Counts `dt` off; true when the whole seconds shown changed.
    bool tick(float dt);
    int shown() const;

private:
    float m_left = -1.0f;
};

// A button `width` wide with its text, red for the one that goes back; none if it cannot be made.
engine::MenuItemSprite* button(const std::string& text, float width, bool red, std::function<void()> pressed);
engine::Label* label(const std::string& text, float fontSize);

}  // namespace FriendTexts
