#pragma once
// The title of the main window and of the program's own messages.

#include <QString>

inline const QString kProgramTitle = QStringLiteral("ZIzidoza");
