// A list of wallpapers as a QML ListView or pager binds to it: one row per record, roles by field name.
#pragma once

#include "imagedata.h"

#include <QAbstractListModel>

namespace orvanel {

class ImageListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
  public:
    enum Role { UrlRole = Qt::UserRole + 1, VotesRole, NameRole, CreatedAtRole };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(records_.size()); }
    const QList<ImageData>& records() const { return records_; }
    // Row of the first record with this url, or -1.
    Q_INVOKABLE int indexOfUrl(const QString& url) const;
    Q_INVOKABLE QVariantMap get(int row) const;

    // Replaces every row; bumps layoutGeneration.
    void reset(QList<ImageData> records);
    // Adds rows at the end; the rows before keep their positions (and their views).
    void append(const QList<ImageData>& records);
    // Changes vote counts in place, one notification for the rows touched. Each change is (row, votes).
    void setVotes(const QList<std::pair<int, qint64>>& changes);
    // Swaps in a copy of the current rows that differs only in the votes of rows first to last; only
    // valid while revision() is what it was when the copy was taken.
    void replaceVotes(QList<ImageData> records, int first, int last);
    // Changes whenever reset() replaces the rows, so work started on a snapshot can tell whether its
    // row positions still hold.
    quint64 layoutGeneration() const { return layoutGeneration_; }
    // Changes with every change of the rows, vote counts included.
    quint64 revision() const { return revision_; }

  signals:
    void countChanged();

  private:
    QList<ImageData> records_;
    quint64 layoutGeneration_ = 0;
    quint64 revision_ = 0;
};

} // namespace orvanel
