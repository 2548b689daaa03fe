/*
 * Info builds its link rows once, in the constructor, and never changes them. Each row's address
 * comes from the "links" settings group under its key, or from the built-in default when that key
 * is absent. openLink looks a row up by its index in that list.
 */
#include "info.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

namespace orvanel {

namespace {
struct LinkRow {
    const char* symbol;
    const char* title; // in English; the screen shows it translated (context "Info")
    const char* settingKey;
    const char* defaultUrl;
};

// The order here is the screen order, and openLink's row index counts into it.
constexpr LinkRow kLinkRows[] = {
    {"questionmark.circle", QT_TRANSLATE_NOOP("Info", "FAQ"), "faq", "https://orvanel.app/#faq"},
    {"hand.thumbsup", QT_TRANSLATE_NOOP("Info", "Rate app"), "review",
     "https://orvanel.app/store?action=write-review"},
    {"person.bubble", QT_TRANSLATE_NOOP("Info", "Support"), "support", "https://orvanel.app/#support"},
    {"bolt.fill", QT_TRANSLATE_NOOP("Info", "Free Wallpaper Shortcut"), "shortcut",
     "https://orvanel.app/shortcuts/save-free-wallpaper"},
};
} // namespace

Info::Info(QObject* parent)
    : QObject(parent), appVersion_(QStringLiteral(ORVANEL_VERSION)),
      build_(QStringLiteral(ORVANEL_BUILD_NUMBER)) {
    // The organization and application names are given here, so the same settings are found
    // whether or not the process has set them.
    QSettings settings(QStringLiteral("Orvanel"), QStringLiteral("Orvanel"));
    settings.beginGroup(QStringLiteral("links"));
    for (const LinkRow& row : kLinkRows) {
        const QString url =
            settings.value(QLatin1String(row.settingKey), QLatin1String(row.defaultUrl)).toString();
        links_.append(QVariantMap{{QStringLiteral("symbol"), QLatin1String(row.symbol)},
                                  {QStringLiteral("title"), QLatin1String(row.title)},
                                  {QStringLiteral("url"), url}});
    }
}

void Info::openLink(int row) {
    // An out-of-range row is ignored, with no haptic feedback.
    if (row < 0 || row >= links_.size())
        return;
    buttonPress_.impactOccurred();
    QDesktopServices::openUrl(QUrl(links_.at(row).toMap().value(QStringLiteral("url")).toString()));
}

} // namespace orvanel
