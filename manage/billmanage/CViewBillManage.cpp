/*
 * Builds the invoice-management section: a filter panel, an archive tree, a paged list and a
 * bottom bar of action and paging buttons. LayoutControls places all of them by hand from font
 * metrics and the view's size. Register hands SectionFactory a create hook, which sizes, shows and
 * then initialises the view, and a refresh hook. OnInitialUpdate needs that size, because the page
 * size comes from the list's rows per page. It then loads the first page, fills the list and page
 * info, and reloads the time nodes. Every child routes its events through this view's eventFilter.
 */
#include "manage/billmanage/CViewBillManage.h"

#include "cloud/UserInfo.h"
#include "core/config/SettingsLookups.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/SectionFactory.h"
#include "shell/account/ButtonPictures.h"
#include "shell/controls/CCheckCombox.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CListCtrlCl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

namespace {

// Right-aligned, so each label ends flush against the field that follows it.
QLabel* MakeStatic(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Gives a widget its numeric id as object name and returns it with its own type, so it can go
// straight into a typed member.
template <class W> W* Named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

CViewBillManage::CViewBillManage(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    CreateControls();
}

CViewBillManage::~CViewBillManage() = default;

void CViewBillManage::Register()
{
    SectionHooks hooks;
    hooks.create = [](CQuorvaneDoc*, QWidget* parent) {
        auto* view = new CViewBillManage(parent);
        view->resize(parent->size()); // rows per page come from the list's height
        view->show();
        // Called only after resize and show, so the layout and the rows-per-page count see the
        // section's real size.
        view->OnInitialUpdate();
        return view;
    };
    hooks.refresh = [](QWidget* window) {
        if (auto* view = qobject_cast<CViewBillManage*>(window))
            view->Refresh({}, {}, {});
    };
    SectionFactory::Instance().Register(SectionKind::BillManage, std::move(hooks));
}

void CViewBillManage::CreateFilters()
{
    const auto edit = [this](int id) { return Named(new QLineEdit(this), id); };
    m_editInvoiceCode = edit(kIdInvoiceCode);
    m_editInvoiceNumber = edit(kIdInvoiceNumber);
    m_editInputer = edit(kIdInputer);
    m_editSalesName = edit(kIdSalesName);
    m_editPurchaserName = edit(kIdPurchaserName);
    m_editCommodityName = edit(kIdCommodityName);
    m_editAmountFrom = edit(kIdAmountFrom);
    m_editAmountTo = edit(kIdAmountTo);
    m_comboInputWay = Named(new QComboBox(this), kIdInputWay);
    m_comboPurpose = Named(new QComboBox(this), kIdPurpose);
    m_comboRecheckState = Named(new QComboBox(this), kIdRecheckState);
    m_comboInvoiceType = Named(new CCheckCombox(this), kIdInvoiceType);
    m_dateFrom = Named(new CDateTimeCtrlEX(this), kIdDateFrom);
    m_dateTo = Named(new CDateTimeCtrlEX(this), kIdDateTo);
    // Stored in this order because LayoutControls indexes them as 2*k+row for the five field
    // columns and 10+row for the amount and date ranges. Reordering this list or the field table
    // there misplaces the labels.
    for (const char* text : {"发票代码:", "发票号码:", "录入方式:", "录 入 人:", "发票类型:", "业务类型:",
                             "销方名称:", "购方名称:", "货物名称:", "重    审:", "金    额:", "开票日期:"})
        m_labels << MakeStatic(this, QString::fromUtf8(text));
    m_lblDash1 = new QLabel(QStringLiteral("—"), this);
    m_lblDash2 = new QLabel(QStringLiteral("—"), this);
    m_btnQuery = MakePictureButton(this, kIdQuery, 433, QStringLiteral("查询"));
    m_btnReset = MakePictureButton(this, kIdReset, 432, QStringLiteral("重置"));
}

void CViewBillManage::CreateBottomBar()
{
    m_chkSelectAll = Named(new QCheckBox(QStringLiteral("所有页全选"), this), kIdSelectAll);
    m_chkSelectAll->setToolTip(QStringLiteral("Ctrl + A"));
    m_btnRecheck = MakePictureButton(this, kIdRecheck, 431, QStringLiteral("重新审核"));
    m_btnExport = MakePictureButton(this, kIdExport, 426, QStringLiteral("导   出"));
    m_btnPrint = MakePictureButton(this, kIdPrint, 425, QStringLiteral("打   印"));
    m_btnDelete = MakePictureButton(this, kIdDelete, 404, QStringLiteral("删除"));
    m_lblExportResult = Named(new QLabel(this), kIdExportResult);
    m_btnFirst = MakePictureButton(this, kIdFirst, 424, QStringLiteral("首  页"));
    m_btnPrev = MakePictureButton(this, kIdPrev, 422, QStringLiteral("上一页"));
    m_btnNext = MakePictureButton(this, kIdNext, 423, QStringLiteral("下一页"));
    m_btnLast = MakePictureButton(this, kIdLast, 421, QStringLiteral("尾 页"));
    m_editPage = Named(new QLineEdit(this), kIdPageEdit);
    m_editPage->setAlignment(Qt::AlignCenter);
    m_lblPageInfo = Named(new QLabel(this), kIdPageInfo);
    m_btnExport->setToolTip(QStringLiteral("Ctrl + E"));
    m_btnDelete->setToolTip(QStringLiteral("Shift + Delete"));
    m_btnPrint->setToolTip(QStringLiteral("Ctrl + P"));
    m_btnPrev->setToolTip(QStringLiteral("PageUp"));
    m_btnNext->setToolTip(QStringLiteral("PageDown"));
    m_btnFirst->setToolTip(QStringLiteral("Ctrl + PageUp"));
    m_btnLast->setToolTip(QStringLiteral("Ctrl + PageDown"));
}

void CViewBillManage::CreateControls()
{
    CreateFilters();
    CreateBottomBar();
    m_tree = Named(new QTreeWidget(this), kIdTree);
    m_tree->setHeaderHidden(true);
    m_list = Named(new CListCtrlCl(this), kIdList);

    connect(m_btnQuery, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedQuery);
    connect(m_btnReset, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedReset);
    connect(m_btnFirst, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedFirstPage);
    connect(m_btnPrev, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedPrevPage);
    connect(m_btnNext, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedNextPage);
    connect(m_btnLast, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedLastPage);
    connect(m_chkSelectAll, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedSelectAllPages);
    // activated fires only on a user's choice, so the setCurrentIndex calls in InitFilterCombos
    // trigger no handler.
    connect(m_comboInputWay, &QComboBox::activated, this, &CViewBillManage::OnCbnSelchangeInputWay);
    connect(m_comboPurpose, &QComboBox::activated, this, &CViewBillManage::OnCbnSelchangePurpose);
    connect(m_comboRecheckState, &QComboBox::activated, this, &CViewBillManage::OnCbnSelchangeRecheckState);
    connect(m_comboInvoiceType, &CCheckCombox::selChange, this, &CViewBillManage::OnCbnSelchangeInvoiceType);
    connect(m_list, &CListCtrlCl::itemCheckChanged, this, &CViewBillManage::OnListCheckChanged);
    // The column is dropped; a double-click acts on the row.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnNMDblclkList(row); });
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Only the first header, the empty check column, checks all rows.
        if (column == 0)
            OnHeaderCheckAll();
    });
    // This also fires for selections made by the context menu's setCurrentItem.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CViewBillManage::OnTvnSelchangedTree);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &CViewBillManage::OnTreeContextMenu);
    connect(m_btnRecheck, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedRecheck);
    connect(m_btnDelete, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedDelete);
    connect(m_btnPrint, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedPrint);
    connect(m_btnExport, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedExport);
    ConnectColumnChooser();
    installEventFilter(this);
    // Every control already exists at this point, since the filters, bottom bar, tree and list
    // were created above.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void CViewBillManage::OnInitialUpdate()
{
    // Set first so that later resizes lay the controls out again; before this, resizeEvent leaves
    // the layout alone.
    m_bInitDone = true;
    m_list->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_HEADERDRAGDROP |
                             LVS_EX_FULLROWSELECT);
    // Laid out before the page size is read, since rows per page depend on the list's height.
    LayoutControls();
    InitListColumns();
    InitFilterCombos();
    // Before the waits below, so that no date filter shows while the first page comes.
    for (CDateTimeCtrlEX* picker : {m_dateFrom, m_dateTo}) {
        picker->SetFormat(QStringLiteral("yyyy-MM-dd"));
        picker->SetNoDate();
    }
    m_chkSelectAll->setChecked(false);
    m_strPageSize = QString::number(m_list->GetRowsPerPage());
    // If the first query fails, the list, page info and time nodes are left untouched.
    if (!QueryPage(QString(), QString()))
        return;
    FillList();
    UpdatePageInfo();
    ReloadTimeNodes();
}

