// Stand-ins for the desktops' tools: small scripts on a PATH of their own that append their name and
// every argument (each in brackets, so spaces show) as one line to a log, print what a test scripts,
// and fail when told to.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace orvanel::test {

class StandInTools {
  public:
    // body: shell lines run after the call is logged (print output, `exit 1`, ...).
    void add(const QString& name, const QString& body = {}) {
        QFile script(QDir(dir_.path()).filePath(name));
        script.open(QIODevice::WriteOnly);
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "{ printf '%s' '%1'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; "
                                    "printf '\\n'; } >> '%2'\n%3\n")
                         .arg(name, logPath(), body)
                         .toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path() const { return dir_.path(); }
    QString logPath() const { return QDir(dir_.path()).filePath(QStringLiteral("calls.log")); }
    // Every call so far, one per line.
    QStringList calls() const {
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // A session environment with only these tools on PATH and the given variables.
    QProcessEnvironment environment(const QList<std::pair<QString, QString>>& variables) const {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), path());
        for (const auto& [name, value] : variables)
            environment.insert(name, value);
        return environment;
    }

  private:
    QTemporaryDir dir_;
};

} // namespace orvanel::test
