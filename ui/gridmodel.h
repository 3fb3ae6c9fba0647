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
    std::vector<QHash<int, CellStyle>> m_styles;
    QStringList m_headings;
    QList<bool> m_headingBold;
    QList<Qt::Alignment> m_alignment;
    QList<int> m_editable;
};

} // namespace ui
