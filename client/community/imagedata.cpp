/*
 * Turns the feed's JSON bodies into ImageData records. Every reader first runs the strict typed
 * decode (parse, then decodeArray, then decodeImageData for each element), which fails on the
 * first bad element and says why. A full load and a vote refresh then fall back to tolerant
 * readings of the same parsed array when that decode fails, and a full load also falls back when
 * it yields nothing. The fallbacks keep what they can instead of failing. utf8Text exists only to
 * turn raw bodies into console text.
 */
#include "imagedata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(lcCommunity, "orvanel.community")

namespace orvanel {

namespace {

// The phrase for the type of a value, used inside error messages. Undefined, which is what an
// absent key or out-of-range index gives, reads as "nothing".
QString jsonTypeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// A JSON number with a whole value that fits 64 bits (12 and 12.0, not 12.5 or 1e30).
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const qint64 whole = value.toInteger(0);
    if (whole != 0 || value.toDouble() == 0.0)
        return whole;
    return std::nullopt;
}

// The members every reading agrees on once "url" is known.
ImageData recordWith(QString url, const QJsonObject& object) {
    ImageData record;
    record.url = std::move(url);
    // A missing, fractional or non-numeric "votes" counts as 0 rather than failing the record.
    record.votes = wholeNumber(object.value(QLatin1String("votes"))).value_or(0);
    const QJsonValue name = object.value(QLatin1String("name"));
    if (name.isString())
        record.name = name.toString();
    const QJsonValue createdAt = object.value(QLatin1String("createdAt"));
    // Any number is accepted here, fractional included; a non-number leaves createdAt absent,
    // which createdAtOrZero orders as 0.
    if (createdAt.isDouble())
        record.createdAt = createdAt.toDouble();
    return record;
}

// A bare address string becomes a record with 0 votes and no name or stamp.
ImageData recordForAddress(QString url) {
    ImageData record;
    record.url = std::move(url);
    return record;
}

struct ParsedBody {
    QJsonDocument document;
    QString error; // set when the body is not JSON
};

ParsedBody parse(const QByteArray& body) {
    QJsonParseError parseError;
    // The document is kept even when parsing failed, so callers can test isArray on it; it is then
    // not an array and no fallback runs.
    ParsedBody parsed{QJsonDocument::fromJson(body, &parseError), {}};
    if (parseError.error != QJsonParseError::NoError)
        parsed.error = QStringLiteral("The data is not valid JSON: %1 at offset %2.")
                           .arg(parseError.errorString())
                           .arg(parseError.offset);
    return parsed;
}

ImageListDecode decodeArray(const ParsedBody& parsed) {
    if (!parsed.error.isEmpty())
        return {std::nullopt, parsed.error};
    // Only the top-level shape is reported here; element faults are reported below with their
    // index.
    if (!parsed.document.isArray())
        return {std::nullopt, QStringLiteral("Expected an array of wallpapers but found %1 instead.")
                                  .arg(parsed.document.isObject() ? QStringLiteral("an object")
                                                                  : QStringLiteral("another value"))};
    const QJsonArray array = parsed.document.array();
    QList<ImageData> images;
    images.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        ImageDecode decoded = decodeImageData(array.at(index));
        if (!decoded.image)
            return {std::nullopt, QStringLiteral("Element %1: %2").arg(index).arg(decoded.error)};
        images.append(std::move(*decoded.image));
    }
    return {std::move(images), {}};
}

// The tolerant reading of an array whose elements are all objects; none when one is not an object.
// Elements without a string "url" are dropped.
std::optional<QList<ImageData>> readObjectsTolerantly(const QJsonArray& array) {
    QList<ImageData> images;
    images.reserve(array.size());
    for (const QJsonValue& element : array) {
        // One non-object element refuses the whole array, whereas an object without a string "url"
        // is only skipped.
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        const QJsonValue url = object.value(QLatin1String("url"));
        if (url.isString())
            images.append(recordWith(url.toString(), object));
    }
    return images;
}

// One record per address of an array whose elements are all strings; none otherwise.
std::optional<QList<ImageData>> readAddresses(const QJsonArray& array) {
    QList<ImageData> images;
    images.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isString())
            return std::nullopt;
        images.append(recordForAddress(element.toString()));
    }
    return images;
}

} // namespace

// A string element is accepted as an address, so a mixed array of strings and objects with urls
// still decodes.
ImageDecode decodeImageData(const QJsonValue& value) {
    if (value.isString())
        return {recordForAddress(value.toString()), {}};
    if (!value.isObject())
        return {std::nullopt,
                QStringLiteral("Expected a wallpaper object or address string but found %1 instead.")
                    .arg(jsonTypeName(value))};
    const QJsonObject object = value.toObject();
    const QJsonValue url = object.value(QLatin1String("url"));
    if (!url.isString())
        return {std::nullopt, QStringLiteral("Data corrupted at key \"url\": Missing/invalid url")};
    return {recordWith(url.toString(), object), {}};
}

ImageListDecode decodeImageList(const QByteArray& body) {
    return decodeArray(parse(body));
}

FeedDecode decodeFeedBody(const QByteArray& body) {
    const ParsedBody parsed = parse(body);
    ImageListDecode typed = decodeArray(parsed);
    // An empty typed result falls through as well, but fromFallback stays false because the typed
    // decode did not fail.
    if (typed.images && !typed.images->isEmpty())
        return {std::move(*typed.images), false, {}};
    FeedDecode result;
    if (!typed.images) {
        result.fromFallback = true;
        // fromFallback is set from the typed failure alone, so it can be true while the fallback
        // below finds nothing and images stays empty.
        result.primaryDecodeError = typed.error;
    }
    if (parsed.document.isArray()) {
        const QJsonArray array = parsed.document.array();
        // The objects reading is tried first, e.g. [{"url":"a"},{"name":"x"}] fails the typed
        // decode at element 1 and yields one record "a" here. The address reading runs only when
        // some element is not an object.
        if (auto objects = readObjectsTolerantly(array))
            result.images = std::move(*objects);
        else if (auto addresses = readAddresses(array))
            result.images = std::move(*addresses);
    }
    return result;
}

QList<ImageData> decodeRefreshBody(const QByteArray& body) {
    const ParsedBody parsed = parse(body);
    ImageListDecode typed = decodeArray(parsed);
    // Unlike a full load, an empty typed result is returned as it is.
    if (typed.images)
        return std::move(*typed.images);
    if (parsed.document.isArray())
        return readObjectsTolerantly(parsed.document.array()).value_or(QList<ImageData>{});
    return {};
}

std::optional<QString> utf8Text(const QByteArray& bytes) {
    // Stateless means nothing carries over between calls, so a multibyte sequence cut off at the
    // end of the bytes counts as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace orvanel
