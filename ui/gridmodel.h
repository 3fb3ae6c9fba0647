#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QStringList>

#include <vector>

namespace ui {

// Table model behind every list grid: text per cell plus optional background, text colour and bold
// per cell, alignment per column. Rows here are the data rows only (model row 0 = grid row 1); the
// heading lives in the horizontal header. Filling is done in bulk.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct CellStyle
    {
        QColor background;
        QColor foreground;
        bool bold = false;
    };

    // The styles of a bulk fill, built beside its texts: each distinct style is kept once and every
    // cell holds only a small number, so colouring a column of 100 000 rows allocates nothing per row.
    class Styles
    {
    public:
        Styles() = default;
        // Room for rows * cols cells, all plain.
        Styles(int rows, int cols);
        // The number of `style` for set(), the same number for the same style.
        quint32 add(const CellStyle &style);
        void set(int row, int col, quint32 style);
        // Shorthand for add() then set().
        void set(int row, int col, const CellStyle &style) { set(row, col, add(style)); }

    private:
        friend class GridModel;
        // Colours as numbers, validity and bold as flags: what tells two styles apart on screen.
        struct Key
        {
            QRgb background, foreground;
            quint8 flags;
            friend bool operator==(const Key &, const Key &) = default;
            friend size_t qHash(const Key &k, size_t seed = 0)
            {
                return qHashMulti(seed, k.background, k.foreground, k.flags);
            }
        };
        static Key keyOf(const CellStyle &style);

        int m_cols = 0;
        std::vector<CellStyle> m_palette{CellStyle{}}; // number 0: plain
        QHash<Key, quint32> m_numbers;                 // style -> its number (plain is not in it)
        std::vector<quint32> m_cells;                  // empty: every cell plain
    };

    explicit GridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Replaces everything: `texts` holds rows*cols cells row by row (moved in, one allocation).
    void fill(int rows, int cols, std::vector<QString> &&texts);
    // The same with the cells' styles in the same pass; `styles` is made with Styles(rows, cols).
    void fill(int rows, int cols, std::vector<QString> &&texts, Styles &&styles);
    // Empties the data rows and sets the number of columns.
    void clear(int cols);
    void setColumnCount(int cols);
    void setRowCount(int rows);
    int appendRow(const QStringList &cells);
    void removeRows(int row, int count);

    void setHeadings(const QStringList &headings);
    void setHeading(int col, const QString &text);
    QString heading(int col) const;
    void setHeadingBold(int col, bool bold);
    bool headingBold(int col) const;

    QString text(int row, int col) const;
    void setText(int row, int col, const QString &text);
    QStringList rowTexts(int row) const;

    void setCellStyle(int row, int col, const CellStyle &style);
    CellStyle cellStyle(int row, int col) const;
    void setRowStyle(int row, const CellStyle &style);
    void clearStyles();

    void setColumnAlignment(int col, Qt::Alignment alignment);
    Qt::Alignment columnAlignment(int col) const;

    // Columns the operator may edit in place (none by default).
    void setEditableColumns(const QList<int> &cols);

    // Sorts the rows on a column: numbers as numbers, other texts as texts (case-insensitive);
    // numbers before texts. Styles move with their rows. Stable.
    void sortRows(int col, bool descending);

signals:
    // Emitted after an in-place edit by the operator (not by setText()).
    void cellEdited(int row, int col, const QString &oldText, const QString &newText);

private:
    int m_rows = 0;
    int m_cols = 0;
    std::vector<QString> m_text;
    quint32 styleNumber(const CellStyle &style);
    const CellStyle &styleAt(int row, int col) const;
    // Reshapes the per-cell style numbers to `rows` x `cols`, keeping what fits.
    void reshapeStyles(int rows, int cols);

    // Cell styles: one number per cell (row by row) into the palette; no numbers at all while every
    // cell is plain.
    Styles m_styles;
    QStringList m_headings;
    QList<bool> m_headingBold;
    QList<Qt::Alignment> m_alignment;
    QList<int> m_editable;
};

} // namespace ui
