// One community wallpaper and the decodings of the feed's JSON: the typed decode that every reader of
// the feed shares, the tolerant fallback of a full load, and the lighter decoding of a vote refresh.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QLoggingCategory>
#include <QMetaType>
#include <QString>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcCommunity)

namespace orvanel {

struct ImageData {
    QString url; // absolute address of the image; the record's identity
    qint64 votes = 0;
    std::optional<QString> name;
    std::optional<double> createdAt; // only compared: larger is newer

    // The ordering key: an absent stamp counts as 0.
    double createdAtOrZero() const { return createdAt.value_or(0.0); }
};

// The typed decode of one record or of a whole array: the records, or the description of why not.
struct ImageDecode {
    std::optional<ImageData> image;
    QString error;
};
struct ImageListDecode {
    std::optional<QList<ImageData>> images;
    QString error; // set when images is absent; names the key "url" for a record without a usable address
};

ImageDecode decodeImageData(const QJsonValue& value);
// The typed decode of a body that must be a JSON array of records; one bad element fails the whole array.
ImageListDecode decodeImageList(const QByteArray& body);

// What a full load makes of a 2xx body: the typed decode, else the tolerant fallback.
struct FeedDecode {
    QList<ImageData> images;
    bool fromFallback = false;  // the typed decode failed and the fallback produced the list
    QString primaryDecodeError; // the typed decode's failure, when it failed
};
FeedDecode decodeFeedBody(const QByteArray& body);

// What a vote refresh makes of a body: the typed decode, else the tolerant reading of an array of
// objects, else nothing. Never fails.
QList<ImageData> decodeRefreshBody(const QByteArray& body);

// The body as UTF-8 text for console lines; none when it is not valid UTF-8.
std::optional<QString> utf8Text(const QByteArray& bytes);

} // namespace orvanel

Q_DECLARE_METATYPE(orvanel::ImageData)
