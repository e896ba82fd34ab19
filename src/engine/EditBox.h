#pragma once

#include "engine/Control.h"
#include "engine/TextInputTarget.h"

#include <string>

namespace engine {

class EditBox;
class Label;
class Scale9Sprite;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

// A one-line text input on a nine-slice background, placed by its centre. A tap begins editing:
// typed characters, delete and return then come to it (see Director::setTextInputTarget), and a
// blinking cursor stands after the text. Text wider than the box shows its end. Characters past
// the maximum length are refused, and while the text is at the maximum the limit note (when one
// is set) shows under the box, so the refusal is never silent. Return tells the delegate, then
// ends editing. The text can be read and set at any time, also from inside editBoxTextChanged;
// setText does not call the delegate.
class EditBox : public Control, public TextInputTarget {
public:
    enum class KeyboardReturnType { DEFAULT = 0, DONE = 1, SEND = 2, SEARCH = 3, GO = 4 };
    enum class InputMode { ANY = 0, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    // The keyboard's capitals. The desktop keyboard types what it types, so these are kept for
    // the phone's keyboard; PASSWORD shows the text as dots.
    enum class InputFlag {
        PASSWORD = 0,
        SENSITIVE = 1,
        INITIAL_CAPS_WORD = 2,
        INITIAL_CAPS_SENTENCE = 3,
        INITIAL_CAPS_ALL_CHARACTERS = 4,
    };

    // None when the background is missing.
    static EditBox* create(const Size& size, Scale9Sprite* background);
    virtual bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background);

    void setText(const char* text);
    const char* getText() const { return m_text.c_str(); }
    // False (font unchanged) when the font cannot be loaded.
    bool setFont(const char* fontName, int fontSize);
    void setFontColor(const Color3B& color);
    const Color3B& getFontColor() const { return m_fontColor; }
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const { return m_placeholder.c_str(); }
    void setPlaceholderFontColor(const Color3B& color);
    const Color3B& getPlaceholderFontColor() const { return m_placeholderColor; }
    // In characters; 0 or less means no limit.
    void setMaxLength(int maxLength);
    int getMaxLength() const { return m_maxLength; }
    void setReturnType(KeyboardReturnType type) { m_returnType = type; }
    KeyboardReturnType getReturnType() const { return m_returnType; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return m_inputFlag; }
    void setInputMode(InputMode mode) { m_inputMode = mode; }
    InputMode getInputMode() const { return m_inputMode; }
    void setDelegate(EditBoxDelegate* delegate) { m_delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return m_delegate; }

    // Makes the box, its background and its text this size, placed by the same centre.
    void setBoxSize(const Size& size);

    void beginEditing();
    void endEditing();
    bool isEditing() const { return m_editing; }
    // What is drawn: the text (its end, when it is wider than the box), or the placeholder while
    // the text is empty.
    Label* getDisplayLabel() const { return m_label; }
    // Shown under the box while the text is as long as the maximum; empty: none.
    void setLimitNote(const char* text);
    Label* getLimitNote() const { return m_limitNote; }
    // The cursor after the text; shown, blinking, while editing.
    Node* getCursor() const { return m_cursor; }
    // Seconds the cursor stays on, and then off.
    static constexpr float kCursorBlink = 0.5f;

    // Blinks the cursor.
    void update(float dt) override;

    // TextInputTarget
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void insertReturn() override;
    void detachFromInput() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onExit() override;
    std::string getDescription() const override { return "EditBox"; }

protected:
    EditBox() = default;
    ~EditBox() override;

private:
    void refreshLabel();
    void textChanged();
    void placeCursor();

    Scale9Sprite* m_background = nullptr;
    Label* m_label = nullptr;
    std::string m_text;
    std::string m_placeholder;
    std::string m_fontName = "Helvetica";
    int m_fontSize = 20;
    Color3B m_fontColor = Color3B::WHITE;
    Color3B m_placeholderColor = Color3B::GRAY;
    int m_maxLength = 0;
    KeyboardReturnType m_returnType = KeyboardReturnType::DEFAULT;
    InputFlag m_inputFlag = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    InputMode m_inputMode = InputMode::SINGLE_LINE;
    EditBoxDelegate* m_delegate = nullptr;
    bool m_editing = false;
    bool m_tracking = false;
    Node* m_cursor = nullptr;
    float m_blink = 0.0f;
    Label* m_limitNote = nullptr;
};

}  // namespace engine
