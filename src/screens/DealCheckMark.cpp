#include "screens/DealCheckMark.h"

#include "display/GameConfig.h"
#include "engine/Label.h"

#include <cstdio>

namespace {

// Drawn above everything else of the score board.
constexpr int kOnTop = 50;

} // namespace

bool DealCheckMark::attach(engine::Node* layer)
{
    const GameConfig* config = GameConfig::Ins();
    m_mark = engine::Label::create(" ", "HelveticaNeue-Bold", config->getAbsoluteFontSize(FONTSIZE_TINY));
    m_warning = engine::Label::create(" ", "HelveticaNeue-Bold", config->getAbsoluteFontSize(FONTSIZE_LARGE));
    if (m_mark == nullptr || m_warning == nullptr || layer == nullptr) {
        return false;
    }
    m_mark->setColor(engine::Color3B(150, 230, 150));
    m_mark->setVisible(false);
    m_warning->setColor(engine::Color3B(255, 60, 40));
    m_warning->setVisible(false);
    layer->addChild(m_mark, kOnTop);
    layer->addChild(m_warning, kOnTop);
    return true;
}

void DealCheckMark::place(float boardCentreX, float boardBottomY, float boardWidth)
{
    const engine::Size win = GameConfig::Ins()->m_winSize;
    m_boardWidth = boardWidth;
    if (m_mark != nullptr) {
        m_mark->setPosition(engine::Vec2(boardCentreX + 0.35f * boardWidth,
                                         boardBottomY - 0.6f * m_mark->getContentSize().height));
    }
    if (m_warning != nullptr) {
        m_warning->setDimensions(0.8f * win.width, 0.0f);
        m_warning->setPosition(engine::Vec2(0.5f * win.width, 0.6f * win.height));
    }
}

void DealCheckMark::show(const GameView& view)
{
    if (m_mark == nullptr || m_warning == nullptr) {
        return;
    }
    if (view.lastDealCheck && view.lastDealCheck->passed) {
        char text[64];
        std::snprintf(text, sizeof text, kMarkFormat, view.lastDealCheck->dealNumber);
        m_mark->setString(text);
        m_mark->setVisible(true);
    }
    if (view.failedDeal) {
        m_warning->setString("WARNING: deal " + std::to_string(view.failedDeal->dealNumber) +
                             " failed its check: " + view.failedDeal->problem +
                             ". The server did not deal the cards it committed to.");
        m_warning->setVisible(true);
    }
}
