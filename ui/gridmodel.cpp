/*
 * Stores a grid's text row-major in one vector of rows times columns, together with headings,
 * heading bold flags and column alignments, and serves all of them to Qt views through the model
 * roles. Cell styles are deduplicated into a palette whose entry 0 is plain. Each cell holds a
 * palette number, and the per-cell table stays empty until the first styled cell so that an
 * unstyled grid needs no style storage. Shape changes (fill, setColumnCount, setRowCount,
 * appendRow, removeRows) keep the text and style tables in the same row-major layout. sortRows
 * permutes both tables in place and then remaps persistent indexes.
 */
#include "ui/gridmodel.h"

#include <QFont>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace ui {

GridModel::Styles::Styles(int rows, int cols) : m_cols(cols)
{
    m_cells.assign(size_t(std::max(rows, 0)) * std::max(cols, 0), 0);
}

GridModel::Styles::Key GridModel::Styles::keyOf(const CellStyle &style)
{
    // Bit 1 marks a valid background, bit 2 a valid foreground and bit 4 bold, so two styles with
    // the same colours but different bold get different keys.
    const quint8 flags =
        (style.background.isValid() ? 1 : 0) | (style.foreground.isValid() ? 2 : 0) | (style.bold ? 4 : 0);
    return {style.background.isValid() ? style.background.rgba() : 0u,
            style.foreground.isValid() ? style.foreground.rgba() : 0u, flags};
}

quint32 GridModel::Styles::add(const CellStyle &style)
{
    const Key key = keyOf(style);
    // A style with no valid colour and no bold is plain and always maps to number 0 without
    // growing the palette.
    if (key.flags == 0)
        return 0; // plain
    // Equal styles share one palette number, so a row painted the same colour a thousand times
    // adds one entry.
    const auto it = m_numbers.constFind(key);
    if (it != m_numbers.cend())
        return *it;
    const auto n = quint32(m_palette.size());
    m_palette.push_back(style);
    m_numbers.insert(key, n);
    return n;
}

void GridModel::Styles::set(int row, int col, quint32 style)
{
    // Negative positions, columns past the width and numbers not yet in the palette are ignored;
    // rows past the end are dropped by the size check below.
    if (row < 0 || col < 0 || col >= m_cols || style >= m_palette.size())
        return;
    const size_t i = size_t(row) * m_cols + col;
    if (i < m_cells.size())
        m_cells[i] = style;
}

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent)
{
}

const GridModel::CellStyle &GridModel::styleAt(int row, int col) const
{
    // An empty cell table means every cell is plain, answered from the palette's first entry.
    // Callers must pass coordinates inside the grid, because this does no range check.
    if (m_styles.m_cells.empty())
        return m_styles.m_palette.front();
    return m_styles.m_palette[m_styles.m_cells[size_t(row) * m_cols + col]];
}

quint32 GridModel::styleNumber(const CellStyle &style)
{
    return m_styles.add(style);
}

namespace {

// Per-cell numbers of a `rows` x `cols` table taken from one of another shape: what fits is kept, the
// rest is plain.
std::vector<quint32> reshaped(std::vector<quint32> &&cells, int oldRows, int oldCols, int rows, int cols)
{
    // With the same width the row-major layout lines up, so a resize drops rows from the end or
    // appends plain ones.
    if (cols == oldCols) {
        cells.resize(size_t(rows) * cols, 0);
        return std::move(cells);
    }
    // With another width each overlapping cell is copied to its new position; for example, going
    // from 3 columns to 2 keeps columns 0 and 1 of every shared row.
    std::vector<quint32> out(size_t(rows) * cols, 0);
    for (int r = 0; r < std::min(rows, oldRows); ++r)
        for (int c = 0; c < std::min(cols, oldCols); ++c)
            out[size_t(r) * cols + c] = cells[size_t(r) * oldCols + c];
    return out;
}

} // namespace

