// The small widgets that serve the keyboard and assistive technology: the hot
// areas as push buttons, their focus outline, the month grid as one focus stop
// and a table, the main window as a frame, the text boxes' keys and input
// method, and the lines told to a screen reader.

#include "widgets/ClickLabel.h"
#include "widgets/DayGrid.h"
#include "widgets/HotArea.h"
#include "widgets/TextBoxes.h"
#include "widgets/WindowAccessible.h"

#include <QInputMethodQueryEvent>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatforminputcontext.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethod>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// A window painted in one colour, as a skin would be, holding one hot area and
// a line edit beside it.
class Skin : public QWidget {
public:
    explicit Skin(QColor colour) : m_colour(colour)
    {
        resize(120, 60);
        area = new HotArea(this);
        area->setObjectName(QStringLiteral("area"));
        area->setGeometry(10, 10, 30, 17);
        area->setToolTip(QStringLiteral("予定の追加"));
        before = new QLineEdit(this);
        before->setGeometry(50, 10, 60, 20);
        setTabOrder(before, area);
        before->setFocus();
    }
    HotArea* area;
    QLineEdit* before;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

bool showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QVariant askedOfTheFocus(Qt::InputMethodQuery query)
{
    QInputMethodQueryEvent asked(query);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &asked);
    return asked.value(query);
}

QImage shot(QWidget& window)
{
    return window.grab().toImage();
}

// Every accessibility event the program sends, while a test runs.
struct EventLog {
    EventLog()
    {
        log = this;
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (log)
                log->events.append({event->type(), event->accessibleInterface()
                                                       ? event->accessibleInterface()->text(QAccessible::Name)
                                                       : QString(),
                                    event->accessibleInterface()
                                        ? event->accessibleInterface()->text(QAccessible::Description)
                                        : QString()});
        });
    }
    ~EventLog()
    {
        QAccessible::installUpdateHandler(nullptr);
        log = nullptr;
    }
    struct Seen {
        QAccessible::Event type;
        QString name;
        QString description;
    };
    QList<Seen> of(QAccessible::Event type) const
    {
        QList<Seen> seen;
        for (const Seen& s : events) {
            if (s.type == type)
                seen.append(s);
        }
        return seen;
    }
    QList<Seen> events;
    static inline EventLog* log = nullptr;
};

// 37 day cells of January 2027 (the 1st a Friday: cells 5 to 35) and a grid over them.
struct GridWindow : QWidget {
    GridWindow()
    {
        resize(200, 200);
        QList<QLabel*> labels;
        for (int i = 0; i < DayGrid::kCells; ++i) {
            const int day = i - 4;
            auto* cell = new ClickLabel(day >= 1 && day <= 31 ? QString::number(day) : QString(), this);
            cell->setGeometry(10 + 24 * (i % 7), 10 + 24 * (i / 7), 17, 17);
            cells.append(cell);
            labels.append(cell);
        }
        grid = new DayGrid(labels, this);
        grid->setCellNamer([this](int i) { return QStringLiteral("1月%1日").arg(cells[i]->text()); });
        grid->setSelectedCell(5);
        other = new QLineEdit(this);
        other->setGeometry(0, 180, 100, 20);
        other->setFocus();
    }
    QLineEdit* other;
    QList<ClickLabel*> cells;
    DayGrid* grid;
};

} // namespace

class TestKeyboardWidgets : public QObject {
    Q_OBJECT
private slots:
    // As a screen reader's presence makes it: the events reach the log.
    void initTestCase() { QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true); }

    void hotAreaKeys_data();
    void hotAreaKeys();
    void hotAreaKeepsTheMouse();
    void hotAreaIsAPushButton();
    void menuUnderTheArea();
    void focusOutline_data();
    void focusOutline();
    void focusOutlineComesBackWithTheWindow();

    void timeBoxTakesNoInputMethod_data();
    void timeBoxTakesNoInputMethod();
    void shownTextIsReadOnly();
    void contentBoxLeavesByTab();

    void gridKeys_data();
    void gridKeys();
    void gridLetsTheMouseThrough();
    void gridIsATable();
    void gridTellsTheFocusedCell();
    void gridOutline();
    void gridOutlineFollowsTheSelectionOnScreen();

    void windowIsAFrame();
    void announcement();
};

