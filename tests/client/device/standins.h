// Stand-ins for the desktops' tools: small scripts on a PATH of their own that append their name and
// every argument (each in brackets, so spaces show) as one line to a log, print what a test scripts,
// and fail when told to, or keep running as a background drawer does.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>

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
    // A tool that keeps running until it is ended, as a background drawer does; the process ids of its
    // runs are listed (see running()) and whatever still runs is ended with this object.
    void addLasting(const QString& name) {
        // sleep by its full path: the tools' PATH has only the stand-ins.
        add(name, QStringLiteral("echo $$ >> '%1'\nexec '%2' 300")
                      .arg(runningPath(), QStandardPaths::findExecutable(QStringLiteral("sleep"))));
    }
    // The process ids of the lasting tools' runs, in the order they started.
    QList<qint64> started() const {
        QFile list(runningPath());
        QList<qint64> ids;
        if (list.open(QIODevice::ReadOnly))
            for (const QByteArray& line : list.readAll().split('\n'))
                if (!line.isEmpty())
                    ids << line.toLongLong();
        return ids;
    }
    // Whether the process runs (an ended one nobody has reaped yet does not).
    static bool running(qint64 id) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
    }
    ~StandInTools() {
        for (const qint64 id : started())
            ::kill(pid_t(id), SIGKILL);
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
    // A session environment with only these tools on PATH, a runtime folder of its own and the given
    // variables.
    QProcessEnvironment environment(const QList<std::pair<QString, QString>>& variables) const {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path());
        for (const auto& [name, value] : variables)
            environment.insert(name, value);
        return environment;
    }

  private:
    QString runningPath() const { return QDir(dir_.path()).filePath(QStringLiteral("running.pids")); }

    QTemporaryDir dir_;
};

} // namespace orvanel::test
