#pragma once
// The month grid as one focus stop laid over its 37 day cells, for the keyboard
// and assistive technology; the cells below stay the mouse's.
//
// - It takes the focus by Tab only and lets every mouse event through to the
//   cells, so the mouse sees the grid as before.
// - Its keys go to the key handler its owner sets (the owner decides what a key
//   does and whether it is taken); the context-menu key and Shift+F10 report
//   markRequested, as a right click on the selected day's cell would.
// - While the keyboard put the focus there it draws the focus outline
//   (widgets/FocusOutline.h) around the selected cell, outside its red outline.
// - Assistive technology sees a table of 6 rows of 7 cells, 37 of them, each
//   named by the owner's cell namer; a cell whose name is empty (no day) is
//   invisible and not announced. The selected cell is selected, and focused
//   while the grid has the focus; a change of it while the grid has the focus is
//   told as a focus change. A cell's press action reports cellPressed.

#include <QAccessible>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;

class DayGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCells = 37;
    static constexpr int kColumns = 7;
    static constexpr int kRows = 6;

    using KeyHandler = std::function<bool(int key, Qt::KeyboardModifiers modifiers)>;
    using CellNamer = std::function<QString(int cell)>;

    // `cells`: the kCells day cells in index order, children of `parent`; the
    // grid covers them and stays above them.
    DayGrid(const QList<QLabel*>& cells, QWidget* parent);

    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    void setCellNamer(CellNamer namer) { m_cellNamer = std::move(namer); }

    // The selected day's cell, or -1 when none shows it.
    void setSelectedCell(int cell);
    int selectedCell() const { return m_selected; }

    // Tells a screen reader `line` as the selected cell's description, heard
    // after its name: what the day holds, after a move.
    void tell(const QString& line);
    // A cell's name changed (a mark set or taken off): told when it is the
    // focused one.
    void tellCellChanged(int cell);

    QString cellName(int cell) const;
    QString cellDescription(int cell) const { return cell == m_selected ? m_told : QString(); }
    QRect cellRect(int cell) const; // in the grid's coordinates
    bool showsFocusOutline() const { return hasFocus() && m_keyboardFocus && m_selected >= 0; }

signals:
    void markRequested();
    void cellPressed(int cell);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class DayGridAccessible;
    void tellFocusedCell();
    void tellOfCell(int cell, QAccessible::Event what);
    QRect outlineRect(int cell) const; // the focus outline around `cell`; empty for none

    QList<QLabel*> m_cells;
    KeyHandler m_keyHandler;
    CellNamer m_cellNamer;
    int m_selected = -1;
    QString m_told; // the selected cell's description
    bool m_keyboardFocus = false;
};
