// Helper of the crash test: writes generation after generation of a large day
// record to one file through WriteRecord, forever, until it is killed. After each
// write returns it prints the generation on standard output, unbuffered, so the
// test knows the last write that completed.
//
//   crash_writer <file> <first generation>

#include "CrashRecord.h"

#include "records/RecordFile.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_writer <file> <first generation>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    for (int generation = std::atoi(argv[2]);; ++generation) {
        const records::Status status = records::WriteRecord(path, crashtest::crashRecord(generation));
        if (!status) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(status.path()), qPrintable(status.reason()));
            return 1;
        }
        const QByteArray line = QByteArray::number(generation) + '\n';
        if (::write(STDOUT_FILENO, line.constData(), static_cast<size_t>(line.size())) != line.size())
            return 1;
    }
}
