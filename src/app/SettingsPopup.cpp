/*
 * Builds the settings form and keeps it in step with the stored preferences. init makes the
 * widgets and pairs each control with a name in m_rows, showValues writes the stored values into
 * the texts, and relayout places the rows by index from SettingsLayout. A button press goes
 * through pressed, which stores the change, applies it, and then refreshes texts and layout. The
 * server boxes take another path: the end of an edit runs checkServer, which stores host and port
 * together or not at all.
 */
#include "app/SettingsPopup.h"

#include "app/EditUserNamePopup.h"
#include "app/PreferenceEffects.h"
#include "app/SelectProfilePicPopup.h"
#include "app/ServerAddressCheck.h"
#include "app/SettingsLayout.h"
#include "display/GameConfig.h"
#include "display/UserPreferences.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/Scale9Sprite.h"
#include "model/BotLevel.h"
#include "ui/PopupManager.h"
#include "ui/VoUI.h"

namespace {

const char* const kFont = "fonts/arial.ttf";
constexpr engine::Color3B kSavedColour{190, 235, 170};
constexpr engine::Color3B kProblemColour{255, 120, 100};
constexpr int kVolumeStep = 10;

std::string onOff(bool on)
{
    return on ? "On" : "Off";
}

// A level that is neither "normal" nor "master" reads as Expert, which agrees with pressed, where
// an unreadable level counts as EXPERT.
std::string levelText(const std::string& level)
{
    return level == "normal" ? "Normal" : level == "master" ? "Master" : "Expert";
}

std::string speedText(const std::string& speed)
{
    return speed == "slow" ? "Slow" : speed == "fast" ? "Fast" : "Normal";
}

// The order is slow, normal, fast and back to slow; a value that is none of these also goes to
// slow.
std::string nextSpeed(const std::string& speed)
{
    return speed == "slow" ? "normal" : speed == "normal" ? "fast" : "slow";
}

// The text is set on the title label directly, so the button has to be told to lay itself out
// again for the new text.
void setButtonText(engine::ControlButton* button, const std::string& text)
{
    button->getTitleLabel()->setString(text);
    button->needsLayout();
}

}  // namespace

SettingsPopup* SettingsPopup::create()
{
    return finishCreate(new SettingsPopup());
}

