/*
 * Chooses, fetches, saves and applies one daily wallpaper, and records the run in a small JSON
 * state file. runDaily loads the state and has the source's picker return an address. It then runs
 * the blocking fetch and the desktop change on the blocking-read pool, with the album save between
 * them. Each picker's Pick carries an offline flag that separates a missing network from every
 * other failure. Only the popular picker reads and changes the used list, which runDaily writes
 * back.
 */
#include "dailywallpaper.h"

#include "backend/backend.h"
#include "backend/blockingread.h"
#include "backend/httptransfer.h"
#include "community/imagedata.h"
#include "desktopwallpaper.h"
#include "generation/createimageviewmodel.h"
#include "generation/promptcomposer.h"
#include "limits/limits.h"
#include "photoalbumsaver.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>

namespace orvanel {

namespace {

// The chosen address, or why there is none: offline when no answer came at all.
struct Pick {
    // Empty when no wallpaper was chosen; runDaily then reports error as offline or as failed,
    // according to the flag.
    QString address;
    bool offline = false;
    QString error;
};

Pick failedPick(const QString& error) {
    return {{}, false, error};
}

// Holds either the decoded images or, when they are missing, the Pick to return as the failure.
struct Listing {
    std::optional<QList<ImageData>> images;
    Pick failure;
};

QCoro::Task<Listing> listing(QUrl address) {
    const HttpResult result =
        co_await exchange(makeUncachedRequest(address), "GET", {}, limits::kRequestTimeout);
    // A transport error counts as offline unless an answer came that was not HTTP; that case falls
    // through to the next check as a plain failure.
    if (result.error && result.error->code != TransportErrorCode::badServerResponse)
        co_return Listing{std::nullopt, {{}, true, result.error->description}};
    // Example: a 500 answer yields "<address> answered 500"; a non-HTTP answer puts the error's
    // description in place of the code.
    if (!result.isSuccess())
        co_return Listing{std::nullopt,
                          failedPick(QStringLiteral("%1 answered %2")
                                         .arg(address.toString())
                                         .arg(result.error ? result.error->description
                                                           : QString::number(result.statusCode)))};
    ImageListDecode decoded = decodeImageList(result.body);
    if (!decoded.images)
        co_return Listing{std::nullopt, failedPick(decoded.error)};
    co_return Listing{std::move(decoded.images), {}};
}

QUrl popularPage(int page) {
    QUrl address = backend::url(Endpoint::popular);
    address.setQuery(QStringLiteral("page=") + QString::number(page));
    return address;
}

const QString kNoWallpapers = QStringLiteral("The community has no wallpapers yet");

// The most upvoted wallpaper not used before; when every one has been used, the list starts over.
QCoro::Task<Pick> pickPopular(DailyState& state) {
    // Only page 1 can set this: an empty first page ends the loop before it is filled.
    QString mostUpvoted;
    // Stops at the page limit, at an empty page, or at the first url not in used. A page that
    // cannot be listed aborts the pick even when earlier pages loaded.
    for (int page = 1; page <= limits::kMaxDailyPopularPages; ++page) {
        const Listing listed = co_await listing(popularPage(page));
        if (!listed.images)
            co_return listed.failure;
        if (listed.images->isEmpty())
            break;
        if (mostUpvoted.isEmpty())
            mostUpvoted = listed.images->constFirst().url;
        for (const ImageData& image : *listed.images)
            if (!state.used.contains(image.url))
                co_return Pick{image.url, false, {}};
    }
    if (mostUpvoted.isEmpty())
        co_return failedPick(kNoWallpapers);
    // state belongs to runDaily, which then appends the pick. Example: used [a, b] with pages [a,
    // b] picks a, and used becomes [a].
    state.used.clear();
    co_return Pick{mostUpvoted, false, {}};
}

QCoro::Task<Pick> pickLatest() {
    const Listing listed = co_await listing(backend::url(Endpoint::images));
    if (!listed.images)
        co_return listed.failure;
    if (listed.images->isEmpty())
        co_return failedPick(kNoWallpapers);
    // Ties keep the earlier record, since max_element returns the first of equal largest values.
    const auto newest =
        std::max_element(listed.images->begin(), listed.images->end(), [](const auto& a, const auto& b) {
            return a.createdAtOrZero() < b.createdAtOrZero();
        });
    co_return Pick{newest->url, false, {}};
}

QString anyOf(const QStringList& choices) {
    return choices.at(QRandomGenerator::global()->bounded(int(choices.size())));
}

// A design of random choices, generated as the Create screen does.
QCoro::Task<Pick> pickFresh() {
    CreateImageViewModel generation;
    const QString prompt =
        composePrompt(anyOf(styleChoices()), anyOf(colorChoices()), anyOf(objectChoices()));
    const GenerationOutcome outcome = co_await generation.generateImages(prompt);
    // Success with at least one address takes the first; anything else goes to the probe below.
    if (outcome == GenerationOutcome::succeeded && !generation.imageURLStrings().isEmpty())
        co_return Pick{generation.imageURLStrings().constFirst(), false, {}};
    // The generation client words every failure alike; whether the server answers at all tells offline.
    const BlockingRead probe =
        co_await QtConcurrent::run(&blockingReadPool(), readResource, backend::url(Endpoint::images));
    const QString why = generation.lastError().value_or(QStringLiteral("the generation did not succeed"));
    // A probe body means the server answers, so this is a failure with the generation's error; no
    // body means offline with the probe's error.
    co_return Pick{{}, !probe.body, probe.body ? why : probe.error};
}

QString today() {
    return QDate::currentDate().toString(Qt::ISODate);
}

DesktopWallpaperOutcome setKeptWallpaper(const LibraryImage& image, const QProcessEnvironment& environment) {
    return setDesktopWallpaper(image, environment);
}

// Example: offline("timeout") reads "offline (timeout); keeping today's wallpaper".
DailyOutcome offline(const QString& why) {
    return {DailyOutcome::Outcome::offline,
            QStringLiteral("offline (%1); keeping today's wallpaper").arg(why)};
}

DailyOutcome failed(const QString& why) {
    return {DailyOutcome::Outcome::failed, why};
}

} // namespace

QString DailyState::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("daily.json"));
}

