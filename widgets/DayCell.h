#pragma once
// A day cell of the month grid: a ClickLabel showing a day number, which can
// also carry the mark of today (a soft round back behind the number, ringed,
// so that it shows on the built-in faces and on any skin, and differs from the
// red square outline of the selected day) and the dot of a day holding entries
// (under the number, in the number's colour). The cyan of a marked cell is the
// label's own opaque background, drawn under both.

#include "widgets/ClickLabel.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

class DayCell : public ClickLabel {
    Q_OBJECT
public:
    using ClickLabel::ClickLabel;

    bool isTodayMarked() const { return m_today; }
    bool hasEntryDot() const { return m_dot; }

    void setTodayMarked(bool today)
    {
        if (m_today == today)
            return;
        m_today = today;
        update();
    }

    void setEntryDot(bool dot)
    {
        if (m_dot == dot)
            return;
        m_dot = dot;
        update();
    }

    // The colours of the marks, for tests and for the faces drawn to match.
    static QColor todayFill() { return QColor(255, 160, 0, 150); }
    static QColor todayRing() { return QColor(215, 95, 0); }

protected:
    // The marks first, with one painter, then the number over them (the dot lies
    // below the number, the round back behind it).
    void paintEvent(QPaintEvent* event) override
    {
        if (!text().isEmpty() && (m_today || m_dot)) {
            const QRect textRect = numberRect();
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            if (m_today) {
                p.setPen(QPen(todayRing(), 1.5));
                p.setBrush(todayFill());
                // Round behind the number, as large as the cell allows.
                const int side = std::min({width(), height(), std::max(textRect.width(), textRect.height()) + 4});
                QRect disc(0, 0, side, side);
                disc.moveCenter(textRect.center());
                disc.moveLeft(std::clamp(disc.left(), 0, width() - side));
                disc.moveTop(std::clamp(disc.top(), 0, height() - side));
                p.drawEllipse(QRectF(disc).adjusted(0.5, 0.5, -0.5, -0.5));
            }
            if (m_dot) {
                // Just under the number, clear of the bottom rows the selected
                // day's outline covers.
                const QColor colour = palette().color(QPalette::WindowText);
                const qreal r = kDotDiameter / 2.0;
                const qreal x = std::clamp<qreal>(textRect.center().x() + 0.5, r, width() - r);
                const qreal y = height() - kOutlineRows - r;
                // The dot's box lies on whole pixels: at a whole device pixel
                // ratio the dot drawn once is the same pixels as drawn here.
                const qreal ratio = devicePixelRatioF();
                if (ratio == std::round(ratio)) {
                    p.drawImage(QPointF(x - r, y - r), dotImage(colour, ratio));
                } else {
                    p.setPen(Qt::NoPen);
                    p.setBrush(colour);
                    p.drawEllipse(QPointF(x, y), r, r);
                }
            }
        }
        ClickLabel::paintEvent(event);
    }

private:
    static constexpr int kDotDiameter = 3;
    static constexpr int kOutlineRows = 2; // the border of the outline `TodayM` over a cell

    // The entry dot in `colour`, drawn once for each colour and device pixel
    // ratio as paintEvent draws it: an antialiased disc filling its box.
    static const QImage& dotImage(const QColor& colour, qreal ratio)
    {
        static QHash<quint64, QImage> drawn;
        const quint64 key = (quint64(colour.rgba()) << 16) | quint64(ratio);
        auto found = drawn.constFind(key);
        if (found == drawn.constEnd()) {
            const int side = static_cast<int>(kDotDiameter * ratio);
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            const qreal r = kDotDiameter / 2.0;
            p.drawEllipse(QPointF(r, r), r, r);
            p.end();
            found = drawn.insert(key, image);
        }
        return *found;
    }

    // Where the label draws its number: its alignment within the contents, its
    // advance wide and the capitals' height tall.
    QRect numberRect() const
    {
        const NumberMetrics& metrics = numberMetrics(font());
        QRect r(0, 0, metrics.advanceOf(text()), metrics.capHeight);
        const QRect area = contentsRect();
        if (alignment() & Qt::AlignRight)
            r.moveRight(area.right());
        else if (alignment() & Qt::AlignHCenter)
            r.moveLeft(area.left() + (area.width() - r.width()) / 2);
        else
            r.moveLeft(area.left());
        r.moveTop(area.top() + metrics.ascent - metrics.capHeight);
        return r;
    }

    // The measures of the numbers in one font, taken once: every cell paints
    // "1" to "31" in the same font, month after month, and measuring a text
    // shapes it.
    struct NumberMetrics {
        QFont font;
        int ascent = 0;
        int capHeight = 0;
        mutable QHash<QString, int> advances;
        int advanceOf(const QString& number) const
        {
            auto found = advances.constFind(number);
            if (found == advances.constEnd())
                found = advances.insert(number, QFontMetrics(font).horizontalAdvance(number));
            return *found;
        }
    };
    static const NumberMetrics& numberMetrics(const QFont& font)
    {
        static NumberMetrics measured;
        static bool taken = false;
        if (!taken || !(measured.font == font)) {
            taken = true;
            const QFontMetrics metrics(font);
            measured.font = font;
            measured.ascent = metrics.ascent();
            measured.capHeight = metrics.capHeight();
            measured.advances.clear();
        }
        return measured;
    }

    bool m_today = false;
    bool m_dot = false;
};
