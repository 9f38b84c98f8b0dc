#pragma once
// An invisible rectangle over a face the background bitmap draws: it takes
// mouse-button releases and reports which button was released.

#include <QMouseEvent>
#include <QWidget>

class HotArea : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void released(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    // Released anywhere after a press on the area, as the platform's buttons do;
    // a release outside does not count.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        if (rect().contains(event->position().toPoint()))
            emit released(event->button());
    }
};