// Takes the old shape from m_rows and m_cols, so callers must run it before updating those fields.
void GridModel::reshapeStyles(int rows, int cols)
{
    if (!m_styles.m_cells.empty())
        m_styles.m_cells = reshaped(std::move(m_styles.m_cells), m_rows, m_cols, rows, cols);
    m_styles.m_cols = cols;
}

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
        // Columns without an alignment set fall back to left and vertically centred.
        return QVariant::fromValue(int(m_alignment.value(c, Qt::AlignLeft | Qt::AlignVCenter)));
    case Qt::BackgroundRole: {
        const CellStyle &st = styleAt(r, c);
        return st.background.isValid() ? QVariant(st.background) : QVariant();
    }
    case Qt::ForegroundRole: {
        const CellStyle &st = styleAt(r, c);
        return st.foreground.isValid() ? QVariant(st.foreground) : QVariant();
    }
    case Qt::FontRole: {
        if (!styleAt(r, c).bold)
            return {};
        QFont f;
        f.setBold(true);
        return f;
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Vertical headings number the rows from 1.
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
    // An unchanged value reports success without emitting cellEdited, so listeners see only real
    // edits along with the old text.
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
    // Only columns listed by setEditableColumns can be edited; every other cell is just enabled
    // and selectable.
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
    fill(rows, cols, std::move(texts), Styles(0, cols));
}

void GridModel::fill(int rows, int cols, std::vector<QString> &&texts, Styles &&styles)
{
    beginResetModel();
    m_rows = rows;
    // Headings, heading bold flags and alignments are kept when the width stays the same, so a
    // refill of the same layout keeps its look.
    if (cols != m_cols) {
        m_cols = cols;
        m_headings.resize(cols);
        m_headingBold.resize(cols);
        m_alignment.resize(cols, Qt::AlignLeft | Qt::AlignVCenter);
    }
    m_text = std::move(texts);
    // The text list is padded with empty strings or cut to exactly rows times columns.
    m_text.resize(size_t(rows) * cols);
    m_styles = std::move(styles);
    const size_t cells = size_t(rows) * cols;
    // A palette of one entry holds only the plain style, so the cell table is dropped.
    if (m_styles.m_palette.size() == 1) {
        m_styles.m_cells.clear(); // not a single styled cell: no numbers at all
    } else if (m_styles.m_cols != cols || m_styles.m_cells.size() != cells) {
        // Styles made for another shape: what fits is kept.
        const int styleCols = m_styles.m_cols;
        // The style table's row count is derived from its size; with 0 style columns it is taken
        // as 0 rows.
        const int styleRows = styleCols > 0 ? int(m_styles.m_cells.size() / size_t(styleCols)) : 0;
        m_styles.m_cells = reshaped(std::move(m_styles.m_cells), styleRows, styleCols, rows, cols);
    }
    m_styles.m_cols = cols;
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
    // The text is rebuilt cell by cell into the new width, keeping the overlapping columns; a
    // model reset tells views to reread everything.
    std::vector<QString> t(size_t(m_rows) * cols);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < std::min(cols, m_cols); ++c)
            t[size_t(r) * cols + c] = std::move(m_text[size_t(r) * m_cols + c]);
    m_text = std::move(t);
    reshapeStyles(m_rows, cols);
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
    // Rows are added or cut at the end, with insert and remove signals instead of a reset, so the
    // view keeps its selection on the remaining rows.
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_text.resize(size_t(rows) * m_cols);
        reshapeStyles(rows, m_cols);
        m_rows = rows;
        endInsertRows();
    } else {
        beginRemoveRows({}, rows, m_rows - 1);
        m_text.resize(size_t(rows) * m_cols);
        reshapeStyles(rows, m_cols);
        m_rows = rows;
        endRemoveRows();
    }
}