void TestKeyboardWidgets::hotAreaKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("presses");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("space") << int(Qt::Key_Space) << none << true;
    QTest::newRow("return") << int(Qt::Key_Return) << none << true;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
    QTest::newRow("shift+space") << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
    QTest::newRow("ctrl+return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("a letter") << int(Qt::Key_A) << none << false;
    QTest::newRow("escape") << int(Qt::Key_Escape) << none << false;
}

void TestKeyboardWidgets::hotAreaKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, presses);
    Skin window(Qt::gray);
    QVERIFY(showActive(window));
    window.area->setFocus(Qt::TabFocusReason);
    QSignalSpy released(window.area, &ClickLabel::released);
    QTest::keyClick(window.area, Qt::Key(key), modifiers);
    QCOMPARE(released.count(), presses ? 1 : 0);
    if (presses)
        QCOMPARE(released.at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
    // A held key repeats no press.
    QTest::simulateEvent(window.area, true, key, modifiers, QString(), true);
    QCOMPARE(released.count(), presses ? 1 : 0);
}

// A click still reports its button, and takes no focus: the focus stays where it was.
void TestKeyboardWidgets::hotAreaKeepsTheMouse()
{
    Skin window(Qt::gray);
    QVERIFY(showActive(window));
    window.before->setFocus();
    QSignalSpy released(window.area, &ClickLabel::released);
    QTest::mouseClick(window.area, Qt::RightButton);
    QTest::mouseClick(window.area, Qt::LeftButton);
    QCOMPARE(released.count(), 2);
    QCOMPARE(released.at(0).at(0).value<Qt::MouseButton>(), Qt::RightButton);
    QVERIFY(window.before->hasFocus());
    QCOMPARE(window.area->focusPolicy(), Qt::TabFocus);
    QTest::keyClick(window.before, Qt::Key_Tab);
    QVERIFY(window.area->hasFocus());
}

void TestKeyboardWidgets::hotAreaIsAPushButton()
{
    Skin window(Qt::gray);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(window.area);
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("予定の追加"));
    window.area->setAccessibleName(QStringLiteral("次の月"));
    QCOMPARE(button->text(QAccessible::Name), QStringLiteral("次の月"));
    QVERIFY(button->state().focusable);
    QAccessibleActionInterface* actions = button->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QSignalSpy released(window.area, &ClickLabel::released);
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(released.count(), 1);
    QCOMPARE(released.at(0).at(0).value<Qt::MouseButton>(), Qt::LeftButton);
}

// A menu a key opens stands under the area; one a click opens, at the pointer.
void TestKeyboardWidgets::menuUnderTheArea()
{
    Skin window(Qt::gray);
    QVERIFY(showActive(window));
    QList<QPoint> at;
    connect(window.area, &ClickLabel::released, this, [&] { at.append(window.area->menuPosition()); });
    window.area->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.area, Qt::Key_Space);
    QCursor::setPos(window.area->mapToGlobal(QPoint(3, 4)));
    QTest::mouseClick(window.area, Qt::LeftButton, {}, QPoint(3, 4));
    QCOMPARE(at.size(), 2);
    QCOMPARE(at[0], window.area->mapToGlobal(QPoint(0, window.area->height())));
    QCOMPARE(at[1], QCursor::pos());
    QVERIFY(at[0] != at[1]);
}

void TestKeyboardWidgets::focusOutline_data()
{
    QTest::addColumn<QColor>("skin");
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<bool>("outlined");
    for (const auto& [name, colour] : {std::pair{"pale", QColor(200, 230, 200)}, std::pair{"dark", QColor(20, 30, 90)}}) {
        QTest::addRow("%s, Tab", name) << colour << Qt::TabFocusReason << true;
        QTest::addRow("%s, Shift+Tab", name) << colour << Qt::BacktabFocusReason << true;
        QTest::addRow("%s, mouse", name) << colour << Qt::MouseFocusReason << false;
        QTest::addRow("%s, the program", name) << colour << Qt::OtherFocusReason << false;
    }
}