bool SettingsPopup::init()
{
    // Both flags are set ahead of Popup::init, so that the base finds them already settled while
    // it builds its own parts.
    hasBackground = false;
    hasCloseAndTitle = false;
    if (!Popup::init()) {
        return false;
    }
    GameConfig* config = GameConfig::Ins();
    // The small panel's frame and title line, stretched between its corners.
    m_panel = engine::Scale9Sprite::create("popup/background_small.png", engine::Rect(40.0f, 70.0f, 360.0f, 190.0f));
    m_title = engine::Label::create("Settings", config->getFontName("GROBOLD"), config->getAbsoluteFontSize(FONTSIZE_LARGE));
    m_serverNote = engine::Label::create(" ", "Helvetica", config->getAbsoluteFontSize(FONTSIZE_SMALL));
    // Checked here because the shadow and the addChild calls below use these parts at once.
    if (m_panel == nullptr || m_title == nullptr || m_serverNote == nullptr) {
        return false;
    }
    addChild(m_panel);
    m_title->enableShadow(engine::Size(-5.0f, -5.0f), 0.5f, 0.7f);
    addChild(m_title);
    addChild(m_serverNote);

    UserPreferences* preferences = UserPreferences::getInstance();
    const int port = preferences->getRemoteServerPort();
    m_hostBox = addBox("none: this device only", preferences->getRemoteServerHost(), 253);
    // A stored port of 0 or less counts as none and leaves the box empty, so the placeholder shows
    // instead. Five characters are enough for the highest port, 65535.
    m_portBox = addBox("5002", port > 0 ? std::to_string(port) : "", 5);
    m_soundButton = addButton(" ");
    m_musicButton = addButton(" ");
    m_quieterButton = addButton("-");
    m_louderButton = addButton("+");
    m_volumeLabel = engine::Label::create(" ", kFont, config->getAbsoluteFontSize(FONTSIZE_MEDIUM));
    m_hintsButton = addButton(" ");
    m_levelButton = addButton(" ");
    m_speedButton = addButton(" ");
    m_nameButton = addButton(" ");
    m_pictureButton = addButton("Change ProfilePic");
    m_doneButton = addButton("Done");
    // addButton and addBox return null on failure and leave the check to this one place.
    // showValues, relayout and onExit use these pointers without testing them, so a new widget
    // belongs in this condition too.
    if (m_hostBox == nullptr || m_portBox == nullptr || m_soundButton == nullptr || m_musicButton == nullptr ||
        m_quieterButton == nullptr || m_louderButton == nullptr || m_volumeLabel == nullptr || m_hintsButton == nullptr ||
        m_levelButton == nullptr || m_speedButton == nullptr || m_nameButton == nullptr || m_pictureButton == nullptr ||
        m_doneButton == nullptr) {
        return false;
    }
    // The volume: quieter, the figure, louder, side by side in one control.
    m_volume = engine::Node::create();
    // addButton has already made the two buttons children of the popup, so they must leave it
    // before they can join m_volume. The label has been added nowhere yet.
    for (engine::Node* part : {static_cast<engine::Node*>(m_quieterButton), static_cast<engine::Node*>(m_volumeLabel),
                               static_cast<engine::Node*>(m_louderButton)}) {
        part->removeFromParent();
        m_volume->addChild(part);
    }
    addChild(m_volume);

    // The order of these calls is the order on the screen: relayout gives the row at index i the
    // layout's place i, and the number of rows is what the layout is worked out from.
    addRow("Online server", m_hostBox);
    addRow("Port", m_portBox);
    addRow("Sound effects", m_soundButton);
    addRow("Music", m_musicButton);
    addRow("Music volume", m_volume);
    addRow("Hints", m_hintsButton);
    addRow("Computer", m_levelButton);
    addRow("Animations", m_speedButton);
    addRow("Name", m_nameButton);
    addRow("Picture", m_pictureButton);
    // Texts come before layout, because relayout fits labels and buttons to the text they hold at
    // that moment.
    showValues();
    relayout();
    return true;
}

// Makes a button that reports to pressed when a touch is released inside it, and adds it to the
// popup. Since the handler is shared, a new button also needs its own branch in pressed.
engine::ControlButton* SettingsPopup::addButton(const std::string& title)
{
    engine::ControlButton* button = VoUI::getButtonWithText(title.c_str(), kFont, FONTSIZE_MEDIUM);
    if (button != nullptr) {
        button->addTargetWithActionForControlEvents(this, &SettingsPopup::pressed, engine::Control::EventType::TOUCH_UP_INSIDE);
        addChild(button);
    }
    return button;
}

// Makes a text field with this popup as its delegate, which is how the end of an edit reaches
// checkServer. The size given here is only a start; relayout sets the real one. Null comes back
// when either the image or the box cannot be made.
engine::EditBox* SettingsPopup::addBox(const char* placeholder, const std::string& text, int maxLength)
{
    // The field's rounded ends and rim stay as drawn; only its middle stretches.
    engine::Scale9Sprite* image = engine::Scale9Sprite::create("popup/textinput_bg.png", engine::Rect(14.0f, 14.0f, 272.0f, 28.0f));
    engine::EditBox* box = image != nullptr ? engine::EditBox::create(engine::Size(300.0f, 56.0f), image) : nullptr;
    if (box == nullptr) {
        return nullptr;
    }
    box->setFont(kFont, 24);
    box->setFontColor(EditUserNamePopup::kTypedColour);
    box->setPlaceHolder(placeholder);
    box->setPlaceholderFontColor(EditUserNamePopup::kPlaceholderColour);
    box->setMaxLength(maxLength);
    box->setText(text.c_str());
    box->setReturnType(engine::EditBox::KeyboardReturnType::DONE);
    box->setDelegate(this);
    addChild(box);
    return box;
}