int GridModel::appendRow(const QStringList &cells)
{
    const int r = m_rows;
    beginInsertRows({}, r, r);
    m_text.resize(size_t(r + 1) * m_cols);
    reshapeStyles(r + 1, m_cols);
    // Extra cells beyond the column count are dropped, and missing ones stay empty. The 0-based
    // index of the new row is returned.
    for (int c = 0; c < std::min<int>(m_cols, cells.size()); ++c)
        m_text[size_t(r) * m_cols + c] = cells.at(c);
    m_rows = r + 1;
    endInsertRows();
    return r;
}

void GridModel::removeRows(int row, int count)
{
    // A range that is empty, negative or runs past the last row is ignored.
    if (row < 0 || count <= 0 || row + count > m_rows)
        return;
    beginRemoveRows({}, row, row + count - 1);
    m_text.erase(m_text.begin() + qsizetype(row) * m_cols, m_text.begin() + qsizetype(row + count) * m_cols);
    // The style table is cut only when it exists, so an unstyled grid stays unallocated.
    if (!m_styles.m_cells.empty())
        m_styles.m_cells.erase(m_styles.m_cells.begin() + qsizetype(row) * m_cols,
                               m_styles.m_cells.begin() + qsizetype(row + count) * m_cols);
    m_rows -= count;
    endRemoveRows();
}

void GridModel::setHeadings(const QStringList &headings)
{
    // More headings than columns widen the model, but fewer headings never narrow it, and the
    // columns beyond the list keep their old headings.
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
    const quint32 n = styleNumber(style);
    if (m_styles.m_cells.empty()) {
        if (n == 0)
            return;                                          // plain on plain
        // The table is allocated whole only when a non-plain style first appears; setting a cell
        // to plain on an unstyled grid changes nothing and emits no signal.
        m_styles.m_cells.assign(size_t(m_rows) * m_cols, 0); // the first styled cell: one allocation
    }
    m_styles.m_cells[size_t(row) * m_cols + col] = n;
    const auto i = index(row, col);
    Q_EMIT dataChanged(i, i, {Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole});
}

GridModel::CellStyle GridModel::cellStyle(int row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return {};
    return styleAt(row, col);
}

void GridModel::setRowStyle(int row, const CellStyle &style)
{
    if (row < 0 || row >= m_rows)
        return;
    const quint32 n = styleNumber(style);
    if (m_styles.m_cells.empty()) {
        if (n == 0)
            return;
        m_styles.m_cells.assign(size_t(m_rows) * m_cols, 0);
    }
    // Every cell of the row gets the same palette number.
    std::fill_n(m_styles.m_cells.begin() + qsizetype(row) * m_cols, m_cols, n);
    if (m_cols > 0)
        Q_EMIT dataChanged(index(row, 0), index(row, m_cols - 1),
                           {Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole});
}

void GridModel::clearStyles()
{
    beginResetModel();
    // An empty cell table makes every cell plain again; the model is reset because any visible
    // cell may change.
    m_styles = Styles(0, m_cols);
    endResetModel();
}

void GridModel::setColumnAlignment(int col, Qt::Alignment alignment)
{
    if (col < 0 || col >= m_cols)
        return;
    // Vertical centring is always added, so setColumnAlignment(2, Qt::AlignRight) stores right and
    // vertically centred.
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
    // The list replaces the previous one; it is consulted on every flags call.
    m_editable = cols;
}

