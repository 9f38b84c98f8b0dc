#include "widgets/DayGrid.h"

#include "widgets/FocusOutline.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

// Pixels between a cell and the focus outline drawn around it: the cell's red
// outline stays in sight inside.
static constexpr int kOutlineOutside = 2;

class DayGridCellAccessible final : public QAccessibleInterface,
                                    public QAccessibleTableCellInterface,
                                    public QAccessibleActionInterface {
public:
    DayGridCellAccessible(DayGrid* grid, int cell) : m_grid(grid), m_cell(cell) {}

    bool isValid() const override { return m_grid; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_grid); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text kind) const override
    {
        if (!m_grid)
            return {};
        if (kind == QAccessible::Name)
            return m_grid->cellName(m_cell);
        if (kind == QAccessible::Description)
            return m_grid->cellDescription(m_cell);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!m_grid)
            return {};
        const QRect local = m_grid->cellRect(m_cell);
        return {m_grid->mapToGlobal(local.topLeft()), local.size()};
    }

    QAccessible::Role role() const override { return QAccessible::Cell; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_grid)
            return s;
        if (text(QAccessible::Name).isEmpty() || !m_grid->isVisible()) {
            s.invisible = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        s.selected = isSelected();
        s.focused = s.selected && m_grid->hasFocus();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override { return m_grid && m_grid->selectedCell() == m_cell; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_cell % DayGrid::kColumns; }
    int rowIndex() const override { return m_cell / DayGrid::kColumns; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface
    QStringList actionNames() const override
    {
        return text(QAccessible::Name).isEmpty() ? QStringList() : QStringList{pressAction()};
    }
    void doAction(const QString& name) override
    {
        if (m_grid && name == pressAction() && !text(QAccessible::Name).isEmpty())
            emit m_grid->cellPressed(m_cell);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<DayGrid> m_grid;
    int m_cell;
};

class DayGridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit DayGridAccessible(DayGrid* grid) : QAccessibleWidget(grid, QAccessible::Table)
    {
        for (int i = 0; i < DayGrid::kCells; ++i)
            m_cellIds.append(QAccessible::registerAccessibleInterface(new DayGridCellAccessible(grid, i)));
    }
    ~DayGridAccessible() override
    {
        for (const QAccessible::Id id : m_cellIds)
            QAccessible::deleteAccessibleInterface(id);
    }

    QAccessibleInterface* cell(int i) const
    {
        return i >= 0 && i < m_cellIds.size() ? QAccessible::accessibleInterface(m_cellIds[i]) : nullptr;
    }

    int childCount() const override { return DayGrid::kCells; }
    QAccessibleInterface* child(int index) const override { return cell(index); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < m_cellIds.size(); ++i) {
            if (cell(i) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = grid()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < DayGrid::kCells; ++i) {
            if (grid()->cellRect(i).contains(local))
                return cell(i);
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        return grid()->hasFocus() ? cell(grid()->selectedCell()) : nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || row >= DayGrid::kRows || column < 0 || column >= DayGrid::kColumns)
            return nullptr;
        return cell(row * DayGrid::kColumns + column);
    }
    int selectedCellCount() const override { return grid()->selectedCell() >= 0 ? 1 : 0; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        if (QAccessibleInterface* selected = cell(grid()->selectedCell()))
            return {selected};
        return {};
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return DayGrid::kColumns; }
    int rowCount() const override { return DayGrid::kRows; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    DayGrid* grid() const { return static_cast<DayGrid*>(widget()); }
    QList<QAccessible::Id> m_cellIds;
};

static QAccessibleInterface* dayGridInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("DayGrid") && object && object->isWidgetType())
        return new DayGridAccessible(static_cast<DayGrid*>(object));
    return nullptr;
}

DayGrid::DayGrid(const QList<QLabel*>& cells, QWidget* parent) : QWidget(parent), m_cells(cells)
{
    static const bool installed = [] {
        QAccessible::installFactory(dayGridInterface);
        return true;
    }();
    Q_UNUSED(installed);
    Q_ASSERT(m_cells.size() == kCells);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::TabFocus);
    QRect covered;
    for (const QLabel* cell : m_cells)
        covered = covered.united(cell->geometry());
    setGeometry(covered.adjusted(-kOutlineOutside - 2 * focusoutline::kLine, -kOutlineOutside - 2 * focusoutline::kLine,
                                 kOutlineOutside + 2 * focusoutline::kLine, kOutlineOutside + 2 * focusoutline::kLine));
    raise();
}

// The grid draws nothing but the focus outline: only where an outline was or
// comes is anything drawn again, so that the cells below, which the grid
// covers, are not all repainted at each day change.
void DayGrid::setSelectedCell(int cell)
{
    const int selected = cell >= 0 && cell < kCells ? cell : -1;
    const bool changed = selected != m_selected;
    if (!changed)
        return;
    m_told.clear();
    const bool outlined = showsFocusOutline();
    const QRect before = outlineRect(m_selected);
    m_selected = selected;
    if (outlined)
        update(before);
    if (showsFocusOutline())
        update(outlineRect(m_selected));
    if (hasFocus())
        tellFocusedCell();
}

QRect DayGrid::outlineRect(int cell) const
{
    if (cell < 0 || cell >= kCells)
        return {};
    const int around = kOutlineOutside + 2 * focusoutline::kLine;
    return cellRect(cell).adjusted(-around, -around, around, around);
}

QString DayGrid::cellName(int cell) const
{
    if (cell < 0 || cell >= kCells || m_cells[cell]->text().isEmpty())
        return {};
    return m_cellNamer ? m_cellNamer(cell) : m_cells[cell]->text();
}

QRect DayGrid::cellRect(int cell) const
{
    if (cell < 0 || cell >= kCells)
        return {};
    return m_cells[cell]->geometry().translated(-pos());
}

void DayGrid::tell(const QString& line)
{
    m_told = line;
    tellOfCell(m_selected, QAccessible::DescriptionChanged);
}

void DayGrid::tellCellChanged(int cell)
{
    tellOfCell(cell, QAccessible::NameChanged);
}

void DayGrid::tellFocusedCell()
{
    tellOfCell(m_selected, QAccessible::Focus);
}

void DayGrid::tellOfCell(int cell, QAccessible::Event what)
{
    if (cell < 0 || cell >= kCells)
        return;
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface* shown = grid ? grid->child(cell) : nullptr;
    if (!shown)
        return;
    QAccessibleEvent event(shown, what);
    QAccessible::updateAccessibility(&event);
}

void DayGrid::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)
        || (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        event->accept();
        emit markRequested();
        return;
    }
    if (m_keyHandler && m_keyHandler(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The context-menu key where the window system sends it as a menu request of
// its own rather than as a key.
void DayGrid::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() != QContextMenuEvent::Keyboard) {
        event->ignore();
        return;
    }
    event->accept();
    emit markRequested();
}

void DayGrid::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = focusoutline::cameFromKeyboard(event->reason(), m_keyboardFocus);
    update();
    QWidget::focusInEvent(event);
    // After Qt has told the grid's own focus, which follows this event.
    QMetaObject::invokeMethod(this, &DayGrid::tellFocusedCell, Qt::QueuedConnection);
}

void DayGrid::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = focusoutline::cameFromKeyboard(event->reason(), m_keyboardFocus);
    update();
    QWidget::focusOutEvent(event);
}

void DayGrid::paintEvent(QPaintEvent*)
{
    if (!showsFocusOutline())
        return;
    QPainter painter(this);
    focusoutline::draw(painter, outlineRect(m_selected));
}
