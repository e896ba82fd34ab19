// What the page's own tests read of the app: where the things a player taps are drawn, the stage
// the table shows and how many frames were stepped and drawn. The tests tap through the browser
// like a player; this only tells them where. Read-only, from the page's console too.
#include "app/AppRecords.h"
#include "app/MainMenuLayer.h"
#include "app/SceneManager.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "screens/CardLayer.h"
#include "screens/CardSprite.h"
#include "screens/HUDLayer.h"
#include "screens/ScoreBoardLayer.h"
#include "ui/GenericTextPopup.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Shown on screen: running, and it and every ancestor visible.
bool shown(const engine::Node* node)
{
    if (!node->isRunning()) {
        return false;
    }
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// One tap target: its kind, a name, and its content's rectangle in frame pixels (origin top left).
void target(std::string& out, const char* kind, const std::string& name, const engine::Node* node, bool flag)
{
    engine::Director* director = engine::Director::getInstance();
    const engine::Size& size = node->getContentSize();
    const engine::Vec2 a = director->convertToPixels(node->convertToWorldSpace(engine::Vec2(0.0f, 0.0f)));
    const engine::Vec2 b = director->convertToPixels(node->convertToWorldSpace(engine::Vec2(size.width, size.height)));
    char rect[160];
    std::snprintf(rect, sizeof rect, "\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f,\"flag\":%s", std::min(a.x, b.x),
                  std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y), flag ? "true" : "false");
    if (out.back() != '[') {
        out += ',';
    }
    out += std::string("{\"kind\":\"") + kind + "\",\"name\":" + quoted(name) + "," + rect + "}";
}

// A card already chosen for the crib: a second tap would take it back, so it is no card to tap.
bool chosen(const CardSprite* card)
{
    const CardLayer* table = SceneManager::getInst()->m_cardLayer;
    if (table == nullptr) {
        return false;
    }
    const std::vector<int>& cards = table->getChosenCards();
    return std::find(cards.begin(), cards.end(), card->getCardId()) != cards.end();
}

void walk(std::string& out, engine::Node* node, const HUDLayer* hud)
{
    if (!shown(node)) {
        return;
    }
    if (auto* card = dynamic_cast<CardSprite*>(node)) {
        target(out, "card", std::to_string(card->getTag()), card, card->isHighLighted() && !chosen(card));
    } else if (auto* box = dynamic_cast<engine::EditBox*>(node)) {
        target(out, "edit", box->getText(), box, engine::Director::getInstance()->getTextInputTarget() == box);
    } else if (auto* button = dynamic_cast<engine::ControlButton*>(node)) {
        const engine::Label* title = button->getTitleLabel();
        target(out, "button", title != nullptr ? title->getString() : "", button, button->isEnabled());
    } else if (auto* item = dynamic_cast<engine::MenuItem*>(node)) {
        const bool ok = hud != nullptr && item == hud->getOkButton();
        const auto* popup = dynamic_cast<const GenericTextPopup*>(item->getParent() != nullptr ? item->getParent()->getParent() : nullptr);
        const bool endOk = popup != nullptr && popup->getTag() == ScoreBoardLayer::kEndPopupTag && item == popup->okButton;
        std::string name = ok ? "ok" : endOk ? "end-ok" : std::to_string(item->getTag());
        if (!ok && !endOk) {
            for (const engine::Node* child : item->getChildren()) {
                if (const auto* label = dynamic_cast<const engine::Label*>(child)) {
                    name = label->getString();
                    break;
                }
            }
        }
        target(out, "item", name, item, item->isEnabled());
    }
    for (engine::Node* child : node->getChildren()) {
        walk(out, child, hud);
    }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* crib_probe()
{
    static std::string out;
    engine::Director* director = engine::Director::getInstance();
    const SceneManager* scenes = SceneManager::getInst();
    const HUDLayer* hud = scenes->m_hudLayer;
    const engine::Renderer* view = director->getRenderer();
    // The games and deals the app's records hold, and the screen on show (its top layer's kind).
    AppRecords* records = scenes->getRecords();
    const std::pair<long long, long long> kept = records != nullptr ? records->counts() : std::pair<long long, long long>();
    std::string screen;
    if (engine::Scene* scene = director->getRunningScene(); scene != nullptr && !scene->getChildren().empty()) {
        screen = scene->getChildren().front()->getDescription();
    }
    char head[384];
    std::snprintf(head, sizeof head,
                  "{\"frame\":[%d,%d],\"table\":%s,\"stage\":%d,\"frames\":%lu,\"drawn\":%lu,\"kept\":[%lld,%lld],"
                  "\"screen\":\"%s\",",
                  view != nullptr ? view->getPixelsWide() : 0, view != nullptr ? view->getPixelsHigh() : 0, scenes->m_cardLayer != nullptr ? "true" : "false",
                  hud != nullptr ? static_cast<int>(hud->getShownStage()) : -1, director->getTotalFrames(),
                  director->getDrawnFrames(), kept.first, kept.second, screen.c_str());
    out = head;
    // What the table says of its deals' checks: the mark, or the warning once one failed.
    std::string deal;
    if (hud != nullptr) {
        HUDLayer* table = scenes->m_hudLayer;
        const engine::Label* warning = table->getDealCheckWarning().getWarning();
        const engine::Label* mark = table->getDealCheckMark().getMark();
        deal = warning != nullptr && warning->isVisible() ? warning->getString()
               : mark != nullptr && mark->isVisible()     ? mark->getString()
                                                          : "";
    }
    out += "\"deal\":" + quoted(deal) + ",\"targets\":[";
    if (engine::Scene* scene = director->getRunningScene()) {
        walk(out, scene, hud);
    }
    out += "]}";
    return out.c_str();
}
