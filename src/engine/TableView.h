#pragma once

#include "engine/ScrollView.h"

#include <sys/types.h>
#include <vector>

namespace engine {

class TableView;

// One row (or column). Anchor (0, 0); the table places it and tells it its index.
class TableViewCell : public Node {
public:
    static TableViewCell* create();
    ssize_t getIdx() const { return m_idx; }
    void setIdx(ssize_t idx) { m_idx = idx; }
    // Forgets its index when it leaves the view.
    virtual void reset() { m_idx = -1; }
    std::string getDescription() const override { return "TableViewCell"; }

protected:
    TableViewCell() = default;

private:
    ssize_t m_idx = -1;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx);
    virtual Size cellSizeForTable(TableView*) { return Size::ZERO; }
    // A cell for the index (reused from dequeueCell or new), or none to leave the place empty.
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView*, TableViewCell*) {}
    virtual void tableCellUnhighlight(TableView*, TableViewCell*) {}
    virtual void tableCellWillRecycle(TableView*, TableViewCell*) {}
};

// A scroll view of cells from a data source. Only the cells in view exist as children; a cell
// that leaves the view is kept (with its children) for dequeueCell. Vertical tables put index 0
// at the top. A touch that begins on a cell highlights it; moving unhighlights it; ending
// without having moved unhighlights it and reports it touched.
class TableView : public ScrollView {
public:
    enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };

    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);
    virtual bool initWithViewSize(TableViewDataSource* dataSource, const Size& viewSize);

    void setDataSource(TableViewDataSource* source) { m_dataSource = source; }
    TableViewDataSource* getDataSource() const { return m_dataSource; }
    // Also the scroll delegate.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return m_tableDelegate; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return m_fillOrder; }

    // Asks the data source again for the count, the sizes and the cells in view.
    void reloadData();
    // A cell that left the view, or none.
    TableViewCell* dequeueCell();
    // The cell in view at the index, or none.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    void updateCellAtIndex(ssize_t idx);
    // Where the cell at the index sits in the container.
    Vec2 offsetFromIndex(ssize_t idx) const;
    size_t getNumberOfCellsInView() const { return m_cellsUsed.size(); }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;
    std::string getDescription() const override { return "TableView"; }

protected:
    TableView() = default;
    void onScrolled() override;

private:
    void updateContentSize();
    void layoutVisibleCells();
    void recycle(size_t usedIndex);
    Rect cellRectInContainer(ssize_t idx) const;
    TableViewCell* cellAtWorldPoint(const Vec2& worldPoint) const;

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    VerticalFillOrder m_fillOrder = VerticalFillOrder::TOP_DOWN;
    std::vector<float> m_offsets;
    std::vector<Size> m_sizes;
    std::vector<RefPtr<TableViewCell>> m_cellsUsed;
    std::vector<RefPtr<TableViewCell>> m_cellsFree;
    RefPtr<TableViewCell> m_touchedCell;
    bool m_loaded = false;
    bool m_inLayout = false;
};

}  // namespace engine
