#pragma once
// The outcome of an operation that can fail with a message for the examiner.
#include <QString>

namespace zeltran {

class Status {
public:
    Status() = default;
    static Status failure(QString message) {
        Status s;
        s.m_ok = false;
        s.m_message = std::move(message);
        return s;
    }
    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const QString& message() const { return m_message; }

private:
    bool m_ok = true;
    QString m_message;
};

} // namespace zeltran
