// Text typed on the phone's keyboard: the page's hidden text field takes it (glue.js) and hands
// it to the edit box being edited.
#include "engine/Director.h"
#include "engine/TextInputTarget.h"

#include <emscripten.h>

namespace {

engine::TextInputTarget* editedBox()
{
    return engine::Director::getInstance()->getTextInputTarget();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void crib_text_insert(const char* utf8)
{
    if (engine::TextInputTarget* box = editedBox(); box != nullptr && utf8 != nullptr) {
        box->insertText(utf8);
    }
}

EMSCRIPTEN_KEEPALIVE void crib_text_delete()
{
    if (engine::TextInputTarget* box = editedBox()) {
        box->deleteBackward();
    }
}

EMSCRIPTEN_KEEPALIVE void crib_text_return()
{
    if (engine::TextInputTarget* box = editedBox()) {
        box->insertReturn();
    }
}

}
