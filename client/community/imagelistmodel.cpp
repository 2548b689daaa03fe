/*
 * Exposes the feed's records to QML as a flat list model with one row per ImageData and one role
 * per field. Every mutation bumps revision; reset also bumps layoutGeneration, while append and
 * vote changes leave it alone so positions taken from a snapshot stay usable. Replaced lists are
 * handed to releaseInBackground.
 */
#include "imagelistmodel.h"

#include "background.h"

namespace orvanel {

int ImageListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : count();
}

QVariant ImageListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ImageData& record = records_.at(index.row());
    switch (role) {
    case UrlRole:
        return record.url;
    case VotesRole:
        return record.votes;
    case NameRole:
        // Absent name or stamp gives an invalid QVariant, which QML sees as undefined.
        return record.name ? QVariant(*record.name) : QVariant();
    case CreatedAtRole:
        return record.createdAt ? QVariant(*record.createdAt) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> ImageListModel::roleNames() const {
    return {{UrlRole, "url"}, {VotesRole, "votes"}, {NameRole, "name"}, {CreatedAtRole, "createdAt"}};
}

int ImageListModel::indexOfUrl(const QString& url) const {
    for (qsizetype row = 0; row < records_.size(); ++row)
        if (records_.at(row).url == url)
            return int(row);
    return -1;
}

QVariantMap ImageListModel::get(int row) const {
    if (row < 0 || row >= count())
        return {};
    QVariantMap map;
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
    return map;
}

void ImageListModel::reset(QList<ImageData> records) {
    // Taken before the swap, since afterwards records no longer holds the new rows.
    const bool countChanges = records.size() != records_.size();
    beginResetModel();
    // The old list is swapped out and passed on in one step, and the model never holds both.
    releaseInBackground(std::exchange(records_, std::move(records)));
    ++layoutGeneration_;
    ++revision_;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void ImageListModel::append(const QList<ImageData>& records) {
    if (records.isEmpty())
        return;
    // New rows take positions count() to count()+n-1, e.g. 3 records onto 5 rows are rows 5 to 7.
    beginInsertRows({}, count(), count() + int(records.size()) - 1);
    records_.append(records);
    ++revision_;
    endInsertRows();
    emit countChanged();
}

void ImageListModel::setVotes(const QList<std::pair<int, qint64>>& changes) {
    if (changes.isEmpty())
        return;
    int first = count();
    int last = -1;
    for (const auto& [row, votes] : changes) {
        // Rows are not range-checked here, so each row must be below count().
        records_[row].votes = votes;
        first = std::min(first, row);
        last = std::max(last, row);
    }
    ++revision_;
    // One notification spans the lowest to the highest row changed, so rows in between that did
    // not change are announced too.
    emit dataChanged(index(first), index(last), {VotesRole});
}

// The caller must pass a list of the same length, and one that differs from the current rows only
// in votes within first..last. No reset or count signal is sent.
void ImageListModel::replaceVotes(QList<ImageData> records, int first, int last) {
    Q_ASSERT(records.size() == records_.size());
    releaseInBackground(std::exchange(records_, std::move(records)));
    ++revision_;
    emit dataChanged(index(first), index(last), {VotesRole});
}

} // namespace orvanel