void CViewBillManage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_bInitDone)
        LayoutControls(); // the section area gets its size after the first show
}

void CViewBillManage::OnTreeContextMenu(const QPoint& pos)
{
    QTreeWidgetItem* item = m_tree->itemAt(pos);
    if (!item)
        return;
    // A right-click also selects the node, so the menu actions act on it.
    m_tree->setCurrentItem(item);
    if (!item->parent())
        return; // the whole archive has no menu
    QMenu menu(QStringLiteral("发票管理"), this);
    menu.addAction(QStringLiteral("导出"), this, &CViewBillManage::OnMenuExportNode);
    menu.addAction(QStringLiteral("删除"), this, &CViewBillManage::OnMenuDeleteNode);
    // Blocks until the menu closes. The point is mapped from the viewport because itemAt took
    // viewport coordinates.
    menu.exec(m_tree->viewport()->mapToGlobal(pos));
}

void CViewBillManage::InitListColumns()
{
    m_vecColumns = GetVisibleTitleFields(2, m_nMaxColumnOrder);
    // Clears old columns so a repeated call does not add them twice.
    m_list->setColumnCount(0);
    m_list->InsertColumn(0, QString());
    m_list->InsertColumn(1, QStringLiteral("☄"), LVCFMT_CENTER);
    // Columns 0 and 1 are fixed, a check column and a centred mark column. Shown fields follow
    // from 2, and hidden ones take no column, so a field's column is 2 plus its index among shown
    // fields.
    int column = 2;
    for (const TitleFieldInfo& info : m_vecColumns)
        if (info.bShow)
            m_list->InsertColumn(column++, info.FieldNameCN);
}

