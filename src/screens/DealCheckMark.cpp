#include "screens/DealCheckMark.h"

#include "display/GameConfig.h"
#include "engine/Label.h"
#include "engine/Layer.h"

#include <cstdio>

namespace {

// Above everything else of its layer.
constexpr int kOnTop = 50;

} // namespace

bool DealCheckMark::attach(engine::Node* layer)
{
    m_mark = engine::Label::create(" ", "HelveticaNeue-Bold", GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_TINY));
    if (m_mark == nullptr || layer == nullptr) {
        return false;
    }
    m_mark->setColor(engine::Color3B(170, 240, 170));
    m_mark->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    m_mark->setVisible(false);
    layer->addChild(m_mark, kOnTop);
    return true;
}

void DealCheckMark::place(float left, float y)
{
    if (m_mark != nullptr) {
        m_mark->setPosition(engine::Vec2(left, y));
    }
}

void DealCheckMark::show(const GameView& view)
{
    if (m_mark == nullptr) {
        return;
    }
    // A failed deal is the warning's; the mark speaks only while every deal judged has passed.
    const bool shown = view.lastDealCheck && view.lastDealCheck->passed && !view.failedDeal;
    if (shown) {
        char text[64];
        std::snprintf(text, sizeof text, kMarkFormat, view.lastDealCheck->dealNumber);
        m_mark->setString(text);
    }
    m_mark->setVisible(shown);
}

bool DealCheckWarning::attach(engine::Node* layer)
{
    m_warning = engine::Label::create(" ", "HelveticaNeue-Bold", GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_LARGE));
    m_band = engine::LayerColor::create(engine::Color4B(40, 0, 0, 215));
    if (m_warning == nullptr || m_band == nullptr || layer == nullptr) {
        return false;
    }
    m_warning->setColor(engine::Color3B(255, 90, 70));
    m_warning->setVisible(false);
    m_band->setVisible(false);
    layer->addChild(m_band, kOnTop);
    layer->addChild(m_warning, kOnTop);
    return true;
}

void DealCheckWarning::place()
{
    if (m_warning == nullptr) {
        return;
    }
    const engine::Size win = GameConfig::Ins()->m_winSize;
    m_warning->setDimensions(0.86f * win.width, 0.0f);
    m_warning->setPosition(engine::Vec2(0.5f * win.width, 0.6f * win.height));
    const float height = m_warning->getContentSize().height + 0.04f * win.height;
    m_band->setContentSize(engine::Size(win.width, height));
    m_band->setPosition(engine::Vec2(0.0f, 0.6f * win.height - 0.5f * height));
}

void DealCheckWarning::show(const GameView& view)
{
    if (m_warning == nullptr || !view.failedDeal) {
        return;
    }
    m_warning->setString("WARNING: deal " + std::to_string(view.failedDeal->dealNumber) + " failed its check: " +
                         view.failedDeal->problem + ". This server did not deal the cards it committed to.");
    m_warning->setVisible(true);
    m_band->setVisible(true);
    place();
}
