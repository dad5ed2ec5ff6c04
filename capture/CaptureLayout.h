#pragma once

#include <QRect>
#include <QSize>
#include <map>

// Control ids of the capture view.
namespace CaptureIds {
enum : int {
    Tree = 1645,
    List = 1646,
    EditCode = 1647,
    LabelCode = 1648,
    LabelNumber = 1649,
    EditNumber = 1650,
    ComboType = 1651,
    LabelType = 1652,
    LabelSeller = 1653,
    EditSeller = 1654,
    LabelBuyer = 1655,
    EditBuyer = 1656,
    LabelGoods = 1657,
    EditGoods = 1658,
    ComboState = 1659,
    LabelState = 1660,
    LabelAmount = 1661,
    EditAmountMin = 1662,
    EditAmountMax = 1663,
    DashAmount = 1664,
    LabelDate = 1665,
    DateFrom = 1666,
    DateTo = 1667,
    DashDate = 1668,
    Query = 1669,
    Reset = 1670,
    SelectAllPages = 1671,
    Recheck = 1672,
    Print = 1673,
    Delete = 1674,
    FirstPage = 1676,
    PrevPage = 1677,
    PageNumber = 1678,
    NextPage = 1679,
    LastPage = 1680,
    PageLabel = 1681,
    ComboUpload = 1682,
    LabelUpload = 1683,
    Upload = 1684,
    LabelInputter = 1685,
    EditInputter = 1686,
    AutoBind = 1706,
    CellEdit = 1730,
};
}

// What the layout is computed from: the client rectangle, the template sizes (in pixels) of label
// 1648, of the dashes, of check box 1671 and of the page label, and the screen scale factor.
struct CaptureLayoutInput {
    QRect client;
    QSize label;
    QSize dash;
    QSize checkBox;
    QSize pageLabel;
    double scale = 1.0;
};

// The place of every control by id, computed once (not on resize). Integer divisions and
// products turned into whole pixels truncate toward zero.
std::map<int, QRect> LayoutControls(const CaptureLayoutInput& in);
