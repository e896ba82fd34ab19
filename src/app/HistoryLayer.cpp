/*
 * Lists the latest kept games as table rows and opens a replay over the list when one is tapped.
 * init reads the games once into m_games; from then on the table's callbacks answer from that
 * vector, so a row's index is also the game's index in it. rowParts puts a game into words for
 * both the rows and rowText. m_replay is null unless a replay is open, and openReplay, the back
 * key and layoutContent each go by it.
 */
#include "app/HistoryLayer.h"

#include "app/ReplayLayer.h"
#include "display/GameConfig.h"
#include "engine/Label.h"
#include "engine/Touch.h"

#include <ctime>

namespace {

// Local time, year first. The text is 16 characters for a four-digit year, so the 32-byte buffer
// leaves room to spare.
std::string when(std::time_t at)
{
    std::tm local{};
    localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

}  // namespace

HistoryLayer* HistoryLayer::create(ScreenNavigator* navigator, AppRecords* records)
{
    return finishCreate(new HistoryLayer(navigator, records, "History"));
}

std::string HistoryLayer::rowText(const AppGame& game)
{
    const std::array<std::string, 3> parts = rowParts(game);
    return parts[0] + "   " + parts[1] + "   " + parts[2];
}

// Scores are told from the player's side, whichever seat that was. With mySeat 1 and scores {40,
// 52} in an unfinished game, me is 1 and other is 0, and the result reads "Left at 52-40". mySeat
// has to be 0 or 1, since it indexes both scores and names. A skunk is named only for a finished
// game.
std::array<std::string, 3> HistoryLayer::rowParts(const AppGame& game)
{
    const auto me = static_cast<std::size_t>(game.mySeat);
    const auto other = 1 - me;
    const GameRecord& g = game.game;
    std::string result;
    if (!game.finished()) {
        result = "Left at " + std::to_string(g.scores[me]) + "-" + std::to_string(g.scores[other]);
    } else {
        result = std::string(game.won() ? "Won " : "Lost ") + std::to_string(g.scores[me]) + "-" +
                 std::to_string(g.scores[other]);
        const GameRecord::Skunk skunk = g.skunk();
        if (skunk != GameRecord::Skunk::None) {
            result += skunk == GameRecord::Skunk::Double ? ", double skunk" : ", skunk";
        }
    }
    return {when(g.started), "vs " + g.names[other] + (game.online ? " (online)" : ""), result};
}

bool HistoryLayer::init()
{
    if (!RecordsScreenLayer::init()) {
        return false;
    }
    // Without records the list stays empty and the screen shows its empty text instead.
    if (m_records != nullptr) {
        m_games = m_records->recentGames(kGames);
    }
    m_empty = addText(this, "No games yet: every game you play is kept here", FONTSIZE_MEDIUM);
    // The size is a placeholder; layoutContent gives the table its real one.
    m_table = engine::TableView::create(this, engine::Size(100.0f, 100.0f));
    if (m_empty == nullptr || m_table == nullptr) {
        return false;
    }
    m_empty->setVisible(m_games.empty());
    m_table->setDelegate(this);
    addChild(m_table, 1);
    // Comes after the label and the table are made, because layoutContent uses both without a null
    // check.
    relayout();
    return true;
}

void HistoryLayer::layoutContent(const engine::Rect& area)
{
    // Upright, a row takes two lines: when and against whom, then how it ended.
    const float rowHeight = (GameConfig::Ins()->isPortrait() ? 3.2f : 2.2f) * GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_SMALL);
    // Set before reloadData, as the table gets its cell size from this field. With a small font of
    // 20 a row is 64 high upright and 44 otherwise.
    m_rowSize = engine::Size(area.size.width, rowHeight);
    m_table->setViewSize(area.size);
    m_table->setPosition(area.origin);
    m_table->reloadData();
    m_empty->setPosition(area.getMidX(), area.getMidY());
    // An open replay covers this screen, so it has to follow the same change of size.
    if (m_replay != nullptr) {
        m_replay->relayout();
    }
}

engine::Size HistoryLayer::tableCellSizeForIndex(engine::TableView*, ssize_t)
{
    return m_rowSize;
}

ssize_t HistoryLayer::numberOfCellsInTableView(engine::TableView*)
{
    return static_cast<ssize_t>(m_games.size());
}

engine::TableViewCell* HistoryLayer::tableCellAtIndex(engine::TableView* table, ssize_t idx)
{
    if (idx < 0 || idx >= static_cast<ssize_t>(m_games.size())) {
        return nullptr;
    }
    engine::TableViewCell* cell = rowCell(table, m_rowSize, rowColour(idx));
    const std::array<std::string, 3> parts = rowParts(m_games[static_cast<std::size_t>(idx)]);
    const bool portrait = GameConfig::Ins()->isPortrait();
    const float w = m_rowSize.width;
    const float h = m_rowSize.height;
    // Where each part stands: in columns side by side, or upright the result below the rest.
    const engine::Vec2 places[] = {
        engine::Vec2(0.02f * w, portrait ? 0.72f * h : 0.5f * h),
        engine::Vec2(portrait ? 0.5f * w : 0.3f * w, portrait ? 0.72f * h : 0.5f * h),
        engine::Vec2(portrait ? 0.02f * w : 0.62f * w, portrait ? 0.28f * h : 0.5f * h),
    };
    // The parts and their places go by the same index. Upright with w 400 and h 64, the time
    // stands at x 8 and the opponent at x 200, both at y 46.08, with the result at x 8, y 17.92.
    // Otherwise, with w 800 and h 44, the three stand at x 16, 240 and 496, all at y 22. The
    // anchor makes each place the left end of its text, at mid height.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        engine::Label* text = addText(cell, parts[i], FONTSIZE_SMALL);
        if (text != nullptr) {
            text->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
            text->setPosition(places[i]);
        }
    }
    return cell;
}

void HistoryLayer::tableCellTouched(engine::TableView*, engine::TableViewCell* cell)
{
    // A negative index is turned away before the cast, which would make a huge row number of it.
    if (cell != nullptr && cell->getIdx() >= 0) {
        openReplay(static_cast<std::size_t>(cell->getIdx()));
    }
}

ReplayLayer* HistoryLayer::openReplay(std::size_t row)
{
    if (row >= m_games.size() || m_replay != nullptr) {
        return nullptr;
    }
    // The deals are loaded into a copy, for the tapped game alone, so the games in m_games stay as
    // they were read.
    AppGame game = m_games[row];
    if (m_records != nullptr) {
        game.deals = m_records->dealsOf(game.id);
    }
    m_replay = ReplayLayer::create(m_navigator, game, [this] { closeReplay(); });
    // The list is hidden only once the replay exists; if none could be made, it stays in view and
    // usable.
    if (m_replay != nullptr) {
        // This screen hears the back key for both.
        m_replay->setKeyboardEnabled(false);
        addChild(m_replay, 10);
        m_table->setVisible(false);
    }
    return m_replay;
}

void HistoryLayer::onKeyReleased(int keyCode, engine::Event* event)
{
    if (m_replay != nullptr && keyCode == engine::KEY_BACK) {
        closeReplay();
        return;
    }
    RecordsScreenLayer::onKeyReleased(keyCode, event);
}

// Reached from the back key and from the replay's own callback, so it may find nothing open.
// Clearing the pointer is what lets openReplay open another game.
void HistoryLayer::closeReplay()
{
    if (m_replay == nullptr) {
        return;
    }
    m_replay->removeFromParent();
    m_replay = nullptr;
    m_table->setVisible(true);
}
