#pragma once

#include "engine/EditBox.h"
#include "ui/Popup.h"

#include <string>
#include <vector>

namespace engine {
class ControlButton;
class Label;
class Scale9Sprite;
}  // namespace engine

// The settings screen, over the main menu: the online server's host and port (checked, and saved
// only when right), sound effects and music on or off, the music's volume, hints, the computer's
// level, the speed of the animations, and the player's name and picture. Every change is stored
// and takes effect at once. Done, the back key and Escape close it.
class SettingsPopup : public Popup, public engine::EditBoxDelegate {
public:
    // None when a part of it cannot be made.
    static SettingsPopup* create();

    bool init() override;
    void relayout() override;
    bool canAdsBeShown() override { return false; }
    // Leaving (Done, the back key, Escape) checks and saves a server address still being typed.
    void onExit() override;

    void editBoxEditingDidEnd(engine::EditBox* editBox) override;
    void editBoxReturn(engine::EditBox* editBox) override;

    std::string getDescription() const override { return "SettingsPopup"; }

    // Every row: its name and its control (a button, a box, or the volume's node).
    struct Row {
        engine::Label* name = nullptr;
        engine::Node* control = nullptr;
    };
    const std::vector<Row>& rows() const { return m_rows; }

    engine::Scale9Sprite* m_panel = nullptr;
    engine::Label* m_title = nullptr;
    engine::EditBox* m_hostBox = nullptr;
    engine::EditBox* m_portBox = nullptr;
    engine::ControlButton* m_soundButton = nullptr;
    engine::ControlButton* m_musicButton = nullptr;
    engine::ControlButton* m_quieterButton = nullptr;
    engine::ControlButton* m_louderButton = nullptr;
    engine::Label* m_volumeLabel = nullptr;
    engine::ControlButton* m_hintsButton = nullptr;
    engine::ControlButton* m_levelButton = nullptr;
    engine::ControlButton* m_speedButton = nullptr;
    engine::ControlButton* m_nameButton = nullptr;
    engine::ControlButton* m_pictureButton = nullptr;
    // What became of the server address last given: saved, or what is wrong with it.
    engine::Label* m_serverNote = nullptr;
    engine::ControlButton* m_doneButton = nullptr;

protected:
    SettingsPopup() = default;

private:
    engine::ControlButton* addButton(const std::string& title);
    engine::EditBox* addBox(const char* placeholder, const std::string& text, int maxLength);
    void addRow(const char* name, engine::Node* control);
    // The handler of every button.
    void pressed(engine::Ref* sender);
    // Saves the address in the boxes when it is right; says what is wrong otherwise.
    void checkServer();
    // Every button's text from the stored preferences.
    void showValues();

    std::vector<Row> m_rows;
    engine::Node* m_volume = nullptr;
};
