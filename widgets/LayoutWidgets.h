#pragma once
// Widgets placed from the layout table (widgets/Layout.h), in the face the layout
// was drawn for: what the main window and its two dialogs share.

#include "widgets/InstalledFamilies.h"
#include "widgets/Layout.h"

#include <QFont>
#include <QLabel>
#include <QString>

#include <algorithm>

namespace placed {

inline const QString kFontFamily = QStringLiteral("ＭＳ Ｐゴシック");
// The face the layout was drawn for, then its metric-compatible stand-ins.
inline const QStringList kFontFamilies = {kFontFamily, QStringLiteral("IPAPGothic"),
                                          QStringLiteral("Noto Sans CJK JP")};
inline constexpr double kDefaultPointSize = 9;

// The first of kFontFamilies installed, the later ones standing in for glyphs it
// lacks. The fonts installed are looked at once, at the first call.
inline QFont font(double points, bool bold)
{
    static const QStringList families = installedFamilies(kFontFamilies);
    QFont face(families.constFirst());
    face.setFamilies(families);
    face.setPointSizeF(points);
    face.setBold(bold);
    face.setStyleStrategy(QFont::PreferAntialias);
    return face;
}

inline QRect pixelRect(layout::Twips twips)
{
    const layout::Pixels p = layout::toPixels(twips);
    return {p.left, p.top, p.width, p.height};
}

// Labels not of fixed size grow to their text, never below their designed box,
// so centred and right-aligned captions keep their place.
inline void setCaption(QLabel* label, const QString& text)
{
    label->setText(text);
    if (label->property("fixedSize").toBool())
        return;
    const QSize wanted = label->sizeHint();
    label->resize(std::max(label->width(), wanted.width()), std::max(label->height(), wanted.height()));
}

// A transparent label at its design place with its design text.
inline QLabel* placeLabel(const layout::Label& item, const QFont& face, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(item.text), parent);
    label->setObjectName(QString::fromUtf8(item.name));
    label->setFont(face);
    switch (item.align) {
    case layout::Label::Centre:
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        break;
    case layout::Label::Right:
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        break;
    case layout::Label::Left:
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    }
    label->setGeometry(pixelRect(item.rect));
    label->setProperty("fixedSize", item.fixedSize);
    setCaption(label, label->text());
    return label;
}

} // namespace placed
