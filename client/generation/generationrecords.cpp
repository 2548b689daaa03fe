/*
 * Decodes the backend's JSON answers into the generation records and turns a refused create answer
 * into failure text. Each decode builds one RecordReader over the body, reads the record's
 * declared keys in a fixed order and hands the reader to finish, which keeps the record only when
 * no read failed. The reader stores only the first failure, so the earliest bad key in that order
 * is the one reported. errorTextFromBody reuses the error record's decoder and falls back to
 * bodyTextOrStatus when the body is not an error record.
 */
#include "generationrecords.h"

#include <QCborValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace orvanel {

namespace {

// Reads the declared keys of one JSON object and keeps the first reason the record cannot decode.
// After a failure every read returns an empty value; the caller checks error() once at the end.
class RecordReader {
  public:
    // On invalid JSON or a non-object, object_ stays empty and error_ is set, so every later read
    // returns an empty value.
    explicit RecordReader(const QByteArray& body) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            fail(QStringLiteral("the server's answer is not valid JSON (%1 at offset %2).")
                     .arg(parseError.errorString())
                     .arg(parseError.offset));
        else if (!document.isObject())
            fail(QStringLiteral("the server's answer is not a JSON object."));
        else
            object_ = document.object();
    }

    QString requiredString(const QString& key) { return required(key, optionalString(key)); }

    std::optional<QString> optionalString(const QString& key) {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isString())
            return wrongType(key, "a string");
        return value.toString();
    }

    std::optional<qint64> optionalInteger(const QString& key) {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        // The parser keeps integers exactly; fractions and numbers beyond 64 bits are not integers.
        const QCborValue number = QCborValue::fromJsonValue(value);
        if (!number.isInteger())
            return wrongType(key, "a signed 64-bit integer");
        return number.toInteger();
    }

    QStringList requiredStringArray(const QString& key) { return required(key, optionalStringArray(key)); }

    const QString& error() const { return error_; }

  private:
    std::optional<QStringList> optionalStringArray(const QString& key) {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isArray())
            return wrongType(key, "an array of strings");
        QStringList strings;
        // A single non-string element rejects the whole array; no partial list is returned.
        for (const QJsonValue element : value.toArray()) {
            if (!element.isString())
                return wrongType(key, "an array of strings");
            strings.append(element.toString());
        }
        return strings;
    }

    // The value of key, or undefined when the key is absent or null (or reading already failed).
    QJsonValue present(const QString& key) const {
        if (!error_.isEmpty())
            return QJsonValue(QJsonValue::Undefined);
        const QJsonValue value = object_.value(key);
        // Null is treated like an absent key, so an optional key may be null, while a required key
        // set to null fails with the "missing or null" message.
        return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
    }

    // The error_ check keeps a wrong-type or parse failure from being replaced by the less precise
    // "missing" message. value_or fills the field with an empty value, which finish discards when
    // an error is set.
    template <typename T> T required(const QString& key, std::optional<T> value) {
        if (!value && error_.isEmpty())
            fail(QStringLiteral("the required key \"%1\" is missing or null in the server's answer.")
                     .arg(key));
        return value.value_or(T());
    }

    // Records the mismatch; converts to an empty optional of any type.
    std::nullopt_t wrongType(const QString& key, const char* expected) {
        fail(QStringLiteral("the key \"%1\" of the server's answer is not %2.")
                 .arg(key, QLatin1String(expected)));
        return std::nullopt;
    }

    void fail(const QString& reason) {
        if (error_.isEmpty())
            error_ = QStringLiteral("The data couldn't be read: ") + reason;
    }

    QJsonObject object_;
    QString error_;
};

template <typename Record> Decoded<Record> finish(const RecordReader& reader, Record record) {
    if (!reader.error().isEmpty())
        return {std::nullopt, reader.error()};
    return {std::move(record), QString()};
}

} // namespace

// jobId is read before status, so a body lacking both reports jobId.
Decoded<QueueCreateImageResponse> QueueCreateImageResponse::decode(const QByteArray& body) {
    RecordReader reader(body);
    QueueCreateImageResponse record;
    record.jobId = reader.requiredString(QStringLiteral("jobId"));
    record.status = reader.requiredString(QStringLiteral("status"));
    record.pollAfterMs = reader.optionalInteger(QStringLiteral("pollAfterMs"));
    record.message = reader.optionalString(QStringLiteral("message"));
    return finish(reader, std::move(record));
}

Decoded<QueueImageStatusResponse> QueueImageStatusResponse::decode(const QByteArray& body) {
    RecordReader reader(body);
    QueueImageStatusResponse record;
    record.jobId = reader.requiredString(QStringLiteral("jobId"));
    record.status = reader.requiredString(QStringLiteral("status"));
    record.images = reader.requiredStringArray(QStringLiteral("images"));
    record.error = reader.optionalString(QStringLiteral("error"));
    record.queuePosition = reader.optionalInteger(QStringLiteral("queuePosition"));
    record.retryAfterMs = reader.optionalInteger(QStringLiteral("retryAfterMs"));
    record.attempts = reader.optionalInteger(QStringLiteral("attempts"));
    return finish(reader, std::move(record));
}

Decoded<CreateImageResponse> CreateImageResponse::decode(const QByteArray& body) {
    RecordReader reader(body);
    CreateImageResponse record;
    record.images = reader.requiredStringArray(QStringLiteral("images"));
    return finish(reader, std::move(record));
}

// Both members are optional, so any JSON object decodes. Only invalid JSON, a non-object or a
// non-string member fails.
Decoded<CreateImageErrorResponse> CreateImageErrorResponse::decode(const QByteArray& body) {
    RecordReader reader(body);
    CreateImageErrorResponse record;
    record.error = reader.optionalString(QStringLiteral("error"));
    record.message = reader.optionalString(QStringLiteral("message"));
    return finish(reader, std::move(record));
}

QString bodyTextOrStatus(const QByteArray& body, int statusCode) {
    // Any invalid UTF-8 makes the decoder report an error, and the text is then replaced by the
    // status. Example: status 503 gives "HTTP 503".
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return statusCodeText(statusCode);
    return text;
}

QString statusCodeText(int statusCode) {
    return QStringLiteral("HTTP ") + QString::number(statusCode);
}

QString errorTextFromBody(const QByteArray& body, int statusCode) {
    const Decoded<CreateImageErrorResponse> decoded = CreateImageErrorResponse::decode(body);
    // A body that is not an error record, such as {"error":5} or plain text, is returned as text
    // rather than dropped.
    if (!decoded.record)
        return bodyTextOrStatus(body, statusCode);
    QStringList members;
    for (const std::optional<QString>& member : {decoded.record->error, decoded.record->message})
        if (member)
            members.append(*member);
    // Example: {"error":"quota","message":"try later"} gives "quota – try later". {} gives an
    // empty string, which the caller has to replace.
    return members.join(QStringLiteral(" \u2013 "));
}

} // namespace orvanel