// Makes the name label and records the pair. The control is only pointed to, so the caller must
// already have added it to a parent.
void SettingsPopup::addRow(const char* name, engine::Node* control)
{
    GameConfig* config = GameConfig::Ins();
    engine::Label* label = engine::Label::create(name, kFont, config->getAbsoluteFontSize(FONTSIZE_MEDIUM));
    if (label == nullptr) {
        return;
    }
    // Anchored at the middle of its left edge, because the layout gives a name's left edge and
    // centre height.
    label->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    addChild(label);
    m_rows.push_back({label, control});
}

// Places and fits everything for the current window size. It also has to run after a text changes,
// as pressed and checkServer do, since a longer text may need a different fit.
void SettingsPopup::relayout()
{
    Popup::relayout();
    const engine::Size win = GameConfig::Ins()->m_winSize;
    const SettingsLayout layout = SettingsLayout::forArea(win, static_cast<int>(m_rows.size()));
    m_panel->setPreferredSize(layout.panel.size);
    m_panel->setPosition(layout.panel.getMidX(), layout.panel.getMidY());
    m_title->setPosition(layout.title);
    VoUI::fitLabel(m_title, layout.panel.size.width * 0.8f, 60.0f);
    const engine::Size control = layout.controlSize;
    // Both lengths are tested, so neither list is read past its end if they differ.
    for (std::size_t i = 0; i < m_rows.size() && i < layout.rows.size(); ++i) {
        const SettingsLayout::Row& place = layout.rows[i];
        m_rows[i].name->setPosition(place.nameLeft, place.nameCentreY);
        VoUI::fitLabel(m_rows[i].name, place.nameWidth, layout.nameHeight);
        engine::Node* node = m_rows[i].control;
        node->setPosition(place.control);
        // The volume's node is neither a button nor a box, so the loop only positions it; its
        // parts are sized below.
        if (auto* button = dynamic_cast<engine::ControlButton*>(node)) {
            VoUI::fitButton(button, control);
        } else if (auto* box = dynamic_cast<engine::EditBox*>(node)) {
            box->setBoxSize(control);
        }
    }
    // The volume's three parts share its control's width: a square button at each end.
    const engine::Size square(control.height, control.height);
    // The loop put this node at the centre of its control's place, so it is anchored at its
    // middle, while its parts are placed from its lower left corner.
    m_volume->setContentSize(control);
    m_volume->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    VoUI::fitButton(m_quieterButton, square);
    VoUI::fitButton(m_louderButton, square);
    m_quieterButton->setPosition(square.width / 2.0f, control.height / 2.0f);
    m_louderButton->setPosition(control.width - square.width / 2.0f, control.height / 2.0f);
    m_volumeLabel->setPosition(control.width / 2.0f, control.height / 2.0f);
    // The label gets what the two square buttons leave, less 8 units of air. In a control of 300 x
    // 50 that is 300 - 100 - 8 = 192 units.
    VoUI::fitLabel(m_volumeLabel, control.width - 2.0f * square.width - 8.0f, control.height);

    m_serverNote->setPosition(layout.note);
    VoUI::fitLabel(m_serverNote, layout.noteWidth, 40.0f);
    m_doneButton->setPosition(layout.done);
    VoUI::fitButton(m_doneButton, layout.doneSize);
}

// Reads everything from the preferences, never from the widgets. The host and port boxes are left
// alone, so text still being typed there is not overwritten.
void SettingsPopup::showValues()
{
    UserPreferences* preferences = UserPreferences::getInstance();
    setButtonText(m_soundButton, onOff(preferences->getSoundEffectsOn()));
    setButtonText(m_musicButton, onOff(preferences->getMusicOn()));
    m_volumeLabel->setString(std::to_string(preferences->getMusicVolume()) + " %");
    setButtonText(m_hintsButton, onOff(preferences->getHintsOn()));
    setButtonText(m_levelButton, levelText(preferences->getComputerLevel()));
    setButtonText(m_speedButton, speedText(preferences->getAnimationSpeed()));
    const std::string name = preferences->getUserName();
    setButtonText(m_nameButton, name.empty() ? "Change Name" : name);
}

