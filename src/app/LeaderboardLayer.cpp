/*
 * Shows the server's rating list with the player's own standing above it. init makes a
 * LeaderboardFetch, update moves it on each frame, and showAnswer turns its final status into text
 * exactly once. The table's rows are read straight from the fetch's answer, so the fetch has to
 * live as long as the table does. Until an answer is there the table counts no rows and the status
 * label speaks for the screen.
 */
#include "app/LeaderboardLayer.h"

#include "app/AppRecords.h"
#include "display/GameConfig.h"
#include "engine/Label.h"
#include "app/PlayerIdentity.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "util/Clock.h"

LeaderboardLayer* LeaderboardLayer::create(ScreenNavigator* navigator, AppRecords* records)
{
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    return create(navigator, records, settings->getStringForKey("remoteServerHost"),
                  settings->getIntegerForKey("remoteServerPort", ServerConnection::kDefaultPort),
                  PlayerIdentity::prover(engine::FileUtils::getInstance()->getWritablePath()));
}

LeaderboardLayer* LeaderboardLayer::create(ScreenNavigator* navigator, AppRecords* records, const std::string& host,
                                           int port, ServerConnection::KeyProver prover)
{
    return finishCreate(new LeaderboardLayer(navigator, records, host, port, std::move(prover)));
}

// The two escaped bytes are the plus-minus sign in UTF-8.
std::string LeaderboardLayer::ratingText(const RfbLeaderboardEntry& entry)
{
    return std::to_string(entry.rating) + " \xC2\xB1" + std::to_string(entry.deviation);
}

std::string LeaderboardLayer::gamesText(const RfbLeaderboardEntry& entry)
{
    return std::to_string(entry.wins) + " of " + std::to_string(entry.games) + " won";
}

std::string LeaderboardLayer::rowText(const RfbLeaderboardEntry& entry)
{
    return std::to_string(entry.rank) + ".   " + entry.name + "   " + ratingText(entry) + "   " + gamesText(entry);
}

bool LeaderboardLayer::init()
{
    if (!RecordsScreenLayer::init()) {
        return false;
    }
    m_status = addText(this, kAskingText, FONTSIZE_MEDIUM);
    m_own = addText(this, " ", FONTSIZE_MEDIUM);
    m_table = engine::TableView::create(this, engine::Size(100.0f, 100.0f));
    if (m_status == nullptr || m_own == nullptr || m_table == nullptr) {
        return false;
    }
    m_table->setDelegate(this);
    addChild(m_table, 1);
    // The prover is moved out of the layer here, so it serves for this one fetch.
    m_fetch = std::make_unique<LeaderboardFetch>(m_host, m_port, std::move(m_prover));
    scheduleUpdate();
    relayout();
    // A fetch with no server to ask has already ended in its constructor; this shows it at once
    // instead of a frame later.
    showAnswer();
    return true;
}

void LeaderboardLayer::update(float dt)
{
    // Once the fetch has ended both calls return at once, so the update can stay scheduled.
    m_fetch->update(dt);
    showAnswer();
}

// m_shown keeps this to one run per screen. Without it each later frame would add the same rating
// to the records again and lay the screen out anew.
void LeaderboardLayer::showAnswer()
{
    if (m_shown || m_fetch->status() == LeaderboardFetch::Status::Asking) {
        return;
    }
    m_shown = true;
    if (m_fetch->status() == LeaderboardFetch::Status::NotAvailable) {
        m_status->setString(kNotAvailableText);
        return;
    }
    const RfbLeaderboardMsg& board = m_fetch->answer();
    // The status label sits in the middle of the list, so it is blanked when there are rows to
    // show.
    m_status->setString(board.entries.empty() ? "Nobody is rated on this server yet" : " ");
    const RfbLeaderboardEntry& own = board.own;
    // Rank 0 means the server gave the player no rank; no rating is then recorded.
    if (own.rank > 0) {
        m_own->setString("You: rank " + std::to_string(own.rank) + ", " + ratingText(own) + ", " + gamesText(own));
        if (m_records != nullptr) {
            m_records->addRating({Clock::now(), static_cast<double>(own.rating)});
        }
    } else {
        m_own->setString("You are not ranked yet: play people online");
    }
    // The own line's height changed with its text.
    relayout();
}

void LeaderboardLayer::layoutContent(const engine::Rect& area)
{
    const float rowHeight = 1.9f * GameConfig::Ins()->getAbsoluteFontSize(FONTSIZE_SMALL);
    // The width comes first, since the height read next is that of the text laid out in this
    // width.
    m_own->setDimensions(area.size.width, 0.0f);
    const float ownHeight = 1.3f * m_own->getContentSize().height;
    m_own->setPosition(area.getMidX(), area.getMaxY() - ownHeight / 2.0f);
    m_rowSize = engine::Size(area.size.width, rowHeight);
    m_table->setViewSize(engine::Size(area.size.width, area.size.height - ownHeight));
    m_table->setPosition(area.origin);
    // This is also what brings the rows in after an answer: the table then asks for their number
    // again and no longer gets 0.
    m_table->reloadData();
    m_status->setPosition(area.getMidX(), area.getMidY());
}

engine::Size LeaderboardLayer::tableCellSizeForIndex(engine::TableView*, ssize_t)
{
    return m_rowSize;
}

// The null test covers a count asked for before init has made the fetch.
ssize_t LeaderboardLayer::numberOfCellsInTableView(engine::TableView*)
{
    return m_fetch && m_fetch->status() == LeaderboardFetch::Status::Answered
               ? static_cast<ssize_t>(m_fetch->answer().entries.size())
               : 0;
}

engine::TableViewCell* LeaderboardLayer::tableCellAtIndex(engine::TableView* table, ssize_t idx)
{
    if (idx < 0 || idx >= numberOfCellsInTableView(table)) {
        return nullptr;
    }
    const RfbLeaderboardEntry& entry = m_fetch->answer().entries[static_cast<std::size_t>(idx)];
    // The player's own row stands out.
    const bool mine = m_fetch->answer().own.rank == entry.rank && entry.rank > 0;
    // The own row is matched by rank, not by name. An unranked player has rank 0, which the second
    // condition keeps from matching an entry with rank 0.
    engine::TableViewCell* cell = rowCell(table, m_rowSize, mine ? engine::Color4F(0.9f, 0.7f, 0.1f, 0.45f) : rowColour(idx));
    // Rank, name, rating, games: each in a column of its own, closer together upright.
    const bool portrait = GameConfig::Ins()->isPortrait();
    const std::pair<std::string, float> columns[] = {
        {std::to_string(entry.rank) + ".", 0.02f},
        {entry.name, portrait ? 0.1f : 0.12f},
        {ratingText(entry), portrait ? 0.36f : 0.46f},
        {gamesText(entry), portrait ? 0.66f : 0.7f},
    };
    // Each share is the column's left edge as a part of the row's width: with a row 500 wide, the
    // rating starts at 230, or at 180 upright.
    for (const auto& [text, share] : columns) {
        engine::Label* label = addText(cell, text, FONTSIZE_SMALL);
        if (label != nullptr) {
            label->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
            label->setPosition(share * m_rowSize.width, m_rowSize.height / 2.0f);
        }
    }
    return cell;
}
