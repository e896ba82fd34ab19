#include "ui/ActivityIndicator.h"

#include "display/GameConfig.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Label.h"
#include "ui/PopupManager.h"
#include "ui/VoSprite.h"

#include <cmath>

namespace {

// The indicator on screen. Held, so that it stays valid to hide even after its scene has gone.
engine::RefPtr<ActivityIndicator>& onScreen()
{
    static auto* indicator = new engine::RefPtr<ActivityIndicator>();
    return *indicator;
}

}  // namespace

void ActivityIndicator::show(const char* text)
{
    hide();
    ActivityIndicator* indicator = create(text);
    if (indicator == nullptr) {
        return;
    }
    PopupManager::getInstance()->addPopup(indicator);
    onScreen() = indicator;
    indicator->startSpin();
}

void ActivityIndicator::hide()
{
    engine::RefPtr<ActivityIndicator>& indicator = onScreen();
    if (!indicator) {
        return;
    }
    engine::RefPtr<ActivityIndicator> old = std::move(indicator);
    PopupManager::getInstance()->removePopup(old.get());
}

ActivityIndicator* ActivityIndicator::current()
{
    return onScreen().get();
}

ActivityIndicator* ActivityIndicator::create(const char* text)
{
    ActivityIndicator* indicator = new ActivityIndicator();
    if (!indicator->initWithText(text)) {
        indicator->release();
        return nullptr;
    }
    indicator->autorelease();
    return indicator;
}

bool ActivityIndicator::initWithText(const char* text)
{
    hasBackground = false;
    hasCloseAndTitle = false;
    if (!Popup::init()) {
        return false;
    }
    GameConfig* config = GameConfig::Ins();
    engine::Label* label = engine::Label::create(text, "Helvetica", config->getAbsoluteFontSize(FONTSIZE_MEDIUM));
    spinner = VoSprite::create("misc/activity_indicator.png");
    if (label == nullptr || spinner == nullptr) {
        return false;
    }
    addChild(label);
    statusLabel = label;
    addChild(spinner);
    relayout();

    // The sign has twelve spokes, so it turns a spoke at a time, a turn every five seconds: the
    // table is drawn a dozen times per turn instead of at the display's rate while it waits.
    constexpr int kSpokes = 12;
    spinAction = engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(5.0f / kSpokes), engine::CallFuncN::create([](engine::Node* node) {
            node->setRotation(std::fmod(node->getRotation() + 360.0f / kSpokes, 360.0f));
        })));
    return true;
}

void ActivityIndicator::startSpin()
{
    if (spinner != nullptr && spinAction) {
        spinner->runAction(spinAction.get());
    }
}

void ActivityIndicator::stopSpin()
{
    if (spinner != nullptr && spinAction) {
        spinner->stopAction(spinAction.get());
    }
}

void ActivityIndicator::setStatusText(const char* text)
{
    if (statusLabel != nullptr && text != nullptr) {
        statusLabel->setString(text);
        fitText();
    }
}

void ActivityIndicator::relayout()
{
    Popup::relayout();
    const engine::Size size = getContentSize();
    statusLabel->setPosition(size.width / 2.0f, size.height / 2.0f);
    spinner->setPosition(size.width / 2.0f, size.height / 2.0f + spinner->getContentSize().height);
    fitText();
}

void ActivityIndicator::fitText()
{
    // A line wider than the window (a phone held upright) wraps inside it instead.
    const float widest = kTextShare * getContentSize().width;
    statusLabel->setDimensions(0.0f, 0.0f);
    if (statusLabel->getContentSize().width > widest) {
        statusLabel->setDimensions(widest, 0.0f);
    }
}
