/*
 * Shows a long list while keeping only the cells that overlap the view in the container.
 * reloadData reads the count and sizes from the data source and turns them into running offsets;
 * layoutVisibleCells then recycles cells that left the view and asks the source for those that
 * entered. Scrolling returns to that layout through onScrolled. Cells wait in m_cellsFree after
 * recycling, where the source can fetch them with dequeueCell. A touch that ends before it becomes
 * a drag is reported as a tap on its cell.
 */
#include "engine/TableView.h"

#include "engine/Touch.h"

#include <algorithm>

namespace engine {

TableViewCell* TableViewCell::create()
{
    return finishCreate(new TableViewCell());
}

Size TableViewDataSource::tableCellSizeForIndex(TableView* table, ssize_t)
{
    // Gives all cells one size unless a data source overrides this.
    return cellSizeForTable(table);
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize)
{
    auto* table = new TableView();
    if (!table->initWithViewSize(dataSource, viewSize)) {
        table->release();
        return nullptr;
    }
    table->autorelease();
    return table;
}

bool TableView::initWithViewSize(TableViewDataSource* dataSource, const Size& viewSize)
{
    if (!ScrollView::initWithViewSize(viewSize, nullptr)) {
        return false;
    }
    m_dataSource = dataSource;
    setDirection(Direction::VERTICAL);
    return true;
}

void TableView::setDelegate(TableViewDelegate* delegate)
{
    // This class sends cell events through its own pointer, while ScrollView sends scroll events
    // through the base one.
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(VerticalFillOrder order)
{
    if (m_fillOrder != order) {
        m_fillOrder = order;
        // A new order moves the cells already placed; before the first load there are none.
        if (m_loaded) {
            reloadData();
        }
    }
}

void TableView::recycle(size_t usedIndex)
{
    // This reference keeps the cell alive once it is erased from the used list and taken off its
    // parent.
    RefPtr<TableViewCell> cell = m_cellsUsed[usedIndex];
    m_cellsUsed.erase(m_cellsUsed.begin() + static_cast<long>(usedIndex));
    // The delegate hears of it before the reset and removal, while the cell is still as it was
    // shown.
    if (m_tableDelegate != nullptr) {
        m_tableDelegate->tableCellWillRecycle(this, cell.get());
    }
    // Otherwise the end of the touch would report a tap on a cell that may by then show another
    // row.
    if (m_touchedCell.get() == cell.get()) {
        m_touchedCell.reset();
    }
    cell->reset();
    cell->removeFromParentAndCleanup(true);
    m_cellsFree.push_back(cell);
}

void TableView::reloadData()
{
    while (!m_cellsUsed.empty()) {
        recycle(m_cellsUsed.size() - 1);
    }
    updateContentSize();
    if (!m_loaded) {
        // Set before the offset, because the layout that setContentOffset triggers returns at once
        // while this is false.
        m_loaded = true;
        // Start at the beginning: the top of a top-down list, the left of a row.
        Vec2 start = getDirection() == Direction::HORIZONTAL || m_fillOrder == VerticalFillOrder::BOTTOM_UP
                         ? Vec2::ZERO
                         : minContainerOffset();
        // With 1000 units of rows in a view 300 high, a top-down list starts at y = -700, which
        // shows its top.
        setContentOffset(start);
    } else {
        // The content may have shrunk under the current offset.
        setContentOffset(getContentOffset());
    }
    // setContentOffset leads to a layout only when the offset changes, so an unchanged offset
    // depends on this call.
    layoutVisibleCells();
}

void TableView::updateContentSize()
{
    m_sizes.clear();
    // Holds one entry more than m_sizes: heights 40, 60 and 50 give 0, 40, 100, 150. Cell i spans
    // entries i to i + 1 and the last is the total length, so back() is valid even for an empty
    // table.
    m_offsets.assign(1, 0.0f);
    ssize_t count = m_dataSource != nullptr ? std::max<ssize_t>(0, m_dataSource->numberOfCellsInTableView(this)) : 0;
    bool horizontal = getDirection() == Direction::HORIZONTAL;
    for (ssize_t i = 0; i < count; ++i) {
        Size s = m_dataSource->tableCellSizeForIndex(this, i);
        m_sizes.push_back(s);
        m_offsets.push_back(m_offsets.back() + (horizontal ? s.width : s.height));
    }
    Size view = getViewSize();
    // Across the scrolling direction the container is just as large as the view, which leaves no
    // room to scroll that way.
    m_container->setContentSize(horizontal ? Size(m_offsets.back(), view.height) : Size(view.width, m_offsets.back()));
}

Rect TableView::cellRectInContainer(ssize_t idx) const
{
    // The index must be within m_sizes; callers check it, as nothing here does.
    auto i = static_cast<size_t>(idx);
    const Size& s = m_sizes[i];
    if (getDirection() == Direction::HORIZONTAL) {
        return Rect(m_offsets[i], 0.0f, s.width, s.height);
    }
    if (m_fillOrder == VerticalFillOrder::TOP_DOWN) {
        // Counts down from the total. With heights 40, 60 and 50, cell 0 lies at 150 - 40 = 110
        // and cell 2 at 0.
        return Rect(0.0f, m_offsets.back() - m_offsets[i + 1], s.width, s.height);
    }
    return Rect(0.0f, m_offsets[i], s.width, s.height);
}

Vec2 TableView::offsetFromIndex(ssize_t idx) const
{
    // Zero is also the true origin of some cells, so it does not by itself mean a bad index.
    if (idx < 0 || static_cast<size_t>(idx) >= m_sizes.size()) {
        return Vec2::ZERO;
    }
    return cellRectInContainer(idx).origin;
}

void TableView::layoutVisibleCells()
{
    // Data source and delegate calls made below may scroll the table, and a nested layout would
    // change the used list under these loops.
    if (m_inLayout || !m_loaded) {
        return;
    }
    m_inLayout = true;
    Vec2 offset = getContentOffset();
    Size view = getViewSize();
    // The view as seen from the container: an offset of y = -700 with a view 300 high covers 700
    // to 1000.
    Rect visible(-offset.x, -offset.y, view.width, view.height);
    auto overlaps = [&visible](const Rect& r) {
        // Strict comparisons, so a cell that only touches the view's edge counts as outside.
        return r.getMaxX() > visible.getMinX() && r.getMinX() < visible.getMaxX() && r.getMaxY() > visible.getMinY() &&
               r.getMinY() < visible.getMaxY();
    };
    auto count = static_cast<ssize_t>(m_sizes.size());
    // Runs backwards because recycle erases entry i. The range is tested first, since
    // cellRectInContainer would index past the sizes.
    for (size_t i = m_cellsUsed.size(); i-- > 0;) {
        ssize_t idx = m_cellsUsed[i]->getIdx();
        if (idx < 0 || idx >= count || !overlaps(cellRectInContainer(idx))) {
            recycle(i);
        }
    }
    for (ssize_t idx = 0; idx < count && m_dataSource != nullptr; ++idx) {
        // Cells already in view are not asked for again, so changed data shows only after
        // updateCellAtIndex or reloadData.
        if (cellAtIndex(idx) != nullptr || !overlaps(cellRectInContainer(idx))) {
            continue;
        }
        TableViewCell* cell = m_dataSource->tableCellAtIndex(this, idx);
        if (cell == nullptr) {
            continue;
        }
        // The free list may hold the last reference, and the next step removes the cell from it.
        RefPtr<TableViewCell> keep(cell);
        // A source may return a free cell without dequeuing it; left in this list, it could be
        // handed out again while in use.
        m_cellsFree.erase(std::remove_if(m_cellsFree.begin(), m_cellsFree.end(),
                                         [cell](const RefPtr<TableViewCell>& c) { return c.get() == cell; }),
                          m_cellsFree.end());
        cell->setIdx(idx);
        cell->setPosition(cellRectInContainer(idx).origin);
        if (cell->getParent() != m_container) {
            cell->removeFromParentAndCleanup(false);
            m_container->addChild(cell);
        }
        // Keeps each cell listed once even if the source returns one that is already shown.
        if (std::none_of(m_cellsUsed.begin(), m_cellsUsed.end(),
                         [cell](const RefPtr<TableViewCell>& c) { return c.get() == cell; })) {
            m_cellsUsed.push_back(keep);
        }
    }
    m_inLayout = false;
}

void TableView::onScrolled()
{
    // Laid out first, so the delegate finds the cells that match the new offset.
    layoutVisibleCells();
    ScrollView::onScrolled();
}

TableViewCell* TableView::dequeueCell()
{
    if (m_cellsFree.empty()) {
        return nullptr;
    }
    RefPtr<TableViewCell> cell = m_cellsFree.front();
    m_cellsFree.erase(m_cellsFree.begin());
    // The local reference ends with this function; retain and autorelease let the cell outlive the
    // return until the caller takes hold of it.
    cell->retain();
    cell->autorelease();
    return cell.get();
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const
{
    for (const RefPtr<TableViewCell>& cell : m_cellsUsed) {
        if (cell->getIdx() == idx) {
            return cell.get();
        }
    }
    return nullptr;
}

void TableView::updateCellAtIndex(ssize_t idx)
{
    for (size_t i = 0; i < m_cellsUsed.size(); ++i) {
        if (m_cellsUsed[i]->getIdx() == idx) {
            // The layout below then asks the source for this index again if it is in view. Sizes
            // are not read again, so a changed size needs reloadData.
            recycle(i);
            break;
        }
    }
    layoutVisibleCells();
}

TableViewCell* TableView::cellAtWorldPoint(const Vec2& worldPoint) const
{
    // Cells can stick out past the view, and their clipped parts must not be hit.
    if (!isInView(worldPoint)) {
        return nullptr;
    }
    Vec2 p = m_container->convertToNodeSpace(worldPoint);
    for (const RefPtr<TableViewCell>& cell : m_cellsUsed) {
        if (cellRectInContainer(cell->getIdx()).containsPoint(p)) {
            return cell.get();
        }
    }
    return nullptr;
}

bool TableView::onTouchBegan(Touch* touch, Event* event)
{
    if (!ScrollView::onTouchBegan(touch, event)) {
        return false;
    }
    m_touchedCell = cellAtWorldPoint(touch->getLocation());
    if (m_touchedCell && m_tableDelegate != nullptr) {
        m_tableDelegate->tableCellHighlight(this, m_touchedCell.get());
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event* event)
{
    ScrollView::onTouchMoved(touch, event);
    if (isTouchMoved() && m_touchedCell) {
        // Emptying m_touchedCell as soon as a drag starts sends the unhighlight once and leaves
        // onTouchEnded no cell to report as tapped.
        RefPtr<TableViewCell> cell = std::move(m_touchedCell);
        if (m_tableDelegate != nullptr) {
            m_tableDelegate->tableCellUnhighlight(this, cell.get());
        }
    }
}

void TableView::onTouchEnded(Touch* touch, Event* event)
{
    // Taken out before any callback, so the cell stays alive if the delegate reloads the table.
    // ScrollView ends the drag first, so isDragging() is already false in those callbacks.
    RefPtr<TableViewCell> cell = std::move(m_touchedCell);
    ScrollView::onTouchEnded(touch, event);
    if (cell && m_tableDelegate != nullptr) {
        m_tableDelegate->tableCellUnhighlight(this, cell.get());
        m_tableDelegate->tableCellTouched(this, cell.get());
    }
}

void TableView::onTouchCancelled(Touch* touch, Event* event)
{
    RefPtr<TableViewCell> cell = std::move(m_touchedCell);
    ScrollView::onTouchCancelled(touch, event);
    if (cell && m_tableDelegate != nullptr) {
        // A cancelled touch takes back the highlight but is no tap.
        m_tableDelegate->tableCellUnhighlight(this, cell.get());
    }
}

void TableView::onExit()
{
    // Drops the cell so that no touch outlasts the table's time on stage.
    m_touchedCell.reset();
    ScrollView::onExit();
}

}  // namespace engine