// The outline is a dark line around a light one on the area's edge: on a pale
// skin the dark line differs from the skin, on a dark one the light line does.
void TestKeyboardWidgets::focusOutline()
{
    QFETCH(QColor, skin);
    QFETCH(Qt::FocusReason, reason);
    QFETCH(bool, outlined);
    Skin window(skin);
    QVERIFY(showActive(window));
    QVERIFY(window.before->hasFocus());
    const QImage bare = shot(window);
    window.area->setFocus(reason);
    QVERIFY(window.area->hasFocus());
    QCOMPARE(window.area->showsFocusOutline(), outlined);
    const QImage seen = shot(window);
    const QRect r = window.area->geometry();
    const QRect around = r.adjusted(-1, -1, 1, 1);
    if (!outlined) {
        QCOMPARE(seen.copy(around), bare.copy(around));
        return;
    }
    QCOMPARE(seen.pixelColor(r.topLeft()), QColor(0, 0, 0));
    QCOMPARE(seen.pixelColor(r.bottomRight()), QColor(0, 0, 0));
    QCOMPARE(seen.pixelColor(r.topLeft() + QPoint(1, 1)), QColor(255, 255, 255));
    QCOMPARE(seen.pixelColor(r.center()), skin); // the face inside is the skin's
    QCOMPARE(seen.pixelColor(r.topLeft() - QPoint(1, 1)), skin);
    window.before->setFocus(Qt::TabFocusReason);
    QCOMPARE(shot(window).copy(around), bare.copy(around));
}

// Focus given back by the window or a menu keeps the way it first came.
void TestKeyboardWidgets::focusOutlineComesBackWithTheWindow()
{
    Skin window(Qt::gray);
    QVERIFY(showActive(window));
    window.area->setFocus(Qt::TabFocusReason);
    QVERIFY(window.area->showsFocusOutline());
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(window.area, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(window.area, &in);
    QVERIFY(window.area->showsFocusOutline());
    window.before->setFocus(Qt::MouseFocusReason);
    window.area->setFocus(Qt::OtherFocusReason);
    QVERIFY(!window.area->showsFocusOutline());
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(window.area, &back);
    QVERIFY(!window.area->showsFocusOutline());
}

void TestKeyboardWidgets::timeBoxTakesNoInputMethod_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("as made") << "";
    QTest::newRow("read-only and back") << "readOnly";
    QTest::newRow("password echo and back") << "echo";
    QTest::newRow("disabled and back") << "enabled";
    QTest::newRow("attribute set on") << "attribute";
}

