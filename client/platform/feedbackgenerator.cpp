/*
 * Records each played feedback in one process-wide list, which played returns and resetForTesting
 * empties. A generator's kind only decides which of the two play calls it may make.
 */
#include "feedbackgenerator.h"

#include <QDebug>

namespace orvanel {

namespace {
QStringList& log() {
    // A function-local static is built on first use and shared by every generator in the process.
    static QStringList entries;
    return entries;
}

const char* nameOf(FeedbackGenerator::Notification notification) {
    switch (notification) {
    case FeedbackGenerator::Notification::success:
        return "success";
    case FeedbackGenerator::Notification::warning:
        return "warning";
    case FeedbackGenerator::Notification::error:
        return "error";
    }
    return "";
}
} // namespace

FeedbackGenerator::FeedbackGenerator(Kind kind, QObject* parent) : QObject(parent), kind_(kind) {}

void FeedbackGenerator::impactOccurred() {
    // Q_ASSERT is compiled out of release builds, so a call of the wrong kind is still recorded
    // there.
    Q_ASSERT(kind_ == Kind::impact);
    log().append(QStringLiteral("impact"));
}

void FeedbackGenerator::notificationOccurred(Notification notification) {
    Q_ASSERT(kind_ == Kind::notification);
    log().append(QString::fromLatin1(nameOf(notification)));
}

QStringList FeedbackGenerator::played() {
    return log();
}

void FeedbackGenerator::resetForTesting() {
    log().clear();
}

} // namespace orvanel
