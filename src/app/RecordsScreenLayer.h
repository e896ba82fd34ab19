#pragma once

#include "display/FontSize.h"
#include "ui/VoLayer.h"

#include <string>

class AppRecords;
class ScreenNavigator;

namespace engine {
class Label;
class TableView;
class TableViewCell;
class MenuItemSprite;
class Sprite;
}  // namespace engine

// What the records' screens share: the table's background filling the window, the title at the
// top, the home button at the top left and the back key, both of which go back to the main menu.
// Each screen lays its own parts out in relayout(), for either shape of window.
class RecordsScreenLayer : public VoLayer {
public:
    bool init() override;
    // Places the shared parts, then the screen's own (layoutContent).
    void relayout();
    void onKeyReleased(int keyCode, engine::Event* event) override;
    // Back to the main menu, unless a screen goes back elsewhere.
    virtual void homeClicked(engine::Ref* sender);

    engine::Label* getTitleLabel() const { return m_title; }
    engine::MenuItemSprite* getHomeButton() const { return m_homeButton; }

protected:
    RecordsScreenLayer(ScreenNavigator* navigator, AppRecords* records, std::string title)
        : m_navigator(navigator), m_records(records), m_titleText(std::move(title))
    {
    }

    // The screen's own parts, below the title, in `area` (window units).
    virtual void layoutContent(const engine::Rect& area) = 0;
    // A label in the menu's font at `size`, added to `parent`.
    static engine::Label* addText(engine::Node* parent, const std::string& text, FontSize size);
    // A row of a list, emptied (a reused one) or new, of `size` on a band of `colour`.
    static engine::TableViewCell* rowCell(engine::TableView* table, const engine::Size& size, const engine::Color4F& colour);
    // The band of row `idx`: darker and lighter in turn.
    static engine::Color4F rowColour(ssize_t idx);

    // Not owned; the app's, which outlive the screen. Records may be none (nothing kept).
    ScreenNavigator* m_navigator;
    AppRecords* m_records;

private:
    std::string m_titleText;
    engine::Sprite* m_background = nullptr;
    engine::Label* m_title = nullptr;
    engine::MenuItemSprite* m_homeButton = nullptr;
};
