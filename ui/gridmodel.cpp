#include "ui/gridmodel.h"

#include <QFont>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace ui {

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_cols)
        return {};
    const int r = index.row();
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_text[size_t(r) * m_cols + c];
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(int(m_alignment.value(c, Qt::AlignLeft | Qt::AlignVCenter)));
    case Qt::BackgroundRole: {
        const auto it = m_styles[r].constFind(c);
        if (it != m_styles[r].cend() && it->background.isValid())
            return it->background;
        return {};
    }
    case Qt::ForegroundRole: {
        const auto it = m_styles[r].constFind(c);
        if (it != m_styles[r].cend() && it->foreground.isValid())
            return it->foreground;
        return {};
    }
    case Qt::FontRole: {
        const auto it = m_styles[r].constFind(c);
        if (it != m_styles[r].cend() && it->bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole)
            return section + 1;
        return {};
    }
    if (section < 0 || section >= m_cols)
        return {};
    if (role == Qt::DisplayRole)
        return m_headings.value(section);
    if (role == Qt::FontRole && m_headingBold.value(section, false)) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString old = text(index.row(), index.column());
    const QString now = value.toString();
    if (old == now)
        return true;
    setText(index.row(), index.column(), now);
    Q_EMIT cellEdited(index.row(), index.column(), old, now);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_editable.contains(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    sortRows(column, order == Qt::DescendingOrder);
}

void GridModel::fill(int rows, int cols, std::vector<QString> &&texts)
{
    beginResetModel();
    m_rows = rows;
    if (cols != m_cols) {
        m_cols = cols;
        m_headings.resize(cols);
        m_headingBold.resize(cols);
        m_alignment.resize(cols, Qt::AlignLeft | Qt::AlignVCenter);
    }
    m_text = std::move(texts);
    m_text.resize(size_t(rows) * cols);
    m_styles.assign(size_t(rows), {});
    endResetModel();
}

void GridModel::clear(int cols)
{
    fill(0, cols, {});
}

void GridModel::setColumnCount(int cols)
{
    if (cols == m_cols)
        return;
    beginResetModel();
    std::vector<QString> t(size_t(m_rows) * cols);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < std::min(cols, m_cols); ++c)
            t[size_t(r) * cols + c] = std::move(m_text[size_t(r) * m_cols + c]);
    m_text = std::move(t);
    m_cols = cols;
    m_headings.resize(cols);
    m_headingBold.resize(cols);
    m_alignment.resize(cols, Qt::AlignLeft | Qt::AlignVCenter);
    endResetModel();
}

void GridModel::setRowCount(int rows)
{
    if (rows == m_rows)
        return;
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_text.resize(size_t(rows) * m_cols);
        m_styles.resize(size_t(rows));
        m_rows = rows;
        endInsertRows();
    } else {
        beginRemoveRows({}, rows, m_rows - 1);
        m_text.resize(size_t(rows) * m_cols);
        m_styles.resize(size_t(rows));
        m_rows = rows;
        endRemoveRows();
    }
}

int GridModel::appendRow(const QStringList &cells)
{
    const int r = m_rows;
    beginInsertRows({}, r, r);
    m_text.resize(size_t(r + 1) * m_cols);
    m_styles.resize(size_t(r + 1));
    for (int c = 0; c < std::min<int>(m_cols, cells.size()); ++c)
        m_text[size_t(r) * m_cols + c] = cells.at(c);
    m_rows = r + 1;
    endInsertRows();
    return r;
}

void GridModel::removeRows(int row, int count)
{
    if (row < 0 || count <= 0 || row + count > m_rows)
        return;
    beginRemoveRows({}, row, row + count - 1);
    m_text.erase(m_text.begin() + qsizetype(row) * m_cols, m_text.begin() + qsizetype(row + count) * m_cols);
    m_styles.erase(m_styles.begin() + row, m_styles.begin() + row + count);
    m_rows -= count;
    endRemoveRows();
}

void GridModel::setHeadings(const QStringList &headings)
{
    if (headings.size() > m_cols)
        setColumnCount(int(headings.size()));
    for (int c = 0; c < headings.size(); ++c)
        m_headings[c] = headings.at(c);
    if (m_cols > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
}

void GridModel::setHeading(int col, const QString &text)
{
    if (col < 0 || col >= m_cols)
        return;
    m_headings[col] = text;
    Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
}

QString GridModel::heading(int col) const
{
    return m_headings.value(col);
}

void GridModel::setHeadingBold(int col, bool bold)
{
    if (col < 0 || col >= m_cols)
        return;
    m_headingBold[col] = bold;
    Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
}

bool GridModel::headingBold(int col) const
{
    return m_headingBold.value(col, false);
}

QString GridModel::text(int row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return {};
    return m_text[size_t(row) * m_cols + col];
}

void GridModel::setText(int row, int col, const QString &text)
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return;
    m_text[size_t(row) * m_cols + col] = text;
    const auto i = index(row, col);
    Q_EMIT dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

QStringList GridModel::rowTexts(int row) const
{
    QStringList out;
    for (int c = 0; c < m_cols; ++c)
        out << text(row, c);
    return out;
}

void GridModel::setCellStyle(int row, int col, const CellStyle &style)
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return;
    m_styles[row][col] = style;
    const auto i = index(row, col);
    Q_EMIT dataChanged(i, i, {Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole});
}

