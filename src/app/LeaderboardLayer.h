#pragma once

#include "app/LeaderboardFetch.h"
#include "app/RecordsScreenLayer.h"
#include "engine/TableView.h"

#include <memory>

// "Leaderboard": the online server's 100 best players by rating and the player's own rank, asked
// for when the screen opens ("Asking the server…" meanwhile). A server that cannot answer shows
// "Not available on this server". A rank the server gives is kept in the app's records, for the
// rating chart.
class LeaderboardLayer : public RecordsScreenLayer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr const char* kAskingText = "Asking the server...";
    static constexpr const char* kNotAvailableText = "Not available on this server";

    // Asks the online server of the stored settings "remoteServerHost" and "remoteServerPort", as
    // the player of the key in the app's data folder.
    static LeaderboardLayer* create(ScreenNavigator* navigator, AppRecords* records);
    // Asks the given server, with the given key (none: unnamed).
    static LeaderboardLayer* create(ScreenNavigator* navigator, AppRecords* records, const std::string& host, int port,
                                    ServerConnection::KeyProver prover);

    bool init() override;
    void update(float dt) override;

    // An entry in words, as its row shows it in columns ("1.   Name   1734 ±50   12 of 20 won").
    static std::string rowText(const RfbLeaderboardEntry& entry);
    // "1734 ±50", "12 of 20 won".
    static std::string ratingText(const RfbLeaderboardEntry& entry);
    static std::string gamesText(const RfbLeaderboardEntry& entry);

    LeaderboardFetch::Status getStatus() const { return m_fetch->status(); }
    engine::Label* getStatusLabel() const { return m_status; }
    engine::Label* getOwnLabel() const { return m_own; }
    engine::TableView* getTableView() const { return m_table; }

    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}
    void tableCellTouched(engine::TableView*, engine::TableViewCell*) override {}
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    std::string getDescription() const override { return "LeaderboardLayer"; }

protected:
    LeaderboardLayer(ScreenNavigator* navigator, AppRecords* records, std::string host, int port,
                     ServerConnection::KeyProver prover)
        : RecordsScreenLayer(navigator, records, "Leaderboard"), m_host(std::move(host)), m_port(port),
          m_prover(std::move(prover))
    {
    }
    void layoutContent(const engine::Rect& area) override;

private:
    void showAnswer();

    std::string m_host;
    int m_port;
    // Handed to the fetch when the screen is made.
    ServerConnection::KeyProver m_prover;
    std::unique_ptr<LeaderboardFetch> m_fetch;
    bool m_shown = false;
    engine::Label* m_status = nullptr;
    engine::Label* m_own = nullptr;
    engine::TableView* m_table = nullptr;
    engine::Size m_rowSize;
};
