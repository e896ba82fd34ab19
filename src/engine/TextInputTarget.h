#pragma once

#include <string>

namespace engine {

// What receives typed text: the edit box being edited (see Director::setTextInputTarget).
class TextInputTarget {
public:
    virtual ~TextInputTarget() = default;
    virtual void insertText(const std::string& utf8) = 0;
    virtual void deleteBackward() = 0;
    virtual void insertReturn() = 0;
    // Editing ends without a return (another box or a tap elsewhere took over).
    virtual void detachFromInput() = 0;
};

}  // namespace engine
