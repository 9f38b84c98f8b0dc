#pragma once
// A rectangle outline with an unfilled interior, drawn over the controls under
// it without taking their mouse events.

#include <QColor>
#include <QPainter>
#include <QWidget>

class OutlineBox : public QWidget {
    Q_OBJECT
public:
    OutlineBox(QColor colour, int borderPixels, QWidget* parent)
        : QWidget(parent), m_colour(colour), m_border(borderPixels)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        const int w = width();
        const int h = height();
        p.drawRect(0, 0, w, m_border);
        p.drawRect(0, h - m_border, w, m_border);
        p.drawRect(0, 0, m_border, h);
        p.drawRect(w - m_border, 0, m_border, h);
    }

private:
    QColor m_colour;
    int m_border;
};
