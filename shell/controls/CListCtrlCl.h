#pragma once

#include "shell/controls/CHeaderCtrlCl.h"

#include <QColor>
#include <QTableWidget>
#include <vector>

class QLineEdit;

// Extended list styles, column formats and auto-size codes, with their Windows values.
inline constexpr unsigned LVS_EX_GRIDLINES = 0x00000001;
inline constexpr unsigned LVS_EX_CHECKBOXES = 0x00000004;
inline constexpr unsigned LVS_EX_HEADERDRAGDROP = 0x00000010;
inline constexpr unsigned LVS_EX_FULLROWSELECT = 0x00000020;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
inline constexpr int LVSCW_AUTOSIZE = -1;
inline constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

struct ListTextColor {
    int nRow = 0;
    int nColumn = -1; // -1: the whole row
    QColor color;
};

// The owner-drawn report list: zebra rows, a focus-dependent highlighted row, per-row and per-cell
// text colours, a drawn check box in column 0 with a check-all box in the header, automatic
// column widths and a last column stretched to the client width. Single selection, whole rows.
class CListCtrlCl : public QTableWidget {
    Q_OBJECT
public:
    explicit CListCtrlCl(QWidget* parent = nullptr);

    // Columns: always through these, so the header has one caption per column.
    int InsertColumn(int column, const QString& caption, int format = LVCFMT_LEFT, int width = -1);
    int InsertColumnAutoWidth(int column, const QString& caption, int mode);
    void DeleteColumn(int column);
    int GetColumnCount() const { return columnCount(); }
    virtual bool SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const { return columnWidth(column); }

    // Rows, as the screens use them.
    int InsertItem(int row, const QString& text);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    int GetItemCount() const { return rowCount(); }
    bool DeleteItem(int row);
    virtual bool DeleteAllItems();
    // 0 unchecked, 1 checked (drawn only when the list has LVS_EX_CHECKBOXES).
    int GetCheck(int row) const;
    bool SetCheck(int row, bool checked);
    bool SetItemData(int row, qint64 data);
    qint64 GetItemData(int row) const;
    int GetSelectedItem() const; // -1 when none
    void SelectItem(int row);
    QRect GetSubItemRect(int row, int column) const; // in the list's own coordinates
    CHeaderCtrlCl* GetHeaderCtrl() { return &m_Header; }

    virtual bool EnableWindow(bool enable); // returns the previous disabled state
    bool SetRowTextColor(int row, const QColor& color);
    bool SetItemTextColor(int row, int column, const QColor& color);
    unsigned SetExtendedStyle(unsigned style);
    unsigned GetExtendedStyle() const { return m_dwExStyle; }
    void SetHeaderCheckState(bool checked);
    bool LoadCheckBoxImage(int id);
    bool LoadCheckBoxImage(const QString& path);
    int GetRowsPerPage() const;
    void BeginCellEdit(int row, int column, const QRect& cell, const QRect& placement, QLineEdit* editor);

    // Applies m_nRowHeight and the header height after owners changed them.
    void ApplyMetrics();
    // With redrawing off, every column from firstColumn on gets the larger of its content width
    // and its heading width.
    void AutoSizeColumnsFrom(int firstColumn);

    // The colour a cell is filled with and the colour of its text, as drawn.
    QColor CellBackground(int row) const;
    QColor CellTextColor(int row, int column) const;
    bool IsRowHighlighted(int row) const;

    int m_nRowHeight = 20; // below 1 counts as 1
    int m_nFontHeight = 12;
    int m_nFontWidth = 0;
    QColor m_clrDefaultText{0, 0, 0};
    bool m_bShowSelAlways = false; // highlight the selection also without the focus
    // Clicks and the space bar toggle check boxes; an owner that decides itself turns this off.
    bool m_bToggleChecksItself = true;
    std::vector<ListTextColor> m_lstRowTextColor;
    std::vector<ListTextColor> m_lstItemTextColor;
    std::vector<int> m_vecItemWidth;
    std::vector<int> m_vecHeaderWidth;
    CHeaderCtrlCl& m_Header;

signals:
    // The user dragged a header item to a new place: the owner saves the column order.
    void columnOrderChanged();
    // The user ticked or cleared a row's check box.
    void itemCheckChanged(int row, bool checked);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class ListCellDelegate;
    void DrawItem(QPainter& painter, const QRect& cell, int row, int column) const;
    QRect CheckBoxRect(const QRect& cell) const;
    QFont CellFont() const;
    QTableWidgetItem* EnsureItem(int row, int column);
    bool ToggleCheck(int row);

    unsigned m_dwExStyle = 0;
};
