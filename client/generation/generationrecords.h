// The JSON records of the backend's generation job protocol and the failure text of a refused
// create request. Decoding is strict about the keys a record declares and ignores every other key.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvanel {

// A decoded record, or why the body did not decode (worded for lastError).
template <typename Record> struct Decoded {
    std::optional<Record> record;
    QString error;
};

// The 2xx answer of the create request when the backend queued the job.
struct QueueCreateImageResponse {
    QString jobId;
    QString status;
    std::optional<qint64> pollAfterMs;
    std::optional<QString> message;

    static Decoded<QueueCreateImageResponse> decode(const QByteArray& body);
};

// The 2xx answer of the status request.
struct QueueImageStatusResponse {
    QString jobId;
    QString status;
    QStringList images; // present in every answer, empty until the job succeeded
    std::optional<QString> error;
    std::optional<qint64> queuePosition;
    std::optional<qint64> retryAfterMs;
    std::optional<qint64> attempts;

    static Decoded<QueueImageStatusResponse> decode(const QByteArray& body);
};

// A direct 2xx answer of the create request that already carries the images.
struct CreateImageResponse {
    QStringList images;

    static Decoded<CreateImageResponse> decode(const QByteArray& body);
};

// The body of a refused create request; any JSON object decodes as one.
struct CreateImageErrorResponse {
    std::optional<QString> error;
    std::optional<QString> message;

    static Decoded<CreateImageErrorResponse> decode(const QByteArray& body);
};

// The failure text of a non-2xx create answer: the error record's present members joined by " – ",
// or, when the body is no error record, the body as text ("HTTP " and the status code when the body
// is not UTF-8). May be empty; the caller supplies its own fallback.
QString errorTextFromBody(const QByteArray& body, int statusCode);

// The body as text, or statusCodeText when it is not valid UTF-8.
QString bodyTextOrStatus(const QByteArray& body, int statusCode);
// "HTTP " and the status code in decimal.
QString statusCodeText(int statusCode);

} // namespace orvanel
