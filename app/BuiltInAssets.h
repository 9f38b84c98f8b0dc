#pragma once
// The built-in faces and icons, compiled in as resources (assets/assets.qrc).

#include <QString>

inline const QString kBuiltInMainBitmap = QStringLiteral(":/assets/nomal.bmp");
inline const QString kBuiltInDialogBitmap = QStringLiteral(":/assets/nomal2.bmp");
