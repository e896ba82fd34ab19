/*
 * Holds one line of UTF-8 text and mirrors it into a label, a cursor bar and a limit note. A touch
 * that starts and ends inside the box leads to beginEditing, which makes the box the director's
 * text input target. Typed input then changes m_text and passes through textChanged, which redraws
 * before telling the delegate. Editing stops in two steps: endEditing only clears the director's
 * target, while detachFromInput drops the editing state and reports the end. Setters redraw
 * through refreshLabel without calling the delegate.
 */
#include "engine/EditBox.h"

#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Touch.h"

namespace engine {

namespace {
bool isContinuation(char c)
{
    // UTF-8 bytes after the first of a character have the form 10xxxxxx. In "é" (C3 A9), C3 masks
    // to C0 and starts a character, while A9 masks to 80 and continues it.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t characterCount(const std::string& text)
{
    size_t n = 0;
    for (char c : text) {
        if (!isContinuation(c)) {
            ++n;
        }
    }
    return n;
}

constexpr float kPadding = 12.0f;
constexpr float kCursorWidth = 2.0f;

// The text without its first character (UTF-8 aware).
std::string withoutFirst(const std::string& text)
{
    size_t n = 1;
    while (n < text.size() && isContinuation(text[n])) {
        ++n;
    }
    // For empty text n is still 1, and substr(1) would throw, hence the min.
    return text.substr(std::min(n, text.size()));
}
}  // namespace

EditBox* EditBox::create(const Size& size, Scale9Sprite* background)
{
    auto* box = new EditBox();
    if (!box->initWithSizeAndBackgroundSprite(size, background)) {
        // A failed init gives up the creation reference here; on success the autorelease pool
        // takes it over.
        box->release();
        return nullptr;
    }
    box->autorelease();
    return box;
}

EditBox::~EditBox()
{
    Director* director = Director::getInstance();
    if (director->getTextInputTarget() == this) {
        // With no delegate, detachFromInput skips its callback and the RefPtr around it, which
        // must not retain a box already being destroyed.
        m_delegate = nullptr;
        director->setTextInputTarget(nullptr);
    }
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background)
{
    if (background == nullptr) {
        log("engine: an edit box needs a background");
        return false;
    }
    if (!Control::init()) {
        return false;
    }
    m_label = Label::create("", m_fontName, static_cast<float>(m_fontSize));
    if (m_label == nullptr) {
        return false;
    }
    setContentSize(size);
    m_background = background;
    m_background->setPreferredSize(size);
    m_background->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
    addChild(m_background, 0);
    m_label->setAnchorPoint(Vec2(0.0f, 0.5f));
    m_label->setPosition(Vec2(kPadding, size.height / 2.0f));
    addChild(m_label, 1);
    m_cursor = DrawNode::create();
    m_cursor->setVisible(false);
    addChild(m_cursor, 2);
    m_limitNote = Label::create("", m_fontName, static_cast<float>(m_fontSize) * 0.6f);
    if (m_limitNote == nullptr) {
        return false;
    }
    m_limitNote->setAnchorPoint(Vec2(0.5f, 1.0f));
    // Anchored by its top centre, the note hangs 2 units below the box's bottom edge.
    m_limitNote->setPosition(Vec2(size.width / 2.0f, -2.0f));
    m_limitNote->setColor(Color3B(255, 214, 120));
    m_limitNote->setVisible(false);
    addChild(m_limitNote, 1);
    refreshLabel();
    return true;
}

void EditBox::setBoxSize(const Size& size)
{
    setContentSize(size);
    m_background->setPreferredSize(size);
    m_background->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
    m_label->setPosition(Vec2(kPadding, size.height / 2.0f));
    m_limitNote->setPosition(Vec2(size.width / 2.0f, -2.0f));
    refreshLabel();
}

void EditBox::setMaxLength(int maxLength)
{
    // Text already longer than the new limit is kept; the limit stops only further typing.
    m_maxLength = maxLength;
    refreshLabel();
}

void EditBox::setLimitNote(const char* text)
{
    m_limitNote->setString(text != nullptr ? text : "");
    refreshLabel();
}

void EditBox::setText(const char* text)
{
    m_text = text != nullptr ? text : "";
    refreshLabel();
}

bool EditBox::setFont(const char* fontName, int fontSize)
{
    // The label tries the font first, so a failure returns before the stored name and size change.
    if (fontName == nullptr || !m_label->setFont(fontName, static_cast<float>(fontSize))) {
        return false;
    }
    m_limitNote->setFont(fontName, static_cast<float>(fontSize) * 0.6f);
    m_fontName = fontName;
    m_fontSize = fontSize;
    refreshLabel();
    return true;
}

void EditBox::setFontColor(const Color3B& color)
{
    m_fontColor = color;
    refreshLabel();
}

void EditBox::setPlaceHolder(const char* text)
{
    m_placeholder = text != nullptr ? text : "";
    refreshLabel();
}

void EditBox::setPlaceholderFontColor(const Color3B& color)
{
    m_placeholderColor = color;
    refreshLabel();
}

void EditBox::setInputFlag(InputFlag flag)
{
    m_inputFlag = flag;
    refreshLabel();
}

void EditBox::refreshLabel()
{
    if (m_label == nullptr) {
        return;
    }
    // Counts characters, not bytes, and uses >= because setText may store more than the limit.
    const bool full = m_maxLength > 0 && characterCount(m_text) >= static_cast<size_t>(m_maxLength);
    if (m_limitNote != nullptr) {
        m_limitNote->setVisible(full && !m_limitNote->getString().empty());
    }
    if (m_text.empty()) {
        m_label->setString(m_placeholder);
        m_label->setColor(m_placeholderColor);
        placeCursor();
        return;
    }
    // One asterisk per character: "é1" is three bytes but shows two.
    std::string shown = m_inputFlag == InputFlag::PASSWORD ? std::string(characterCount(m_text), '*') : m_text;
    // The end of a long text, where the typing happens, stays in the box.
    const float room = getContentSize().width - 2.0f * kPadding - kCursorWidth;
    // The label must hold the string before its width can be measured. A box 200 wide leaves 200 -
    // 24 - 2 = 174 units, and leading characters are dropped until the rest fits or nothing is
    // left. m_text itself stays whole.
    m_label->setString(shown);
    while (m_label->getContentSize().width > room && !shown.empty()) {
        shown = withoutFirst(shown);
        m_label->setString(shown);
    }
    m_label->setColor(m_fontColor);
    placeCursor();
}

void EditBox::placeCursor()
{
    if (m_cursor == nullptr) {
        return;
    }
    auto* bar = static_cast<DrawNode*>(m_cursor);
    bar->clear();
    const float height = static_cast<float>(m_fontSize);
    // Empty text puts the cursor at the left padding, before the placeholder. Otherwise, a label
    // 50 wide gives 12 + 50 + 1 = 63.
    const float x = m_text.empty() ? kPadding : kPadding + m_label->getContentSize().width + 1.0f;
    const float y = getContentSize().height / 2.0f;
    bar->drawSolidRect(Vec2(x, y - height / 2.0f), Vec2(x + kCursorWidth, y + height / 2.0f),
                       Color4F(m_fontColor.r / 255.0f, m_fontColor.g / 255.0f, m_fontColor.b / 255.0f, 1.0f));
}

void EditBox::update(float dt)
{
    if (!m_editing) {
        return;
    }
    m_blink += dt;
    if (m_blink >= 2.0f * kCursorBlink) {
        // Subtracting the period keeps the remainder, so the blink does not drift: 0.98 + 0.05
        // becomes 0.03, not 0.
        m_blink -= 2.0f * kCursorBlink;
    }
    m_cursor->setVisible(m_blink < kCursorBlink);
}

void EditBox::beginEditing()
{
    if (m_editing) {
        return;
    }
    // Keeps the box alive to the end of the method even if the delegate drops its last other
    // reference.
    RefPtr<Ref> keep(this);
    Director::getInstance()->setTextInputTarget(this);
    m_editing = true;
    m_blink = 0.0f;
    m_cursor->setVisible(true);
    scheduleUpdate();
    if (m_delegate != nullptr) {
        m_delegate->editBoxEditingDidBegin(this);
    }
}

void EditBox::endEditing()
{
    // The target is checked too, so a box that has lost the input does not take it from the one
    // that now has it.
    if (m_editing && Director::getInstance()->getTextInputTarget() == this) {
        Director::getInstance()->setTextInputTarget(nullptr);
    }
}

void EditBox::detachFromInput()
{
    if (!m_editing) {
        return;
    }
    // Cleared before the delegate hears of it, so a callback that calls endEditing finds nothing
    // to do and one that calls beginEditing can start afresh.
    m_editing = false;
    m_cursor->setVisible(false);
    unscheduleUpdate();
    if (m_delegate != nullptr) {
        RefPtr<Ref> keep(this);
        m_delegate->editBoxEditingDidEnd(this);
    }
}

void EditBox::textChanged()
{
    refreshLabel();
    if (m_delegate != nullptr) {
        RefPtr<Ref> keep(this);
        // The delegate gets a copy, because it may call setText and change m_text while still
        // reading its argument.
        std::string text = m_text;
        m_delegate->editBoxTextChanged(this, text);
    }
}

void EditBox::insertText(const std::string& utf8)
{
    if (!m_editing || utf8.empty()) {
        return;
    }
    std::string accepted;
    size_t count = characterCount(m_text);
    // Takes whole characters, skipping line breaks and stopping at the limit. With a limit of 5
    // and "abc" in the box, "d\nefg" adds "de": the break is not counted, and "f" ends the loop.
    for (size_t i = 0; i < utf8.size();) {
        size_t n = 1;
        while (i + n < utf8.size() && isContinuation(utf8[i + n])) {
            ++n;
        }
        if (utf8[i] == '\n' || utf8[i] == '\r') {
            i += n;
            continue;
        }
        if (m_maxLength > 0 && count >= static_cast<size_t>(m_maxLength)) {
            break;
        }
        accepted += utf8.substr(i, n);
        ++count;
        i += n;
    }
    // When nothing was accepted the text is unchanged, so the delegate is not called.
    if (accepted.empty()) {
        return;
    }
    m_text += accepted;
    textChanged();
}

void EditBox::deleteBackward()
{
    if (!m_editing || m_text.empty()) {
        return;
    }
    // Steps back to the first byte of the last character, so none is cut in half: in "aé" (61 C3
    // A9) end moves from 2 to 1, leaving "a".
    size_t end = m_text.size() - 1;
    while (end > 0 && isContinuation(m_text[end])) {
        --end;
    }
    m_text.erase(end);
    textChanged();
}

void EditBox::insertReturn()
{
    if (!m_editing) {
        return;
    }
    // The delegate may let go of the box while handling return, yet endEditing still reads its
    // members afterwards.
    RefPtr<Ref> keep(this);
    if (m_delegate != nullptr) {
        m_delegate->editBoxReturn(this);
    }
    endEditing();
}

bool EditBox::onTouchBegan(Touch* touch, Event*)
{
    if (!isEnabled() || !isTouchInside(touch)) {
        // A tap elsewhere puts the keyboard away.
        endEditing();
        return false;
    }
    m_tracking = true;
    return true;
}

void EditBox::onTouchEnded(Touch* touch, Event*)
{
    if (!m_tracking) {
        return;
    }
    // Lifting outside the box ends the tracking without starting to edit.
    m_tracking = false;
    if (isTouchInside(touch)) {
        beginEditing();
    }
}

void EditBox::onExit()
{
    // Gives up the input before leaving the scene, so the director does not go on sending keys to
    // a box no longer shown.
    endEditing();
    m_tracking = false;
    Control::onExit();
}

}  // namespace engine