void CViewBillManage::InitFilterCombos()
{
    m_comboInputWay->clear();
    m_comboInputWay->addItems({QStringLiteral("全部"), QStringLiteral("扫描仪录入"),
                               QStringLiteral("Excel录入"), QStringLiteral("手动录入"),
                               QStringLiteral("图片录入"), QStringLiteral("小程序录入")});
    m_comboPurpose->clear();
    m_comboPurpose->addItems({QStringLiteral("全部"), QStringLiteral("采购"), QStringLiteral("报销")});
    m_comboInvoiceType->clear();
    m_comboInvoiceType->addItem(QStringLiteral("全部"));
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType)
        m_comboInvoiceType->addItem(type.InvoiceTypeName);
    m_comboInvoiceType->SelectAll();
    m_comboRecheckState->clear();
    m_comboRecheckState->addItems({QStringLiteral("全部"), QStringLiteral("疑票")});
    // The three single-choice combos go back to their first, catch-all entry.
    for (QComboBox* combo : {m_comboInputWay, m_comboPurpose, m_comboRecheckState})
        combo->setCurrentIndex(0);
}

void CViewBillManage::LayoutControls()
{
    const int W = width(), H = height();
    // Every size follows the font's line height. For example, a 16-pixel font gives h 20, row
    // height r 30, button height bh 40, button width bw 91 (2*20*80/35, truncated) and gap g 18.
    const int h = fontMetrics().height() + 4;
    const int r = static_cast<int>(1.5 * h);
    const int l = fontMetrics().horizontalAdvance(QStringLiteral("发票代码:")) + 6;
    const int d = fontMetrics().horizontalAdvance(QStringLiteral("—")) + 4;
    const int bh = 2 * h, bw = static_cast<int>(2.0 * h * 80 / 35), g = static_cast<int>(0.2 * bw);
    // The two filter rows start at y1 and y2; with r 30 these are 20 and 71.
    const int y1 = r / 2 + 5, y2 = static_cast<int>(2.2 * r + 5);
    m_btnReset->setGeometry(W - 5 - bw - g, y1, bw, bh);
    m_btnQuery->setGeometry(W - 5 - 2 * bw - 2 * g, y1, bw, bh);
    // The width left of the query and reset buttons is split into 6.5 columns: five field columns
    // of width c and a range column 1.5c wide. For example, W 1600 with bw 91 and g 18 gives
    // 1354/6.5, truncated to 208.
    const int c = static_cast<int>((W - 10 - 2 * bw - 3 * g) / 6.5);
    QWidget* fields[2][5] = {
        {m_editInvoiceCode, m_comboInputWay, m_comboInvoiceType, m_editSalesName, m_editCommodityName},
        {m_editInvoiceNumber, m_editInputer, m_comboPurpose, m_editPurchaserName, m_comboRecheckState}};
    for (int k = 0; k < 5; ++k) {
        // Each label starts a tenth of a column in, and its field takes the rest of the column
        // after the label width l.
        const int x = 5 + k * c, labelX = x + static_cast<int>(0.1 * c);
        for (int row = 0; row < 2; ++row) {
            const int y = row == 0 ? y1 : y2;
            m_labels[2 * k + row]->setGeometry(labelX, y, l, r);
            fields[row][k]->setGeometry(labelX + l, y, x + c - labelX - l, r);
        }
    }
    // The range column runs from the end of the fifth column to 6.5 columns. Its two fields share
    // equally what is left after the label and the dash.
    const int x5 = 5 + 5 * c, e = static_cast<int>(5 + 6.5 * c),
              labelX = x5 + static_cast<int>(0.1 * (e - x5));
    const int f = (e - labelX - l - d) / 2;
    QWidget* ranges[2][2] = {{m_editAmountFrom, m_editAmountTo}, {m_dateFrom, m_dateTo}};
    QLabel* dashes[2] = {m_lblDash1, m_lblDash2};
    for (int row = 0; row < 2; ++row) {
        const int y = row == 0 ? y1 : y2;
        m_labels[10 + row]->setGeometry(labelX, y, l, r);
        ranges[row][0]->setGeometry(labelX + l, y, f, r);
        dashes[row]->setGeometry(labelX + l + f, y, d, r);
        ranges[row][1]->setGeometry(labelX + l + f + d, y, f, r);
    }
    // The tree takes an eighth of the inner width and starts below a band of 4r; W 1600 gives 198.
    const int tw = (W - 10) / 8;
    m_tree->setGeometry(5, 5 + 4 * r, tw, H - 10 - 4 * r);
    // The list ends 3r higher than the tree, which leaves room for the bottom bar at yb = H - 5 -
    // 2r.
    m_list->setGeometry(5 + tw, 5 + 4 * r, W - 10 - tw, H - 10 - 7 * r);
    // Buttons taller than the row are centred on it, so by can lie above yb; r 30 and bh 40 give
    // by = yb - 5.
    const int yb = H - 5 - 2 * r, by = yb + (r - bh) / 2;
    const QSize box = m_chkSelectAll->sizeHint();
    m_chkSelectAll->setGeometry(tw + 15, yb + (r - box.height()) / 2, box.width(), box.height());
    int x = tw + 15 + box.width() + 10;
    for (CGdipButton* button : {m_btnRecheck, m_btnExport, m_btnPrint, m_btnDelete}) {
        button->setGeometry(x, by, bw, bh);
        x += bw + g;
    }
    // The export result takes three button widths right after the four action buttons.
    m_lblExportResult->setGeometry(x, by, 3 * bw, bh);
    const int pw = bw / 2;
    // The pager is laid from the right edge leftwards: last, next, the page edit half a button
    // wide, prev, then first. The edit uses the row height rather than the button height.
    m_btnLast->setGeometry(W - 15 - bw, by, bw, bh);
    m_btnNext->setGeometry(W - 15 - 2 * bw - g, by, bw, bh);
    m_editPage->setGeometry(W - 15 - 2 * bw - 2 * g - pw, yb, pw, r);
    m_btnPrev->setGeometry(W - 15 - 3 * bw - 3 * g - pw, by, bw, bh);
    m_btnFirst->setGeometry(W - 15 - 4 * bw - 4 * g - pw, by, bw, bh);
    // Sized to a sample with four page digits and six record digits, and placed one gap left of
    // the first-page button.
    const int infoWidth =
        m_lblPageInfo->fontMetrics().horizontalAdvance(QStringLiteral("共0000页  000000条"));
    m_lblPageInfo->setGeometry(W - 15 - 4 * bw - 5 * g - pw - infoWidth, yb, infoWidth, r);
}
