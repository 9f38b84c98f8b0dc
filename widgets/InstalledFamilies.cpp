#include "widgets/InstalledFamilies.h"

#include <QFontDatabase>

QStringList installedFamilies(const QStringList& preferred)
{
    // The database knows a face by its other names only once it is filled, and
    // hasFamily() looks the name up before filling it: fill it first.
    QFontDatabase::families();
    for (qsizetype i = 0; i < preferred.size(); ++i)
        if (QFontDatabase::hasFamily(preferred[i]))
            return preferred.mid(i);
    return preferred;
}