// Finds the button by comparing pointers. The branches that change a preference fall through to
// the common ending; Done, name and picture return early because they have changed none
// themselves.
void SettingsPopup::pressed(engine::Ref* sender)
{
    UserPreferences* preferences = UserPreferences::getInstance();
    if (sender == m_doneButton) {
        close();
        return;
    }
    if (sender == m_soundButton) {
        preferences->setSoundEffectsOn(!preferences->getSoundEffectsOn());
    } else if (sender == m_musicButton) {
        preferences->setMusicOn(!preferences->getMusicOn());
    } else if (sender == m_quieterButton) {
        // The step starts from the stored figure, so 70 becomes 60, and showValues then shows
        // whatever the preferences kept.
        preferences->setMusicVolume(preferences->getMusicVolume() - kVolumeStep);
    } else if (sender == m_louderButton) {
        preferences->setMusicVolume(preferences->getMusicVolume() + kVolumeStep);
    } else if (sender == m_hintsButton) {
        preferences->setHintsOn(!preferences->getHintsOn());
    } else if (sender == m_levelButton) {
        // The stored name is turned into a BotLevel to find its successor; a name that cannot be
        // read counts as EXPERT, the level the button shows for it.
        const BotLevel next = nextBotLevel(botLevelFromName(preferences->getComputerLevel()).value_or(BotLevel::EXPERT));
        preferences->setComputerLevel(botLevelName(next));
    } else if (sender == m_speedButton) {
        preferences->setAnimationSpeed(nextSpeed(preferences->getAnimationSpeed()));
    } else if (sender == m_nameButton) {
        EditUserNamePopup* popup = EditUserNamePopup::create();
        if (popup != nullptr) {
            // The callback holds a counted reference, so this popup still exists when the name is
            // given, even if it has been closed by then. The new name may be longer, hence the
            // relayout.
            engine::RefPtr<SettingsPopup> keep(this);
            popup->setOnNamed([keep] { keep->showValues(); keep->relayout(); });
        }
        PopupManager::getInstance()->addPopup(popup);
        return;
    } else if (sender == m_pictureButton) {
        PopupManager::getInstance()->addPopup(SelectProfilePicPopup::create());
        return;
    }
    // Applied only after the preference is stored, because the effects are worked out from the
    // preferences object.
    PreferenceEffects::apply(*preferences);
    showValues();
    relayout();
}

// Judges both boxes at every call, whichever was edited, because they are saved as a pair: a good
// host beside a bad port saves nothing. When both are wrong, the host's problem is the one shown.
void SettingsPopup::checkServer()
{
    const std::string host = m_hostBox->getText();
    const std::string problem = ServerAddressCheck::hostProblem(host);
    const std::optional<int> port = ServerAddressCheck::port(m_portBox->getText());
    if (!problem.empty() || !port) {
        m_serverNote->setString(!problem.empty() ? problem : ServerAddressCheck::kBadPort);
        m_serverNote->setColor(kProblemColour);
    } else {
        // The port can be read here because a missing one went to the branch above.
        UserPreferences::getInstance()->setRemoteServer(host, *port);
        m_serverNote->setString(host.empty() ? "Saved: every game is played on this device"
                                             : "Saved: online games go to " + host + " port " + std::to_string(*port));
        m_serverNote->setColor(kSavedColour);
    }
    // The note's length has changed, so it must be fitted to its width again.
    relayout();
}

void SettingsPopup::editBoxEditingDidEnd(engine::EditBox*)
{
    checkServer();
}

// Nothing to do on the return key: the check hangs on the end of editing instead.
void SettingsPopup::editBoxReturn(engine::EditBox*) {}

// Ends an edit in progress while the popup is still the boxes' delegate, so that the address goes
// through checkServer before the base class leaves the screen.
void SettingsPopup::onExit()
{
    for (engine::EditBox* box : {m_hostBox, m_portBox}) {
        if (box->isEditing()) {
            box->endEditing();
        }
    }
    Popup::onExit();
}
