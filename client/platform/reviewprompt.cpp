/*
 * Limits the review request with a rolling list of past show times kept in QSettings. Each request
 * reloads the list and drops old or unreadable entries. It appends now and emits only while fewer
 * than kMaxShownPerYear entries remain; requestCount_ grows on every call, even refused ones.
 */
#include "reviewprompt.h"

#include <QSettings>

namespace orvanel {

namespace {
constexpr const char* kShownAtKey = "platform/reviewPromptShownAt";
}

ReviewPrompt& ReviewPrompt::instance() {
    static ReviewPrompt prompt;
    return prompt;
}

void ReviewPrompt::requestReview() {
    requestReviewAt(QDateTime::currentDateTimeUtc());
}

void ReviewPrompt::requestReviewAt(const QDateTime& now) {
    ++requestCount_;
    QSettings settings(QStringLiteral("Orvanel"), QStringLiteral("Orvanel"));
    QList<QDateTime> recent;
    const QVariantList stored = settings.value(QLatin1String(kShownAtKey)).toList();
    for (const QVariant& value : stored) {
        const QDateTime shownAt = value.toDateTime();
        // daysTo counts whole days, so an entry 365 or more days old is dropped and is not written
        // back. Entries dated after now stay in the list.
        if (shownAt.isValid() && shownAt.daysTo(now) < 365)
            recent.append(shownAt);
    }
    if (recent.size() >= kMaxShownPerYear)
        return;
    recent.append(now);
    QVariantList toStore;
    for (const QDateTime& shownAt : recent)
        toStore.append(shownAt);
    settings.setValue(QLatin1String(kShownAtKey), toStore);
    emit showRequested();
}

} // namespace orvanel
