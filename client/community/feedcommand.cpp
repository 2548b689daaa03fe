// `orvanel feed`: one full load of the community feed, ordered as the feed screen orders it, on stdout.
#include "app/commands.h"
#include "feedloader.h"
#include "homeimageviewer.h"
#include "platform/commandline.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cstdio>

namespace orvanel {

namespace {

// The value is compared with the lower-cased labels without being lowered itself, so "latest"
// selects latest while "Latest" matches nothing.
std::optional<HomeImageViewer::SortMode> sortModeFromOption(const QString& value) {
    for (auto mode : {HomeImageViewer::SortMode::latest, HomeImageViewer::SortMode::oldest,
                      HomeImageViewer::SortMode::random})
        if (HomeImageViewer::label(mode).toLower() == value)
            return mode;
    return std::nullopt;
}

// An absent stamp prints as "-", so each line still has three tab-separated columns.
QString stampText(const std::optional<double>& stamp) {
    return stamp ? QString::number(*stamp, 'g', QLocale::FloatingPointShortest) : QStringLiteral("-");
}

QByteArray asLines(const QList<ImageData>& images) {
    QByteArray text;
    for (const ImageData& image : images)
        text +=
            (QString::number(image.votes) + u'\t' + stampText(image.createdAt) + u'\t' + image.url + u'\n')
                .toUtf8();
    return text;
}

// An absent name or createdAt becomes JSON null rather than being left out; fallback tells whether
// the body needed the fallback decode.
QByteArray asJson(const QList<ImageData>& images, bool fromFallback) {
    QJsonArray records;
    for (const ImageData& image : images)
        records.append(QJsonObject{
            {QStringLiteral("url"), image.url},
            {QStringLiteral("votes"), image.votes},
            {QStringLiteral("name"), image.name ? QJsonValue(*image.name) : QJsonValue()},
            {QStringLiteral("createdAt"), image.createdAt ? QJsonValue(*image.createdAt) : QJsonValue()},
        });
    const QJsonObject root{{QStringLiteral("fallback"), fromFallback}, {QStringLiteral("images"), records}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

int runFeedCommand(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints the community feed as the app orders it."));
    const QCommandLineOption sortOption(QStringLiteral("sort"), QStringLiteral("latest, oldest or random."),
                                        QStringLiteral("mode"), QStringLiteral("latest"));
    const QCommandLineOption jsonOption(QStringLiteral("json"), QStringLiteral("Print JSON."));
    parser.addOptions({sortOption, jsonOption});
    // A status from parseCommandLine ends the command with that status; none means go on.
    if (const std::optional<int> status = parseCommandLine(
            parser, arguments, QStringLiteral("orvanel feed [--sort latest|oldest|random] [--json]")))
        return *status;
    const std::optional<HomeImageViewer::SortMode> mode = sortModeFromOption(parser.value(sortOption));
    if (!mode) {
        std::fprintf(stderr, "orvanel feed: --sort takes latest, oldest or random\n");
        return kBadArgumentsStatus;
    }

    // waitFor runs the load to its end here; a failed load has already written its console line,
    // so only the exit status reports it.
    const std::optional<FeedLoad> load = QCoro::waitFor(loadImages());
    if (!load)
        return 1;
    // A viewer without a screen orders the list exactly as the feed screen does: newest first as
    // the base, then reversed or shuffled for the chosen mode.
    HomeImageViewer viewer;
    viewer.setSortMode(*mode);
    viewer.setLoadedImages(load->images);
    const QByteArray output = parser.isSet(jsonOption) ? asJson(viewer.displayedImages(), load->fromFallback)
                                                       : asLines(viewer.displayedImages());
    // The output is written as raw bytes of known length, so its UTF-8 text passes through
    // unchanged.
    std::fwrite(output.constData(), 1, size_t(output.size()), stdout);
    return 0;
}

} // namespace orvanel
