#pragma once
// What a directory tree holds, to show that an operation wrote nothing where it
// should not: every path under a root, with its kind, size and content digest.

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

// Path relative to the root -> "dir", "link -> target", "special", or a file's size
// and SHA-1 (for a file too large to read in a test, its size and time of change).
using TreeSnapshot = QMap<QString, QString>;

inline constexpr qint64 kLargestDigestedFile = 256 * 1024 * 1024;

inline TreeSnapshot snapshotTree(const QString& root)
{
    TreeSnapshot snapshot;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString relative = path.mid(root.size());
        if (info.isSymLink()) {
            snapshot.insert(relative, QStringLiteral("link -> ") + info.symLinkTarget());
        } else if (info.isDir()) {
            snapshot.insert(relative, QStringLiteral("dir"));
        } else if (info.isFile() && info.size() > kLargestDigestedFile) {
            snapshot.insert(relative, QString::number(info.size()) + QLatin1Char(' ') +
                                          info.lastModified().toString(Qt::ISODateWithMs));
        } else if (info.isFile()) {
            QFile file(path);
            QCryptographicHash digest(QCryptographicHash::Sha1);
            if (file.open(QIODevice::ReadOnly))
                digest.addData(&file);
            snapshot.insert(relative, QString::number(info.size()) + QLatin1Char(' ') +
                                          QString::fromLatin1(digest.result().toHex()));
        } else {
            snapshot.insert(relative, QStringLiteral("special"));
        }
    }
    return snapshot;
}