// What an input method asks of the focus ("enabled?", as the platform's input
// contexts ask it, by a query event) is answered "no" at each focus, whatever
// Qt's line edit was made to do before; a plain line edit says yes.
void TestKeyboardWidgets::timeBoxTakesNoInputMethod()
{
    QFETCH(QString, call);
    // Qt's compose input method (QT_IM_MODULE=compose, set for this test): a
    // real input-method context, asked whether it takes the focus's keys.
    QPlatformInputContext* context = QGuiApplicationPrivate::platformIntegration()->inputContext();
    QVERIFY2(context, "no input method context: QT_IM_MODULE=compose is not set or its plug-in is missing");
    QWidget window;
    auto* plain = new QLineEdit(&window);
    auto* box = new QLineEdit(&window);
    box->move(0, 30);
    keepInputMethodOff(box);
    QVERIFY(showActive(window));
    if (call == QLatin1String("readOnly")) {
        box->setReadOnly(true);
        box->setReadOnly(false);
    } else if (call == QLatin1String("echo")) {
        box->setEchoMode(QLineEdit::Password);
        box->setEchoMode(QLineEdit::Normal);
    } else if (call == QLatin1String("enabled")) {
        box->setEnabled(false);
        box->setEnabled(true);
    } else if (call == QLatin1String("attribute")) {
        box->setAttribute(Qt::WA_InputMethodEnabled, true);
    }
    for (int focus = 0; focus < 2; ++focus) {
        plain->setFocus(Qt::TabFocusReason);
        QVERIFY(askedOfTheFocus(Qt::ImEnabled).toBool());
        QVERIFY(context->inputMethodAccepted());
        box->setFocus(Qt::TabFocusReason);
        QCOMPARE(QGuiApplication::focusObject(), box);
        QVERIFY(!box->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(!askedOfTheFocus(Qt::ImEnabled).toBool());
        QVERIFY(!context->inputMethodAccepted());
        // The other questions are answered as the box answers them.
        QCOMPARE(askedOfTheFocus(Qt::ImHints), box->inputMethodQuery(Qt::ImHints));
    }
    QTest::keyClicks(box, QStringLiteral("12"));
    QCOMPARE(box->text(), QStringLiteral("12"));
}

void TestKeyboardWidgets::shownTextIsReadOnly()
{
    QWidget window;
    auto* shown = new QPlainTextEdit(&window);
    auto* next = new QLineEdit(&window);
    next->move(0, 120);
    showOnly(shown);
    shown->setPlainText(QStringLiteral("会議の資料"));
    QVERIFY(showActive(window));
    shown->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(shown, QStringLiteral("abc"));
    QTest::keyClick(shown, Qt::Key_Backspace);
    QCOMPARE(shown->toPlainText(), QStringLiteral("会議の資料"));
    QTest::keyClick(shown, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("会議の資料"));
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(shown);
    QVERIFY(box->state().readOnly);
    QTest::keyClick(shown, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
}

void TestKeyboardWidgets::contentBoxLeavesByTab()
{
    QWidget window;
    auto* previous = new QLineEdit(&window);
    auto* box = new QPlainTextEdit(&window);
    box->move(0, 30);
    auto* next = new QLineEdit(&window);
    next->move(0, 150);
    leaveByTab(box);
    QVERIFY(showActive(window));
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(box, QStringLiteral("ab"));
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(previous->hasFocus());
    QCOMPARE(box->toPlainText(), QStringLiteral("ab"));
    // Ctrl+Tab types the tab.
    box->setFocus(Qt::TabFocusReason);
    box->moveCursor(QTextCursor::End);
    QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(box->hasFocus());
    QCOMPARE(box->toPlainText(), QStringLiteral("ab\t"));
}

void TestKeyboardWidgets::gridKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("handled");
    QTest::addColumn<int>("marks");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("an arrow goes to the handler") << int(Qt::Key_Left) << none << 1 << 0;
    QTest::newRow("ctrl+page down goes to the handler")
        << int(Qt::Key_PageDown) << Qt::KeyboardModifiers(Qt::ControlModifier) << 1 << 0;
    QTest::newRow("the context-menu key marks") << int(Qt::Key_Menu) << none << 0 << 1;
    QTest::newRow("shift+F10 marks") << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0 << 1;
    QTest::newRow("F10 alone does not mark") << int(Qt::Key_F10) << none << 1 << 0;
}

void TestKeyboardWidgets::gridKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, handled);
    QFETCH(int, marks);
    GridWindow window;
    QList<int> seen;
    window.grid->setKeyHandler([&seen](int k, Qt::KeyboardModifiers) {
        if (k != Qt::Key_Control && k != Qt::Key_Shift) // the modifiers' own presses
            seen.append(k);
        return k != Qt::Key_F10;
    });
    QSignalSpy marked(window.grid, &DayGrid::markRequested);
    QVERIFY(showActive(window));
    window.grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.grid, Qt::Key(key), modifiers);
    QCOMPARE(int(seen.size()), handled);
    QCOMPARE(int(marked.count()), marks);
}

// Clicks reach the cells under the grid, and give the grid no focus.
void TestKeyboardWidgets::gridLetsTheMouseThrough()
{
    GridWindow window;
    QVERIFY(showActive(window));
    QSignalSpy released(window.cells[10], &ClickLabel::released);
    const QPoint at = window.cells[10]->geometry().center();
    QCOMPARE(window.childAt(at), window.cells[10]);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    QTest::mouseClick(window.cells[10], Qt::RightButton);
    QCOMPARE(released.count(), 2);
    QVERIFY(!window.grid->hasFocus());
    QCOMPARE(window.grid->focusPolicy(), Qt::TabFocus);
}

