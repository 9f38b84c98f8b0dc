#include "widgets/WindowAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace {

constexpr char kFrameProperty[] = "zz.accessibleFrame";
constexpr char kLeftOutProperty[] = "zz.accessibleLeftOut";
constexpr char kDescriptionBefore[] = "zz.descriptionBefore";

// Qt's role Window is AT-SPI's "frame"; a plain widget's Client would be its "filler".
class FrameAccessible final : public QAccessibleWidget {
public:
    explicit FrameAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return int(shown().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = shown();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children[index])
                                                      : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object())
            return -1;
        return int(shown().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> shown() const
    {
        QList<QWidget*> children;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || child->isWindow() || child->isHidden() || qobject_cast<QMenu*>(child)
                || child->property(kLeftOutProperty).toBool())
                continue;
            children.append(child);
        }
        return children;
    }
};

// Qt asks every factory for each object it tells a change of, a screen reader
// listening or not (hundreds while the window is built): the window test comes
// before the property's look-up by name.
QAccessibleInterface* frameInterface(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && static_cast<QWidget*>(object)->isWindow() &&
        object->property(kFrameProperty).toBool())
        return new FrameAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// Puts a speaker's description back when the focus leaves it.
class DescriptionBack final : public QObject {
public:
    explicit DescriptionBack(QWidget* speaker) : QObject(speaker) { speaker->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            auto* speaker = static_cast<QWidget*>(watched);
            speaker->setAccessibleDescription(speaker->property(kDescriptionBefore).toString());
            speaker->setProperty(kDescriptionBefore, QVariant());
            speaker->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

void seeAsFrame(QWidget* window)
{
    static const bool installed = [] {
        QAccessible::installFactory(frameInterface);
        return true;
    }();
    Q_UNUSED(installed);
    window->setProperty(kFrameProperty, true);
}

void leaveOutOfTree(QWidget* widget)
{
    widget->setProperty(kLeftOutProperty, true);
}

void announce(QWidget* speaker, const QString& text)
{
    if (!speaker)
        return;
    if (!speaker->property(kDescriptionBefore).isValid()) {
        speaker->setProperty(kDescriptionBefore, speaker->accessibleDescription());
        if (speaker->hasFocus())
            new DescriptionBack(speaker);
    }
    // Qt tells the change even when the line is the one told before, so that
    // it is heard again.
    speaker->setAccessibleDescription(text);
}
