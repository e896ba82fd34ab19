/*
 * Supplies the wording, the countdown and the labels and buttons of the friend's-table popups. The
 * text functions keep no state: they turn a server result, a code or a number of seconds into what
 * the player reads, and typed text into a code. Countdown keeps its remaining time as a float,
 * with a negative value meaning stopped. Buttons take their text from label, so both share one
 * font.
 */
#include "screens/FriendTexts.h"

#include "display/GameConfig.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "net/RfbProtocol.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace FriendTexts {

std::string answerText(RfbJoinByCodeResult result, int waitSeconds)
{
    switch (result) {
    case RfbJoinByCodeResult::Joined:
        return "";
    case RfbJoinByCodeResult::Wrong:
        return "Wrong code";
    case RfbJoinByCodeResult::Expired:
        return "That code has expired";
    case RfbJoinByCodeResult::Used:
        return "That code was already used";
    case RfbJoinByCodeResult::TooManyTries:
        return "Too many tries: wait " + std::to_string(waitSeconds) + " s";
    case RfbJoinByCodeResult::NotFromHere:
        return "You sit at a table already";
    }
    // Reached only by a value outside the named results.
    return "Wrong code";
}

std::string spaced(const std::string& code)
{
    std::string out;
    for (char c : code) {
        if (!out.empty()) {
            out += ' ';
        }
        out += c;
    }
    return out;
}

std::string clock(int seconds)
{
    // 545 seconds give "9:05"; a stopped countdown's -1 becomes "0:00".
    seconds = std::max(seconds, 0);
    const int s = seconds % 60;
    return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

std::string codeOnly(const std::string& typed)
{
    std::string code;
    for (char c : typed) {
        // std::toupper is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the cast.
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // strchr also finds the string's terminator, so a zero character has to be ruled out
        // first. Characters outside the alphabet are skipped without using up any of the code's
        // length.
        if (upper != '\0' && std::strchr(rfbFriendCodeAlphabet, upper) != nullptr &&
            code.size() < static_cast<std::size_t>(rfbFriendCodeLength)) {
            code += upper;
        }
    }
    return code;
}

bool Countdown::tick(float dt)
{
    if (!running()) {
        return false;
    }
    const int before = shown();
    // Stops at zero, because a value below it would mean stopped. From 90, a frame of 0.016 s
    // leaves 89.984, still shown as 90; true comes once 89 or less is left.
    m_left = std::max(m_left - dt, 0.0f);
    return shown() != before;
}

int Countdown::shown() const
{
    // Rounded up, so 0.2 s left still shows 1, and 0 appears only when the time is used up.
    return static_cast<int>(std::ceil(m_left));
}

engine::Label* label(const std::string& text, float fontSize)
{
    return engine::Label::create(text, GameConfig::Ins()->getFontName("GROBOLD"), fontSize);
}

engine::MenuItemSprite* button(const std::string& text, float width, bool red, std::function<void()> pressed)
{
    const char* image = red ? "popup/button_bg_small_red.png" : "popup/button_bg_small.png";
    engine::MenuItemImage* item =
        engine::MenuItemImage::create(image, image, [pressed = std::move(pressed)](engine::Ref*) { pressed(); });
    engine::Label* title = label(text, GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_SMALL));
    if (item == nullptr || title == nullptr) {
        return nullptr;
    }
    // The button's image is stretched to the width; its text is not, and a text too long for it
    // is drawn smaller, never past its ends.
    const engine::Size made = item->getContentSize();
    const float stretch = made.width > 0.0f ? width / made.width : 1.0f;
    item->setScaleX(stretch);
    const float room = width * 0.9f;
    const float textWidth = title->getContentSize().width;
    const float fit = textWidth > room && textWidth > 0.0f ? room / textWidth : 1.0f;
    // The title is a child of the stretched item, so its x scale divides that stretch out. An
    // image 200 wide on a button of 300 has stretch 1.5 and room 270; a text 360 wide gets fit
    // 0.75 and x scale 0.5, and is drawn 360 × 0.5 × 1.5 = 270 wide.
    title->setScaleX(fit / stretch);
    title->setScaleY(fit);
    title->setPosition(made.width / 2.0f, made.height / 2.0f);
    item->addChild(title);
    return item;
}

}  // namespace FriendTexts