GridModel::CellStyle GridModel::cellStyle(int row, int col) const
{
    if (row < 0 || row >= m_rows)
        return {};
    return m_styles[row].value(col);
}

void GridModel::setRowStyle(int row, const CellStyle &style)
{
    if (row < 0 || row >= m_rows)
        return;
    for (int c = 0; c < m_cols; ++c)
        m_styles[row][c] = style;
    if (m_cols > 0)
        Q_EMIT dataChanged(index(row, 0), index(row, m_cols - 1), {Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole});
}

void GridModel::clearStyles()
{
    beginResetModel();
    m_styles.assign(size_t(m_rows), {});
    endResetModel();
}

void GridModel::setColumnAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= m_cols)
        return;
    m_alignment[col] = alignment | Qt::AlignVCenter;
    if (m_rows > 0)
        Q_EMIT dataChanged(index(0, col), index(m_rows - 1, col), {Qt::TextAlignmentRole});
}

Qt::Alignment GridModel::columnAlignment(int col) const
{
    return m_alignment.value(col, Qt::AlignLeft | Qt::AlignVCenter);
}

void GridModel::setEditableColumns(const QList<int> &cols)
{
    m_editable = cols;
}

namespace {

// The flexible grid's generic sort: a cell that reads as a number compares as a number.
struct SortKey
{
    bool isNumber;
    double number;
    QString text;
};

SortKey makeKey(const QString &s)
{
    QString t = s.trimmed();
    bool ok = false;
    double v = 0.0;
    // "1.200" in an Italian grid is twelve hundred (kilometres, counts), not one point two.
    static const QRegularExpression italianGrouped(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+(,\\d*)?$"));
    if (italianGrouped.match(t).hasMatch()) {
        QString it = t;
        it.remove(QLatin1Char('.'));
        it.replace(QLatin1Char(','), QLatin1Char('.'));
        v = it.toDouble(&ok);
        return {ok, ok ? v : 0.0, t};
    }
    v = t.toDouble(&ok);
    if (!ok && !t.isEmpty()) {
        // Italian amounts "1.234,50"
        QString it = t;
        it.remove(QLatin1Char('.'));
        it.replace(QLatin1Char(','), QLatin1Char('.'));
        v = it.toDouble(&ok);
    }
    return {ok, ok ? v : 0.0, t};
}

} // namespace

void GridModel::sortRows(int col, bool descending)
{
    if (col < 0 || col >= m_cols || m_rows < 2)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<SortKey> keys;
    keys.reserve(size_t(m_rows));
    for (int r = 0; r < m_rows; ++r)
        keys.push_back(makeKey(m_text[size_t(r) * m_cols + col]));
    std::vector<int> order(static_cast<size_t>(m_rows));
    std::iota(order.begin(), order.end(), 0);
    auto less = [&](int a, int b) {
        const SortKey &x = keys[size_t(a)];
        const SortKey &y = keys[size_t(b)];
        if (x.isNumber != y.isNumber)
            return x.isNumber;
        if (x.isNumber)
            return x.number < y.number;
        return QString::compare(x.text, y.text, Qt::CaseInsensitive) < 0;
    };
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    else
        std::stable_sort(order.begin(), order.end(), less);

    const QModelIndexList before = persistentIndexList();
    std::vector<int> newPos(static_cast<size_t>(m_rows));
    std::vector<QString> text(m_text.size());
    std::vector<QHash<int, CellStyle>> styles(static_cast<size_t>(m_rows));
    for (int n = 0; n < m_rows; ++n) {
        const int o = order[size_t(n)];
        newPos[size_t(o)] = n;
        for (int c = 0; c < m_cols; ++c)
            text[size_t(n) * m_cols + c] = std::move(m_text[size_t(o) * m_cols + c]);
        styles[size_t(n)] = std::move(m_styles[size_t(o)]);
    }
    m_text = std::move(text);
    m_styles = std::move(styles);
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto &i : before)
        after << index(newPos[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace ui