namespace {

// The flexible grid's generic sort: a cell that reads as a number compares as a number.
struct SortKey
{
    bool isNumber;
    double number;
    QString text; // case-folded once, so that comparing is plain
};

SortKey makeKey(const QString &s)
{
    // Both the number and the text keys are built from the trimmed text.
    QString t = s.trimmed();
    bool ok = false;
    double v = 0.0;
    // "1.200" in an Italian grid is twelve hundred (kilometres, counts), not one point two.
    static const QRegularExpression italianGrouped(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+(,\\d*)?$"));
    // A cell with dot thousands groups and an optional comma decimal is read the Italian way:
    // "1.234,50" becomes "1234.50", or 1234.5.
    if (italianGrouped.match(t).hasMatch()) {
        QString it = t;
        it.remove(QLatin1Char('.'));
        it.replace(QLatin1Char(','), QLatin1Char('.'));
        v = it.toDouble(&ok);
        return {ok, ok ? v : 0.0, {}};
    }
    v = t.toDouble(&ok);
    if (!ok && !t.isEmpty()) {
        // Italian amounts "1.234,50"
        QString it = t;
        it.remove(QLatin1Char('.'));
        it.replace(QLatin1Char(','), QLatin1Char('.'));
        v = it.toDouble(&ok);
    }
    // Text keys are case-folded once here, so each comparison during the sort is a plain string
    // compare; an empty cell gets an empty text key.
    return {ok, ok ? v : 0.0, ok ? QString() : t.toCaseFolded()};
}

} // namespace

void GridModel::sortRows(int col, bool descending)
{
    // Fewer than two rows, or a column out of range, leave the order untouched and emit no layout
    // signals.
    if (col < 0 || col >= m_cols || m_rows < 2)
        return;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<SortKey> keys;
    keys.reserve(size_t(m_rows));
    for (int r = 0; r < m_rows; ++r)
        keys.push_back(makeKey(m_text[size_t(r) * m_cols + col]));
    std::vector<int> order(static_cast<size_t>(m_rows));
    std::iota(order.begin(), order.end(), 0);
    // Numbers sort before text, numbers by value and text by case-folded order; descending
    // reverses the whole order, so text then comes first.
    auto less = [&](int a, int b) {
        const SortKey &x = keys[size_t(a)];
        const SortKey &y = keys[size_t(b)];
        if (x.isNumber != y.isNumber)
            return x.isNumber;
        if (x.isNumber)
            return x.number < y.number;
        return x.text < y.text;
    };
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    else
        std::stable_sort(order.begin(), order.end(), less);

    const QModelIndexList before = persistentIndexList();
    std::vector<int> newPos(static_cast<size_t>(m_rows));
    // order[n] is the old row that goes to position n; newPos is its inverse, used below to remap
    // persistent indexes.
    for (int n = 0; n < m_rows; ++n)
        newPos[size_t(order[size_t(n)])] = n;
    // The rows are put in their new places cycle by cycle, in place: a 100 000-row list is not
    // copied into a second table of the same size.
    const bool styled = !m_styles.m_cells.empty();
    const size_t cols = size_t(m_cols);
    std::vector<QString> heldText(cols);
    std::vector<quint32> heldStyle(styled ? cols : 0);
    std::vector<bool> placed(static_cast<size_t>(m_rows), false);
    auto moveRow = [&](size_t from, size_t to) {
        std::move(m_text.begin() + from * cols, m_text.begin() + (from + 1) * cols,
                  m_text.begin() + to * cols);
        if (styled)
            std::copy_n(m_styles.m_cells.begin() + from * cols, cols, m_styles.m_cells.begin() + to * cols);
    };
    for (size_t start = 0; start < size_t(m_rows); ++start) {
        if (placed[start] || size_t(order[start]) == start) {
            placed[start] = true;
            continue;
        }
        // The row at the start of a cycle is set aside so that its slot can be filled first. For
        // example, with order [2,0,1], row 0 is held, row 2 moves to 0 and row 1 moves to 2, and
        // the held row lands at 1.
        std::move(m_text.begin() + start * cols, m_text.begin() + (start + 1) * cols, heldText.begin());
        if (styled)
            std::copy_n(m_styles.m_cells.begin() + start * cols, cols, heldStyle.begin());
        size_t here = start;
        // The cycle follows order until it comes back to its start, placing one row per step.
        for (size_t from = size_t(order[here]); from != start; from = size_t(order[here])) {
            moveRow(from, here);
            placed[here] = true;
            here = from;
        }
        std::move(heldText.begin(), heldText.end(), m_text.begin() + here * cols);
        if (styled)
            std::copy(heldStyle.begin(), heldStyle.end(), m_styles.m_cells.begin() + here * cols);
        placed[here] = true;
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto &i : before)
        after << index(newPos[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace ui