void TestKeyboardWidgets::gridIsATable()
{
    GridWindow window;
    QSignalSpy pressed(window.grid, &DayGrid::cellPressed);
    QVERIFY(showActive(window));
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(window.grid);
    QCOMPARE(grid->role(), QAccessible::Table);
    QCOMPARE(grid->childCount(), 37);
    QAccessibleTableInterface* table = grid->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 6);
    QCOMPARE(table->columnCount(), 7);
    QCOMPARE(table->cellAt(5, 1), grid->child(36));
    QVERIFY(!table->cellAt(5, 2)); // the sixth row has two cells
    QAccessibleInterface* first = table->cellAt(0, 5);
    QCOMPARE(first->role(), QAccessible::Cell);
    QCOMPARE(first->text(QAccessible::Name), QStringLiteral("1月1日"));
    QCOMPARE(grid->indexOfChild(first), 5);
    QCOMPARE(first->parent(), grid);
    QVERIFY(first->state().selected);
    QVERIFY(!first->state().focused);
    QCOMPARE(first->tableCellInterface()->columnIndex(), 5);
    QCOMPARE(first->tableCellInterface()->rowIndex(), 0);
    QCOMPARE(table->selectedCells(), QList<QAccessibleInterface*>{first});
    QCOMPARE(first->rect(), QRect(window.cells[5]->mapToGlobal(QPoint()), window.cells[5]->size()));
    const QPoint inCell = window.cells[20]->mapToGlobal(QPoint(3, 3));
    QCOMPARE(grid->childAt(inCell.x(), inCell.y()), grid->child(20));
    // An empty cell says nothing and is not shown.
    QAccessibleInterface* empty = grid->child(0);
    QVERIFY(empty->text(QAccessible::Name).isEmpty());
    QVERIFY(empty->state().invisible);
    QVERIFY(empty->actionInterface()->actionNames().isEmpty());
    // A day cell's press action reports the cell.
    grid->child(20)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(0).toInt(), 20);
    window.grid->setFocus(Qt::TabFocusReason);
    QVERIFY(first->state().focused);
    QCOMPARE(grid->focusChild(), first);
}

void TestKeyboardWidgets::gridTellsTheFocusedCell()
{
    GridWindow window;
    QVERIFY(showActive(window));
    EventLog log;
    window.grid->setSelectedCell(6); // no focus: nothing told
    QVERIFY(log.of(QAccessible::Focus).isEmpty());
    window.grid->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!log.of(QAccessible::Focus).isEmpty() && !log.of(QAccessible::Focus).last().name.isEmpty());
    QCOMPARE(log.of(QAccessible::Focus).last().name, QStringLiteral("1月2日"));
    window.grid->setSelectedCell(12);
    QCOMPARE(log.of(QAccessible::Focus).last().name, QStringLiteral("1月8日"));
    const qsizetype told = log.of(QAccessible::Focus).size();
    window.grid->setSelectedCell(12);
    QCOMPARE(log.of(QAccessible::Focus).size(), told);
}

void TestKeyboardWidgets::gridOutline()
{
    GridWindow window;
    QVERIFY(showActive(window));
    const QImage bare = shot(window);
    const QRect cells = window.grid->geometry();
    window.grid->setFocus(Qt::MouseFocusReason);
    QVERIFY(!window.grid->showsFocusOutline());
    QCOMPARE(shot(window).copy(cells), bare.copy(cells));
    window.other->setFocus(Qt::TabFocusReason);
    window.grid->setFocus(Qt::TabFocusReason);
    QVERIFY(window.grid->showsFocusOutline());
    const QRect cell = window.cells[5]->geometry();
    const QImage seen = shot(window);
    QCOMPARE(seen.pixelColor(cell.topLeft() - QPoint(4, 4)), QColor(0, 0, 0));
    QCOMPARE(seen.pixelColor(cell.topLeft() - QPoint(3, 3)), QColor(255, 255, 255));
    QCOMPARE(seen.pixelColor(cell.topLeft() - QPoint(2, 2)), bare.pixelColor(cell.topLeft() - QPoint(2, 2)));
    window.grid->setSelectedCell(-1);
    QVERIFY(!window.grid->showsFocusOutline());
}

