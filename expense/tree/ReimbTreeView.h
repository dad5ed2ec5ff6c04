#pragma once

#include "cloud/records/ReimbBillGroup.h"
#include "cloud/records/ReimbBillRecord.h"
#include "expense/tree/TimeNodeLoader.h"

#include <QMap>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// What both form trees share: the tree of time nodes and the search tree in one place (one of
// them shown), the search edit with its "查询" and "退出" buttons, the forms loaded so far and the
// search results.
class ReimbTreeView : public QWidget {
    Q_OBJECT
public:
    // Item data of time nodes: the node's own key for its loads.
    static constexpr int kNodeKeyRole = Qt::UserRole + 1;

    // Leaves the search and rebuilds the tree from a fresh time-node request.
    virtual void Reload() = 0;
    void BuildSearchTree();

    QTreeWidget* MainTree() const { return m_tree; }
    QTreeWidget* SearchTree() const { return m_searchTree; }
    QLineEdit* SearchEdit() const { return m_searchEdit; }
    bool InSearchMode() const { return m_bSearchMode; }
    const QList<ReimbBillRecord>& LoadedForms() const { return m_forms; }
    QTreeWidgetItem* FindTimeNode(const QString& text) const;
    // Never narrower than the search row needs to show its cue whole beside its two buttons.
    QSize minimumSizeHint() const override;

public slots:
    void OnBnClickedSearch();
    void OnBnClickedExitSearch();

protected:
    struct Ids {
        int tree, searchEdit, search, searchTree, exitSearch;
    };
    ReimbTreeView(QWidget* parent, const char* name, const Ids& ids, QString searchRootText);

    void resizeEvent(QResizeEvent* event) override;
    virtual void LayoutControls() = 0;
    // The pane's rectangle inside its margins.
    QRect ContentRect() const;
    // The search edit, "查询" and "退出" in one row across r at top; returns the row's height.
    int LayoutSearchRow(const QRect& r, int top);
    // Both trees share one rectangle.
    void PlaceTrees(const QRect& rect);
    void ShowActiveTree();
    // Clears the search state and the edit.
    void ResetSearch();
    // Runs the search with the stored text off the UI thread; false (after the message) when it
    // failed, false without one when the view went or the program ends during the wait.
    bool RunSearch();
    struct SearchAnswer {
        int code = -1;
        QString msg;
        QList<ReimbBillGroup> groups;
    };
    // The search request for a text, run on a worker (it must not touch the view).
    virtual std::function<SearchAnswer()> MakeSearch(const QString& text) const = 0;
    QTreeWidgetItem* FindNodeByKey(int key) const;
    // Loads a time node on a worker: the node holds only "加载中..." until its forms arrive. A node
    // whose load runs is not loaded again; a text without "-" asks for nothing.
    void StartLoad(QTreeWidgetItem* node);
    // The request of one month, run on the worker (it must not touch the view).
    virtual TimeNodeLoader::Fetch MakeFetch(const QString& year, const QString& month) const = 0;
    // The forms of a load, on the UI thread; the form of reselectBid (-1: none) is selected again.
    virtual void FinishLoad(int nodeKey, const QList<ReimbBillRecord>& fetched, int reselectBid) = 0;
    // The form to select again once the next load (or the one running for its node) delivers.
    void SetReselection(int bid);

    QTreeWidget* m_tree;
    QTreeWidget* m_searchTree;
    QLineEdit* m_searchEdit;
    QPushButton* m_btnSearch;
    QPushButton* m_btnExitSearch;

    bool m_bSearchMode = false;
    QString m_strSearchText;
    int m_nSearchSelection = -1;
    QList<ReimbBillRecord> m_forms;
    QList<ReimbBillGroup> m_searchResults;
    struct RunningLoad {
        int nodeKey = 0;
        int load = 0;
    };
    QMap<QString, RunningLoad> m_loading; // time node -> its load that runs
    QMap<QString, int> m_timeNodeStates;
    QString m_strTimeLinked;
    int m_nextNodeKey = 1;

private:
    // "查询" and "退出" as large as their captions, leaving the search edit room for its cue.
    QSize SearchButtonSize() const;
    // The width of a search edit that shows its whole cue.
    int CueEditWidth() const;
    void ClaimReselection(int load);

    QString m_searchRootText;
    // Only the load that took the re-selection clears it: another month's load ending first must
    // not drop it.
    int m_nReselectBid = -1;
    int m_reselectLoad = 0;
    int m_lastLoad = 0;
};
