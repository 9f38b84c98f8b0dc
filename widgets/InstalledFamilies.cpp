#include "widgets/InstalledFamilies.h"

#include <QFontDatabase>

QStringList installedFamilies(const QStringList& preferred)
{
    // The database knows a face by its other names only once it is filled, and
    // hasFamily() looks the name up before filling it: fill it first. A name
    // the filled database lists is installed as it stands; only the others are
    // asked of hasFamily(), whose look-up of other names asks fontconfig.
    const QStringList listed = QFontDatabase::families();
    for (qsizetype i = 0; i < preferred.size(); ++i)
        if (listed.contains(preferred[i], Qt::CaseInsensitive) || QFontDatabase::hasFamily(preferred[i]))
            return preferred.mid(i);
    return preferred;
}
