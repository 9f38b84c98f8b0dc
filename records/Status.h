#pragma once
// Errors as values: every file operation of records/ returns a Status, and only
// the window turns a failed one into a message for the user.

#include <QString>

#include <utility>

namespace records {

class Status {
public:
    static Status success() { return Status(); }
    static Status failure(QString path, QString reason) { return Status(std::move(path), std::move(reason)); }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    // The file the failure concerns, and the system's reason in words.
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }

private:
    Status() = default;
    Status(QString path, QString reason) : m_ok(false), m_path(std::move(path)), m_reason(std::move(reason)) {}

    bool m_ok = true;
    QString m_path;
    QString m_reason;
};

} // namespace records