// What the window system was given to show, not a fresh rendering: a part the
// grid failed to draw again would still show its old outline.
QImage onScreen(QWidget& window)
{
    QCoreApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage();
}

void TestKeyboardWidgets::gridOutlineFollowsTheSelectionOnScreen()
{
    GridWindow window;
    QVERIFY(showActive(window));
    window.grid->setFocus(Qt::TabFocusReason);
    // The outline's dark line left of each cell; the two outlines lie apart.
    const auto leftOf = [&](int cell) {
        const QRect r = window.cells[cell]->geometry();
        return QPoint(r.left() - 4, r.center().y());
    };
    const QPoint at5 = leftOf(5);
    const QPoint at20 = leftOf(20);
    QTRY_COMPARE(onScreen(window).pixelColor(at5), QColor(0, 0, 0));
    const QColor bare = onScreen(window).pixelColor(at20);
    QVERIFY(bare != QColor(0, 0, 0));
    window.grid->setSelectedCell(20);
    QImage seen = onScreen(window);
    QCOMPARE(seen.pixelColor(at20), QColor(0, 0, 0));
    QCOMPARE(seen.pixelColor(at5), bare);
    // Without the keyboard's focus the outline goes, and comes with it again.
    window.other->setFocus(Qt::TabFocusReason);
    QCOMPARE(onScreen(window).pixelColor(at20), bare);
    window.grid->setSelectedCell(5);
    window.grid->setFocus(Qt::BacktabFocusReason);
    seen = onScreen(window);
    QCOMPARE(seen.pixelColor(at5), QColor(0, 0, 0));
    QCOMPARE(seen.pixelColor(at20), bare);
}

void TestKeyboardWidgets::windowIsAFrame()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("ZIzidoza"));
    auto* shown = new QLineEdit(&window);
    auto* hidden = new HotArea(&window);
    hidden->hide();
    auto* leftOut = new QLabel(QStringLiteral("10"), &window);
    leaveOutOfTree(leftOut);
    seeAsFrame(&window);
    window.show();
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window);
    QCOMPARE(frame->role(), QAccessible::Window);
    QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("ZIzidoza"));
    QCOMPARE(frame->childCount(), 1);
    QCOMPARE(frame->child(0), QAccessible::queryAccessibleInterface(shown));
    QCOMPARE(frame->indexOfChild(QAccessible::queryAccessibleInterface(shown)), 0);
    QCOMPARE(frame->indexOfChild(QAccessible::queryAccessibleInterface(hidden)), -1);
}

void TestKeyboardWidgets::announcement()
{
    Skin window(Qt::gray);
    window.area->setAccessibleDescription(QStringLiteral("前から"));
    QVERIFY(showActive(window));
    window.area->setFocus(Qt::TabFocusReason);
    EventLog log;
    announce(window.area, QStringLiteral("1月2日 土曜日、予定 2件"));
    announce(window.area, QStringLiteral("1月2日 土曜日、予定 2件"));
    const QList<EventLog::Seen> told = log.of(QAccessible::DescriptionChanged);
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.last().description, QStringLiteral("1月2日 土曜日、予定 2件"));
    int toldTheLine = 0;
    for (const EventLog::Seen& seen : told)
        toldTheLine += seen.description == QStringLiteral("1月2日 土曜日、予定 2件");
    QCOMPARE(toldTheLine, 2); // said again, though the same
    window.before->setFocus(Qt::TabFocusReason);
    QCOMPARE(window.area->accessibleDescription(), QStringLiteral("前から"));
}

QTEST_MAIN(TestKeyboardWidgets)
#include "tst_keyboardwidgets.moc"
