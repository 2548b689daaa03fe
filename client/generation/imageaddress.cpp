#include "imageaddress.h"

#include <QUrl>
#include <optional>

namespace orvanel {

namespace {

struct QueryItem {
    QString name;
    std::optional<QString> value; // none for an item without "="
};

QList<QueryItem> decodedQueryItems(QStringView query) {
    QList<QueryItem> items;
    if (query.isEmpty())
        return items;
    for (QStringView piece : query.split(u'&')) {
        const qsizetype equals = piece.indexOf(u'=');
        const auto decoded = [](QStringView text) { return QUrl::fromPercentEncoding(text.toUtf8()); };
        if (equals < 0)
            items.append({decoded(piece), std::nullopt});
        else
            items.append({decoded(piece.left(equals)), decoded(piece.mid(equals + 1))});
    }
    return items;
}

bool isSignedLink(const QList<QueryItem>& items) {
    for (const QueryItem& item : items)
        if (item.name.startsWith(QLatin1String("X-Goog-")) || item.name == QLatin1String("GoogleAccessId"))
            return true;
    return false;
}

// Percent-encodes a name or value for a query, leaving the characters a query allows as they are but
// encoding the item delimiters "&", "=" and "#", so that the item reads back as it was.
QString encodedQueryPart(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!$'()*+,;:@/?"));
}

QString encodedQuery(const QList<QueryItem>& items) {
    QStringList pieces;
    for (const QueryItem& item : items)
        pieces.append(item.value ? encodedQueryPart(item.name) + u'=' + encodedQueryPart(*item.value)
                                 : encodedQueryPart(item.name));
    return pieces.join(u'&');
}

} // namespace

QString stampImageAddress(const QString& address, qint64 seconds) {
    if (!QUrl(address, QUrl::StrictMode).isValid())
        return address;
    // Splice the new query into the text itself, so that the other parts stay exactly as given.
    const qsizetype fragmentStart = address.indexOf(u'#') < 0 ? address.size() : address.indexOf(u'#');
    const QStringView beforeFragment = QStringView(address).left(fragmentStart);
    const qsizetype queryMark = beforeFragment.indexOf(u'?');
    QList<QueryItem> items;
    if (queryMark >= 0)
        items = decodedQueryItems(beforeFragment.mid(queryMark + 1));
    if (isSignedLink(items))
        return address;
    items.append({QStringLiteral("_ts"), QString::number(seconds)});
    const QStringView withoutQuery = queryMark >= 0 ? beforeFragment.left(queryMark) : beforeFragment;
    return withoutQuery.toString() + u'?' + encodedQuery(items) + address.mid(fragmentStart);
}

} // namespace orvanel