// A missing or unreadable file gives a default state; unparsable JSON and missing or non-string
// values read as empty strings.
DailyState DailyState::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    DailyState state;
    state.day = object.value(QStringLiteral("day")).toString();
    state.address = object.value(QStringLiteral("address")).toString();
    state.picture = object.value(QStringLiteral("picture")).toString();
    for (const QJsonValue& used : object.value(QStringLiteral("used")).toArray())
        state.used.append(used.toString());
    return state;
}

bool DailyState::save(const QString& path) const {
    const QJsonObject object{{QStringLiteral("day"), day},
                             {QStringLiteral("address"), address},
                             {QStringLiteral("picture"), picture},
                             {QStringLiteral("used"), QJsonArray::fromStringList(used)}};
    // QSaveFile replaces the file only on commit, so a failed write keeps the old state. The
    // parent folder is created first, and the first failing step returns false.
    QSaveFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(QJsonDocument(object).toJson()) >= 0 && file.commit();
}

QCoro::Task<DailyOutcome> runDaily(DailyRequest request) {
    DailyState state = DailyState::load(request.statePath);
    Pick pick;
    switch (request.source) {
    case DailySource::popular:
        pick = co_await pickPopular(state);
        break;
    case DailySource::latest:
        pick = co_await pickLatest();
        break;
    case DailySource::fresh:
        pick = co_await pickFresh();
        break;
    }
    // Checked before the empty address, since an offline pick has no address either.
    if (pick.offline)
        co_return offline(pick.error);
    if (pick.address.isEmpty())
        co_return failed(pick.error);

    // The blocking steps run on pool threads: the backend may answer on this very thread.
    const FetchedWallpaper fetched =
        co_await QtConcurrent::run(&blockingReadPool(), fetchWallpaper, pick.address, request.screen);
    if (fetched.outcome == FetchedWallpaper::Outcome::offline)
        co_return offline(fetched.error);
    if (!fetched.image)
        co_return failed(fetched.error);
    const PhotoAlbumSaver saver(PhotoAlbumSaver::AccessRefusal::reported);
    // A failed album save ends the run before the desktop changes and before the state is written.
    if (!co_await saver.saveImage(*fetched.image, request.albumName))
        co_return failed(QStringLiteral("The wallpaper was not saved into the pictures folder"));
    const DesktopWallpaperOutcome set = co_await QtConcurrent::run(&blockingReadPool(), setKeptWallpaper,
                                                                   *fetched.image, request.environment);

    // The state is recorded whatever the desktop outcome was, so an address is marked used even
    // when setting the wallpaper fails below.
    state.day = today();
    state.address = pick.address;
    state.picture = set.file;
    if (request.source == DailySource::popular)
        state.used.append(pick.address);
    if (!state.save(request.statePath))
        co_return failed(QStringLiteral("Cannot write %1").arg(request.statePath));
    // Checked after the save, so a write failure is the message reported when both fail.
    if (set.outcome != DesktopWallpaperOutcome::Outcome::set)
        co_return failed(set.message);
    co_return DailyOutcome{DailyOutcome::Outcome::set,
                           QStringLiteral("Today's wallpaper is %1 (%2)").arg(pick.address, set.file)};
}

} // namespace orvanel
