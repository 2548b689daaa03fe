// Records the app's console lines (qInfo on the orvanel.* categories) for the scope of a test, from any
// thread, while still letting them through to the previous handler.
#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

namespace orvanel::test {

class ConsoleCapture {
  public:
    explicit ConsoleCapture(const char* category) : category_(category) {
        QMutexLocker lock(&mutex());
        current() = this;
        previous_ = qInstallMessageHandler(&ConsoleCapture::handle);
    }
    ~ConsoleCapture() {
        QMutexLocker lock(&mutex());
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    QStringList lines() const {
        QMutexLocker lock(&mutex());
        return lines_;
    }
    bool has(const QString& line) const { return lines().contains(line); }
    // The first line that starts with prefix, or a null string.
    QString startingWith(const QString& prefix) const {
        for (const QString& line : lines())
            if (line.startsWith(prefix))
                return line;
        return {};
    }

  private:
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static ConsoleCapture*& current() {
        static ConsoleCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker lock(&mutex());
            ConsoleCapture* capture = current();
            if (!capture)
                return;
            if (type == QtInfoMsg && context.category && qstrcmp(context.category, capture->category_) == 0)
                capture->lines_.append(message);
            previous = capture->previous_;
        }
        if (previous)
            previous(type, context, message);
    }

    const char* category_;
    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};

} // namespace orvanel::test
